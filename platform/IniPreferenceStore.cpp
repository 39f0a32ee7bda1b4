#include "platform/IniPreferenceStore.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

// INI keeps no types: every value comes back as text (or a list of texts when it
// holds an unquoted comma). The typed reads interpret that text strictly.
std::optional<QString> singleText(const QVariant &value)
{
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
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
    const auto text = singleText(settings_.value(key));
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
    const auto text = singleText(settings_.value(key));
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
