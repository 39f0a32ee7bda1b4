#pragma once

#include "platform/PreferenceStore.h"

#include <QSettings>
#include <memory>

namespace platform {

// Preferences in an INI file, by default $XDG_CONFIG_HOME/nuvel/nuvel.conf.
// Every write is flushed at once, so another process (or the next launch) sees it.
// A file that cannot be read reads as empty and is never written over; a write that
// cannot be saved is undone, so what is read is what the file holds.
class IniPreferenceStore final : public PreferenceStore {
public:
    explicit IniPreferenceStore(const QString &path = defaultPath());

    static QString defaultPath();
    QString path() const { return path_; }

    bool contains(const QString &key) const override;
    bool boolValue(const QString &key) const override;
    std::optional<qint64> intValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;

    bool setBool(const QString &key, bool value) override;
    bool setInt(const QString &key, qint64 value) override;
    bool setText(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;

private:
    // An invalid value removes the key.
    bool write(const QString &key, const QVariant &value);
    bool isInFile(const QString &key, const QVariant &value) const;
    static void put(QSettings &settings, const QString &key, const QVariant &value);

    QString path_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
