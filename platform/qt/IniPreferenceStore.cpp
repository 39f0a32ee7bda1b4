#include "platform/qt/IniPreferenceStore.h"

#include "platform/qt/WholeFileSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QMetaMethod>
#include <QStandardPaths>
#include <chrono>
#include <limits>

namespace platform {

namespace {

// Longer than any writer takes between creating its lock file and filling it.
constexpr std::chrono::milliseconds tornLockAge{500};
// How long the file must stay unchanged before a change by another program is read.
constexpr std::chrono::milliseconds settleTime{100};

// INI keeps no types: a value read from the file comes back as text (or a list of
// texts when it holds an unquoted comma). The typed reads accept typed values too, so
// they do not depend on where a value came from.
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

// A save waits for the lock file (as QSettings' own saves do), and QLockFile treats a
// lock as stale at once only when it can read the holder's process from it. A lock that
// a kill cut short before its contents were written would hold every save up for half a
// minute; no writer needs more than a moment to fill it, so an empty or unreadable one
// older than that is left over and goes.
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

// The temporary files of saves a kill cut short. Only a save holding the lock makes one,
// so while the lock is held every one there is left over.
void clearTornSaves(const QString &path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    const QStringList torn = folder.entryList({u'.' + file.fileName() + QStringLiteral(".??????")},
                                              QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : torn)
        folder.remove(name);
}

} // namespace

IniPreferenceStore::IniPreferenceStore(const QString &path)
    : path_(path)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleTime);
    connect(&settle_, &QTimer::timeout, this, &IniPreferenceStore::reread);
    take(fileText());
}

IniPreferenceStore::~IniPreferenceStore() = default;

QString IniPreferenceStore::defaultPath()
{
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/nuvel/nuvel.conf");
}

std::optional<QByteArray> IniPreferenceStore::fileText() const
{
    const QFileInfo info(path_);
    if (!info.exists())
        return QByteArray();
    QFile file(path_);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

void IniPreferenceStore::take(const std::optional<QByteArray> &text)
{
    const std::optional<QVariantMap> values = text ? ini_.parse(*text) : std::nullopt;
    values_ = values.value_or(QVariantMap());
    // Text that could not be parsed is as good as a file that could not be read.
    known_ = values ? text : std::nullopt;
}

bool IniPreferenceStore::contains(const QString &key) const
{
    return values_.contains(key);
}

bool IniPreferenceStore::boolValue(const QString &key) const
{
    const QVariant value = values_.value(key);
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
    const QVariant value = values_.value(key);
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
    return singleText(values_.value(key));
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

bool IniPreferenceStore::write(const QString &key, const QVariant &value)
{
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    const QString lockPath = path_ + QStringLiteral(".lock");
    clearTornLock(lockPath);
    QLockFile lock(lockPath);
    if (!lock.lock())
        return false;
    clearTornSaves(path_);
    // What the file holds now, not what it held when it was last read: another program
    // may have changed it since, even keeping its size and modification time. One that
    // cannot be read is not written over.
    const std::optional<QByteArray> current = fileText();
    if (!current)
        return false;
    const std::optional<QByteArray> edited = ini_.edit(*current, key, value);
    if (!edited || !saveWholeFile(path_, *edited))
        return false;
    // Read back whole: what the file holds is what every read gives from now on.
    const std::optional<QByteArray> saved = fileText();
    if (saved != edited)
        return false;
    if (current != known_) {
        changedBeforeSave_ = true;
        settle_.start();
    }
    take(saved);
    watchPaths();
    return true;
}

void IniPreferenceStore::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&PreferenceStore::changedOutside))
        watch();
}

void IniPreferenceStore::watch()
{
    if (watcher_)
        return;
    watcher_ = std::make_unique<QFileSystemWatcher>();
    // The folder too: an editor that saves by renaming a new file over the old one ends
    // the watch on the old file, and only the folder sees the new one arrive.
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, &settle_,
            qOverload<>(&QTimer::start));
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, &settle_,
            qOverload<>(&QTimer::start));
    watchPaths();
}

void IniPreferenceStore::watchPaths()
{
    if (!watcher_)
        return;
    const QFileInfo file(path_);
    if (file.absoluteDir().exists() && !watcher_->directories().contains(file.absolutePath()))
        watcher_->addPath(file.absolutePath());
    if (file.exists() && !watcher_->files().contains(path_))
        watcher_->addPath(path_);
}

void IniPreferenceStore::reread()
{
    watchPaths();
    const std::optional<QByteArray> text = fileText();
    // The store's own saves leave the text it already holds.
    if (text == known_ && !changedBeforeSave_)
        return;
    changedBeforeSave_ = false;
    if (text != known_)
        take(text);
    emit changedOutside();
}

} // namespace platform
