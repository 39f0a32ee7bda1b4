#pragma once

#include "platform/Desktop.h"
#include "platform/KeyboardLayout.h"
#include "platform/LoginItems.h"
#include "platform/MainQueue.h"
#include "platform/SoundPlayer.h"

#include <QString>
#include <QStringList>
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
    bool prefersDark() const override { return dark; }
    std::optional<QString> versionText() const override { return version; }
    void setDark(bool value)
    {
        dark = value;
        emit appearanceChanged();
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

    double now() const override { return now_; }
    Ticket post(double delaySeconds, Job job) override;
    void cancel(Ticket ticket) override { jobs_.erase(ticket); }

    // Runs every job due up to now + seconds, in time order, moving the clock to each.
    void advance(double seconds);
    // Runs the jobs due now (delay 0), as one turn of a real loop would.
    void runDue() { advance(0); }
    size_t pending() const { return jobs_.size(); }

private:
    struct Entry {
        double due;
        Job job;
    };
    double now_;
    Ticket next_ = 1;
    std::map<Ticket, Entry> jobs_;
};

class SoundRecorder final : public platform::SoundPlayer {
public:
    std::vector<std::pair<QString, float>> played;
    void play(const QString &name, float volume) override { played.emplace_back(name, volume); }
    int count(const QString &name) const;
};

class LoginItems final : public platform::LoginItems {
public:
    Status current = Status::notRegistered;
    bool failRegister = false;
    bool failUnregister = false;
    // What a successful register leaves (enabled, or requires approval).
    Status afterRegister = Status::enabled;

    bool registerApp() override
    {
        if (failRegister)
            return false;
        current = afterRegister;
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

} // namespace fakes
