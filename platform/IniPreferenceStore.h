#pragma once

#include "platform/PreferenceStore.h"

#include <QSettings>

namespace platform {

// Preferences in an INI file, by default $XDG_CONFIG_HOME/nuvel/nuvel.conf.
// Every write is flushed at once, so another process (or the next launch) sees it.
// A file that cannot be read reads as empty; a write that cannot be saved is dropped
// and Nuvel runs on with what it has in memory.
class IniPreferenceStore final : public PreferenceStore {
public:
    explicit IniPreferenceStore(const QString &path = defaultPath());

    static QString defaultPath();
    QString path() const { return settings_.fileName(); }

    bool contains(const QString &key) const override;
    bool boolValue(const QString &key) const override;
    std::optional<qint64> intValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;

    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, qint64 value) override;
    void setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void write(const QString &key, const QVariant &value);

    mutable QSettings settings_;
};

} // namespace platform
