#pragma once

#include <QObject>
#include <QString>
#include <optional>

class BreathSettings;

namespace platform {
class LoginItems;
}

// Whether Nuvel starts at login, as the login item says, and what to tell the user when it
// could not be changed. Each assignment to a field sends willChange() once, also when the
// value does not change.
class LoginSetting final : public QObject {
    Q_OBJECT
public:
    // Its sentences follow the language of `settings`.
    LoginSetting(platform::LoginItems &loginItems, const BreathSettings &settings,
                 QObject *parent = nullptr);

    bool launchAtLoginOn() const { return launchAtLoginOn_; }
    const std::optional<QString> &launchAtLoginMessage() const { return launchAtLoginMessage_; }
    // Written by the status refresh.
    void setLaunchAtLoginOn(bool on);
    void setLaunchAtLoginMessage(std::optional<QString> message);

    // Asks the login-item service to add or remove Nuvel, then shows what it reports.
    void setLaunchAtLogin(bool on);
    // Reads the login item's status into launchAtLoginOn and launchAtLoginMessage.
    void applyLoginStatus(std::optional<QString> failure);

signals:
    void willChange();

private:
    template <class T> void assign(T &field, T value)
    {
        emit willChange();
        field = std::move(value);
    }

    platform::LoginItems &loginItems_;
    const BreathSettings &settings_;
    bool launchAtLoginOn_ = false;
    std::optional<QString> launchAtLoginMessage_;
};
