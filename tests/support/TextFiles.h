#pragma once

// Reading and writing the small files a desktop test prepares: scripts for a stand-in
// program, configuration of the service under test.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// False when it could not be written whole; `executable` also lets its owner run it.
inline bool writeText(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}
