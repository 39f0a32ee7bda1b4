#include "platform/IniPreferenceStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <chrono>
#include <limits>

namespace platform {

namespace {

// Longer than any writer takes between creating its lock file and filling it.
constexpr std::chrono::milliseconds tornLockAge{500};

// INI keeps no types: a value read from the file comes back as text (or a list of
// texts when it holds an unquoted comma), while one written in this process comes back
// with the type it was written with. The typed reads accept both, strictly.
std::optional<QString> singleText(const QVariant &value)
{
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

// QSettings waits for its lock file before each save, and treats a lock as stale at once
// only when it can read the holder's process from it. A lock that a kill cut short
// before its contents were written would hold every save up for half a minute; no
// writer needs more than a moment to fill it, so an empty or unreadable one older than
// that is left over and goes.
void clearTornLock(const QString &lockPath)
{
    const QFileInfo lock(lockPath);
    if (!lock.exists())
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &application))
        return;
    const QDateTime written = lock.lastModified();
    if (written.isValid() && written.msecsTo(QDateTime::currentDateTime()) < tornLockAge.count())
        return;
    QFile::remove(lockPath);
}

} // namespace

// QSettings keeps the first error it met for good: a file that had a line it could not
// parse reports a format error after every later save, though the save went through (the
// line it could not parse is not written back). What a fresh reading of the file says
// is what counts then.
bool IniPreferenceStore::isInFile(const QString &key, const QVariant &value) const
{
    const QSettings file(path_, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        return false;
    if (!value.isValid())
        return !file.contains(key);
    return file.contains(key) && file.value(key).toString() == value.toString();
}

IniPreferenceStore::IniPreferenceStore(const QString &path)
    : path_(path)
    , settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

QString IniPreferenceStore::defaultPath()
{
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/nuvel/nuvel.conf");
}

bool IniPreferenceStore::contains(const QString &key) const
{
    return settings_->contains(key);
}

bool IniPreferenceStore::boolValue(const QString &key) const
{
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isWholeNumber(value))
        return value.toLongLong() != 0;
    const auto text = singleText(value);
    if (!text)
        return false;
    const QString word = text->trimmed().toLower();
    if (word == u"true" || word == u"yes")
        return true;
    bool isNumber = false;
    const qint64 number = word.toLongLong(&isNumber);
    return isNumber && number != 0;
}

std::optional<qint64> IniPreferenceStore::intValue(const QString &key) const
{
    const QVariant value = settings_->value(key);
    if (isWholeNumber(value))
        return value.toLongLong();
    const auto text = singleText(value);
    if (!text)
        return std::nullopt;
    bool isNumber = false;
    const qint64 number = text->toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return number;
}

std::optional<QString> IniPreferenceStore::textValue(const QString &key) const
{
    return singleText(settings_->value(key));
}

bool IniPreferenceStore::setBool(const QString &key, bool value)
{
    return write(key, value);
}

bool IniPreferenceStore::setInt(const QString &key, qint64 value)
{
    return write(key, value);
}

bool IniPreferenceStore::setText(const QString &key, const QString &value)
{
    return write(key, value);
}

bool IniPreferenceStore::remove(const QString &key)
{
    return write(key, QVariant());
}

void IniPreferenceStore::put(QSettings &settings, const QString &key, const QVariant &value)
{
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

bool IniPreferenceStore::write(const QString &key, const QVariant &value)
{
    clearTornLock(path_ + QStringLiteral(".lock"));
    const QVariant before = settings_->value(key);
    put(*settings_, key, value);
    // QSettings creates missing folders itself and replaces the file whole (a new file
    // renamed over the old), so a crash leaves either the old file or the new one. It
    // refuses to write a file it cannot read, so nothing in there is lost.
    settings_->sync();
    if (settings_->status() == QSettings::NoError || isInFile(key, value))
        return true;
    // Not saved: undo it in memory too, so every read tells what is in effect, and go on
    // with a fresh object, since the status of this one stays an error for good.
    put(*settings_, key, before);
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    return false;
}

} // namespace platform
