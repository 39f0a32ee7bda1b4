#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace platform {

// The text of an INI settings file, read and written by QSettings itself, so keys, their
// order and their quoting stay exactly as QSettings has always written them. QSettings
// only works on files: the text passes through a scratch file of its own in a private
// folder (under $XDG_RUNTIME_DIR or /dev/shm, which live in memory, else the temporary
// folder), never
// through the settings folder, so neither a full disk there nor QSettings' cache of
// files it has read can change what comes out.
class IniText {
public:
    IniText();
    ~IniText();

    // Every key with its value, as QSettings reads them ("Group/key" outside [General]).
    // None when the scratch folder cannot be used.
    std::optional<QVariantMap> parse(const QByteArray &text);
    // The text with `key` set to `value` (an invalid value removes it), as QSettings writes
    // it. Like QSettings, it keeps every key it could parse and drops lines it could not.
    // None when it could not be made whole.
    std::optional<QByteArray> edit(const QByteArray &text, const QString &key,
                                   const QVariant &value);

private:
    // A new name for each use: QSettings keeps what it read of a file by name, size and
    // modification time, so a name used again could read as what it held before.
    std::optional<QString> scratchFile(const QByteArray &text);

    std::unique_ptr<QTemporaryDir> folder_;
    quint64 uses_ = 0;
};

} // namespace platform
