#pragma once

#include <QProcessEnvironment>
#include <QString>

// The environment for a new Nuvel process: this one's, with its own settings folder and
// the language given by LANG alone.
inline QProcessEnvironment launchEnvironment(const QString &configHome, const QString &lang)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("LANG"), lang);
    for (const char *override : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(override));
    return environment;
}
