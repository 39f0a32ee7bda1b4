#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Browser;
class Desktop;
class HttpsClient;
} // namespace platform

// The outcome of an update check.
class UpdateState {
public:
    enum class Case { idle, checking, current, failed, available };

    // No outcome to show: nothing finished yet, or a silent check failed.
    static UpdateState idle() { return UpdateState(Case::idle); }
    static UpdateState checking() { return UpdateState(Case::checking); }
    static UpdateState current() { return UpdateState(Case::current); }
    static UpdateState failed() { return UpdateState(Case::failed); }
    // A newer version: its text as the feed wrote it, and where to get it.
    static UpdateState available(QString version, QUrl url)
    {
        UpdateState state(Case::available);
        state.version_ = std::move(version);
        state.url_ = std::move(url);
        return state;
    }

    UpdateState() = default;

    Case kind() const { return case_; }
    // Empty unless available.
    const QString &version() const { return version_; }
    const QUrl &url() const { return url_; }

    // Same case, and for available the same version text and the same address.
    bool operator==(const UpdateState &) const = default;

private:
    explicit UpdateState(Case kind)
        : case_(kind)
    {
    }

    Case case_ = Case::idle;
    QString version_;
    QUrl url_;
};

QString toString(const UpdateState &state);

// The feed document: the newest version and where to download it.
struct ReleaseNote {
    QString version;
    QString url;

    // A JSON object with the string members "version" and "url"; other members are
    // ignored. None for anything else.
    static std::optional<ReleaseNote> decode(const QByteArray &json);
};

// Asking the feed which version is the newest, and comparing versions.
namespace UpdateLookup {

// https://HOST/nuvel/version.json, HOST being the build's update host.
const QUrl &feed();
// How long the feed may stay silent before the check gives up.
inline constexpr std::chrono::milliseconds timeout{8000};
// A feed document longer than this is not read.
inline constexpr qint64 maxFeedBytes = 64 * 1024;

// Where a fetch asks and how long it waits. The program asks feed() within timeout
// (published()); an endpoint without an https address, such as a default one, asks
// nobody and every fetch of it fails.
struct Endpoint {
    QUrl feed;
    std::chrono::milliseconds timeout{UpdateLookup::timeout};
    // False in a build without the update check (distributions ship updates themselves):
    // nothing is ever asked and no view offers a check.
    bool offered = true;
};
// Offered as the build says (NUVEL_UPDATE_CHECK).
Endpoint published();

// Asks the endpoint's feed through https and compares its version with the running one.
// done runs later on the main loop with available, current or failed; every failure is
// failed.
// The running version is the one `desktop` gives when the answer is in.
void fetch(platform::HttpsClient &https, const platform::Desktop &desktop, const Endpoint &endpoint,
           std::function<void(UpdateState)> done);
// What a fetch makes of an answer (status and body, or none when nothing usable came).
UpdateState outcome(std::optional<int> status, const QByteArray &body,
                    const std::optional<QString> &runningVersion);

// A version text as a feed may send it: at most maxVersionLength characters, an ASCII
// letter or digit first, then ASCII letters, digits, '.', '-' and '+'. Anything else
// (markup, blanks, control characters, a page of text) is not a version.
inline constexpr qsizetype maxVersionLength = 32;
bool looksLikeVersion(const QString &version);

// The numbers of a dotted version: empty pieces are dropped, a piece that is not a
// signed 64-bit decimal counts as 0.
std::vector<qint64> parts(const QString &version);
// True when candidate is strictly newer than reference; missing places count as 0.
bool isNewer(const QString &candidate, const QString &reference);

} // namespace UpdateLookup

// The holder of the update state that the views show; the application makes one.
class UpdateCenter : public QObject {
    Q_OBJECT
public:
    // Starts in idle. Its checks ask the endpoint through https and compare with the
    // version desktop gives, and a download opens in browser; all three outlive the center.
    UpdateCenter(UpdateLookup::Endpoint endpoint, platform::HttpsClient &https,
                 platform::Browser &browser, const platform::Desktop &desktop,
                 QObject *parent = nullptr);

    const UpdateState &state() const { return state_; }
    // Whether this build checks for updates at all.
    bool offered() const { return endpoint_.offered; }
    // Observers hear of an assignment only when the state differs from the present one.
    void setState(UpdateState state);

    // Starts a check and returns at once; nothing happens while one runs, or where no
    // check is offered. A failure is
    // published only with reportFailure, else the state before the check comes back.
    void check(bool reportFailure);
    // Shows the newer version's address in the browser while one is available; else
    // does nothing.
    void openDownload() const;

signals:
    void stateChanged();

private:
    const UpdateLookup::Endpoint endpoint_;
    platform::HttpsClient &https_;
    platform::Browser &browser_;
    const platform::Desktop &desktop_;
    UpdateState state_;
};
