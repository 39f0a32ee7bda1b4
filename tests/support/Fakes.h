#pragma once

#include "platform/Browser.h"
#include "platform/Desktop.h"
#include "platform/HotKeyService.h"
#include "platform/HttpsClient.h"
#include "platform/IdleInhibitor.h"
#include "platform/KeyboardLayout.h"
#include "platform/LoginItems.h"
#include "platform/MainQueue.h"
#include "platform/Notifications.h"
#include "platform/SessionState.h"
#include "platform/SoundPlayer.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace fakes {

class Desktop final : public platform::Desktop {
public:
    QStringList languages{QStringLiteral("en-US")};
    bool dark = false;
    std::optional<QString> version = QStringLiteral("0.1.0");

    QStringList preferredLanguages() const override { return languages; }
    bool animations = true;
    bool highContrast = false;

    bool prefersDark() const override { return dark; }
    bool animationsEnabled() const override { return animations; }
    bool prefersHighContrast() const override { return highContrast; }
    std::optional<QString> versionText() const override { return version; }
    void setDark(bool value)
    {
        dark = value;
        emit appearanceChanged();
    }
    void setAccessibility(bool animationsOn, bool highContrastOn)
    {
        animations = animationsOn;
        highContrast = highContrastOn;
        emit accessibilityChanged();
    }
};

// A main queue on a virtual clock: nothing runs until the test advances time, and a
// whole minute passes in microseconds.
class VirtualQueue final : public platform::MainQueue {
public:
    explicit VirtualQueue(double start = 1'000'000'000.0)
        : now_(start)
    {
    }

    double now() const override { return now_ + wallShift_; }
    // Starts far from the wall clock, so code that mixes the two clocks goes wrong.
    double monotonicNow() const override { return now_ - 990'000'000.0; }
    // Where the wall clock would be had nobody set it.
    double steadyNow() const override { return now_; }
    Ticket post(double delaySeconds, Job job) override;
    void cancel(Ticket ticket) override { jobs_.erase(ticket); }

    // Runs every job due up to now + seconds, in time order, moving the clock to each.
    void advance(double seconds);
    // The next `jobs` jobs posted with a delay run `seconds` after they are due, as on a
    // busy machine.
    void deliverLate(double seconds, int jobs)
    {
        lateBy_ = seconds;
        lateJobs_ = jobs;
    }
    // The process is stopped for `seconds` (SIGSTOP, a debugger): both clocks move on and
    // nothing runs. The jobs that fell due meanwhile run, late, on the next advance.
    void freeze(double seconds) { now_ += seconds; }
    // Sets the wall clock forward or back; the monotonic clock and the jobs are unmoved.
    void setWallClockBy(double seconds) { wallShift_ += seconds; }
    // Runs the jobs due now (delay 0), as one turn of a real loop would.
    void runDue() { advance(0); }
    size_t pending() const { return jobs_.size(); }

private:
    struct Entry {
        double due;
        Job job;
    };
    double now_;
    double wallShift_ = 0;
    double lateBy_ = 0;
    int lateJobs_ = 0;
    Ticket next_ = 1;
    std::map<Ticket, Entry> jobs_;
};

class SoundRecorder final : public platform::SoundPlayer {
public:
    std::vector<std::pair<QString, float>> played;
    // Whether what plays the tones loads: it is tried on the first tone or prepare(), as
    // the program's sound module is, and only then does canPlay() know.
    bool loads = true;
    bool tried = false;
    void play(const QString &name, float volume) override
    {
        tried = true;
        played.emplace_back(name, volume);
    }
    bool canPlay() const override { return loads || !tried; }
    void prepare() override { tried = true; }
    // Who is told when the answer changes, as the sound server's answer is, a while later.
    std::function<void()> playableChanged;
    void onPlayableChanged(std::function<void()> changed) override
    {
        playableChanged = std::move(changed);
    }
    int count(const QString &name) const;
};

class LoginItems final : public platform::LoginItems {
public:
    Status current = Status::notRegistered;
    bool failRegister = false;
    bool failUnregister = false;

    bool registerApp() override
    {
        if (failRegister)
            return false;
        current = Status::enabled;
        return true;
    }
    bool unregisterApp() override
    {
        if (failUnregister)
            return false;
        current = Status::notRegistered;
        return true;
    }
    Status status() const override { return current; }
    QString folder() const override { return QStringLiteral("~/.config/autostart"); }
    std::optional<QString> unwritable;
    std::optional<QString> unwritableProgram() const override { return unwritable; }
};

class KeyboardLayout final : public platform::KeyboardLayout {
public:
    std::map<quint16, QString> keys;
    std::optional<QString> translate(quint16 keyCode) const override
    {
        const auto found = keys.find(keyCode);
        if (found == keys.end())
            return std::nullopt;
        return found->second;
    }
};

// Records the notifications it was asked to show; the test answers for the server.
class Notifications final : public platform::Notifications {
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        std::vector<Action> actions;
        Options options;
    };
    std::vector<Shown> shown;
    int withdrawn = 0;

    void show(const QString &appName, const QString &summary, const QString &body,
              const std::vector<Action> &actions, const Options &options = {}) override
    {
        shown.push_back({appName, summary, body, actions, options});
    }
    void withdraw() override { ++withdrawn; }
    // What the server answers about the last one.
    void answerShown(bool withActions) { emit platform::Notifications::shown(withActions); }
    void answerFailed() { emit failed(); }
    void answerDropped() { emit dropped(); }
    void press(const QString &key) { emit actionInvoked(key); }
};

// A desktop whose user is there, at an ordinary window, until the test says otherwise;
// it counts how often it was asked.
class SessionState final : public platform::SessionState {
public:
    bool isLocked = false;
    std::optional<double> idle = 0.0;
    bool fullScreen = false;
    mutable int asked = 0;

    // When set, the answer waits until answerLock() gives it.
    bool slow = false;
    mutable std::function<void(bool)> unanswered;

    // Answers at once, unless slow.
    void askLocked(QObject *, std::function<void(bool)> answer) const override
    {
        ++asked;
        if (slow)
            unanswered = std::move(answer);
        else
            answer(isLocked);
    }
    void answerLock()
    {
        auto answer = std::exchange(unanswered, nullptr);
        answer(isLocked);
    }
    std::optional<double> idleSeconds() const override { return idle; }
    bool fullScreenActive() const override { return fullScreen; }
};

// Records what it was asked, one entry a call ("inhibit REASON", "release"); keeps
// nothing awake.
class IdleInhibitor final : public platform::IdleInhibitor {
public:
    std::vector<QString> calls;
    std::optional<QString> heldFor;

    void inhibit(const QString &reason) override
    {
        calls.push_back(QStringLiteral("inhibit ") + reason);
        if (!heldFor)
            heldFor = reason;
    }
    void release() override
    {
        calls.push_back(QStringLiteral("release"));
        heldFor.reset();
    }
};

// Records the addresses it was asked to show; shows nothing.
class Browser final : public platform::Browser {
public:
    std::vector<QUrl> opened;
    bool open(const QUrl &address) override
    {
        opened.push_back(address);
        return true;
    }
};

// Keeps every request open until the test answers it.
class HttpsClient final : public platform::HttpsClient {
public:
    std::vector<platform::HttpsRequest> requests;

    void get(const platform::HttpsRequest &request, Done done) override
    {
        requests.push_back(request);
        open_.push_back(std::move(done));
    }
    size_t openRequests() const { return open_.size(); }
    // Answers the oldest open request (no status: a transport failure).
    void answer(std::optional<int> status, const QByteArray &body = {});

private:
    std::deque<Done> open_;
};

// A hot-key service that records every call. Registrations succeed unless the test sets
// an answer for all of them (`answer`) or for one combination (`held`, as if another
// application held it). The time of each attempt is read from `clock`.
class HotKeys final : public platform::HotKeyService {
public:
    explicit HotKeys(const platform::MainQueue &clock)
        : clock_(clock)
    {
    }

    struct Attempt {
        quint16 keyCode;
        quint32 modifiers;
        platform::HotKeyIdentity identity;
        double at;
        Status status;
    };
    struct Combination {
        quint16 keyCode;
        quint32 modifiers;
        friend bool operator==(const Combination &, const Combination &) = default;
    };

    Status answer = noError;
    bool offers = true;
    std::vector<Combination> held;
    std::vector<Attempt> attempts;
    std::map<Token, Attempt> registered;
    platform::HotKeyHandlerChain handlers;
    int handlersInstalled = 0;
    int handlersRemoved = 0;

    std::optional<Token> installHandler(Handler handler) override
    {
        ++handlersInstalled;
        return handlers.add(std::move(handler));
    }
    void removeHandler(Token token) override
    {
        ++handlersRemoved;
        handlers.remove(token);
    }
    Registration registerHotKey(quint16 keyCode, quint32 modifiers,
                                platform::HotKeyIdentity identity) override
    {
        Status status = answer;
        for (const auto &combination : held) {
            if (combination == Combination{keyCode, modifiers})
                status = alreadyRegistered;
        }
        attempts.push_back({keyCode, modifiers, identity, clock_.now(), status});
        if (status != noError)
            return {status, 0};
        const Token token = next_++;
        registered.emplace(token, attempts.back());
        return {noError, token};
    }
    void unregisterHotKey(Token token) override { registered.erase(token); }
    bool offersShortcuts() const override { return offers; }

    // The one registered combination, if exactly one is.
    std::optional<Combination> current() const
    {
        if (registered.size() != 1)
            return std::nullopt;
        const Attempt &only = registered.begin()->second;
        return Combination{only.keyCode, only.modifiers};
    }
    // A press of a registered combination, delivered as the desktop would.
    Status press(quint16 keyCode, quint32 modifiers)
    {
        for (const auto &[token, attempt] : registered) {
            if (attempt.keyCode == keyCode && attempt.modifiers == modifiers) {
                const platform::HotKeyEvent event{attempt.identity};
                return handlers.dispatch(&event);
            }
        }
        return eventNotHandled;
    }

private:
    const platform::MainQueue &clock_;
    Token next_ = 1;
};

} // namespace fakes
