#pragma once

#include "platform/PreferenceStore.h"
#include "platform/qt/IniText.h"

#include <QByteArray>
#include <QTimer>
#include <QVariantMap>
#include <memory>

class QFileSystemWatcher;

namespace platform {

// Preferences in an INI file, by default $XDG_CONFIG_HOME/nuvel/nuvel.conf, in the form
// QSettings writes. Each write is a read-modify-write under the file's lock (the one
// QSettings takes, so other writers wait for it): it starts from what the file holds at
// that moment, replaces the file whole or not at all, and reads the whole file back.
// A file that cannot be read reads as empty and is never written over; a write that
// cannot be saved is not taken, so what is read is what the file holds.
// Once someone follows changedOutside, the file and its folder are watched: a change by
// another program (an edit, a replacement, a deletion, which reads as empty) is read in.
class IniPreferenceStore final : public PreferenceStore {
    Q_OBJECT
public:
    explicit IniPreferenceStore(const QString &path = defaultPath());
    ~IniPreferenceStore() override;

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

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    // An invalid value removes the key.
    bool write(const QString &key, const QVariant &value);
    // What the file holds now; none when it exists but cannot be read.
    std::optional<QByteArray> fileText() const;
    void take(const std::optional<QByteArray> &text);
    void watch();
    void watchPaths();
    void reread();

    QString path_;
    IniText ini_;
    QVariantMap values_;
    // The text values_ were read from; none when the file could not be read.
    std::optional<QByteArray> known_;
    // A save started from a file another program had changed: the other keys it changed
    // are still to be announced.
    bool changedBeforeSave_ = false;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    // Editors write in steps (truncate, then write): the file is read once it has settled.
    QTimer settle_;
};

} // namespace platform
