#include "platform/IniPreferenceStore.h"

#include <QDir>
#include <QStandardPaths>
#include <limits>

namespace platform {

namespace {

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

} // namespace

IniPreferenceStore::IniPreferenceStore(const QString &path)
    : settings_(path, QSettings::IniFormat)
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
    return settings_.contains(key);
}

bool IniPreferenceStore::boolValue(const QString &key) const
{
    const QVariant value = settings_.value(key);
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
    const QVariant value = settings_.value(key);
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
    return singleText(settings_.value(key));
}

void IniPreferenceStore::setBool(const QString &key, bool value)
{
    write(key, value);
}

void IniPreferenceStore::setInt(const QString &key, qint64 value)
{
    write(key, value);
}

void IniPreferenceStore::setText(const QString &key, const QString &value)
{
    write(key, value);
}

void IniPreferenceStore::remove(const QString &key)
{
    settings_.remove(key);
    settings_.sync();
}

void IniPreferenceStore::write(const QString &key, const QVariant &value)
{
    // QSettings creates missing folders itself; a folder it cannot create leaves the
    // value in memory only (status AccessError), which is all we can do.
    settings_.setValue(key, value);
    settings_.sync();
}

} // namespace platform
