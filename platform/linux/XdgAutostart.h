#pragma once

#include "platform/LoginItems.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The XDG autostart entry $XDG_CONFIG_HOME/autostart/<app id>.desktop, written whole or
// not at all. Registered means the entry parses, starts this program, and the user has
// not disabled it in the desktop's settings.
class XdgAutostart final : public LoginItems {
public:
    // executable: the program the entry starts (by default the running one).
    explicit XdgAutostart(QString executable = QString(), QString path = defaultPath());

    static QString defaultPath();
    QString path() const { return path_; }

    bool registerApp() override;
    bool unregisterApp() override;
    Status status() const override;
    QString folder() const override;
    std::optional<QString> unwritableProgram() const override;

    // The Exec= value that starts exactly `program`, quoted and escaped by the
    // Desktop Entry rules.
    static QString execValue(const QString &program);
    // The arguments an Exec value stands for, by the same rules read back; none when it
    // does not follow them.
    static std::optional<QStringList> execArguments(const QString &value);
    // A program path as the file system gives it, as text; none when it is not UTF-8,
    // which no Desktop Entry string can hold.
    static std::optional<QString> programText(const QByteArray &fileSystemPath);

private:
    // Whether the entry's command line starts executable_.
    bool startsThisProgram(const QString &execValue) const;

    QString executable_;
    // The running program's path when it cannot be written (then executable_ is empty).
    std::optional<QString> unwritable_;
    QString path_;
};

} // namespace platform
