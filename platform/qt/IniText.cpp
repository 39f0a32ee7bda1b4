#include "platform/qt/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

namespace platform {

namespace {

// In memory where it can be: QSettings syncs each file it writes to its disk.
QString scratchParent()
{
    for (const QString &folder :
         {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && info.isWritable())
            return folder;
    }
    return QDir::tempPath();
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

// Values QSettings would rebuild with QDataStream: a hand-edited one can claim a length of
// gigabytes, which QSettings then tries to allocate. No value of ours is one of them.
bool isStreamed(QByteArrayView value)
{
    return value.startsWith("@Variant(") || value.startsWith("@DateTime(");
}

// Each line of `text` with the value `change` gives for its key and value; `change` answers
// none to keep the line as it is. Lines are split at "=" and the spaces after it.
template <class Change> QByteArray changeValues(const QByteArray &text, Change change)
{
    QByteArray result;
    result.reserve(text.size() + 16);
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (i > 0)
            result.append('\n');
        const qsizetype equals = line.indexOf('=');
        qsizetype at = equals + 1;
        while (equals >= 0 && at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::optional<QByteArray> value =
            equals < 0 || line.startsWith('[') || line.startsWith(';')
                ? std::nullopt
                : change(line.first(equals).trimmed(), QByteArrayView(line).sliced(at));
        result.append(value ? line.first(at) + *value : line);
    }
    return result;
}

// The text with each streamed value turned into the text a string of the same characters
// is written as ("@@..." is the string "@..."), so QSettings reads it as a string, no
// setting's value; `keys` gets the lines' keys.
QByteArray unstreamed(const QByteArray &text, QSet<QByteArray> &keys)
{
    return changeValues(
        text, [&](const QByteArray &key, QByteArrayView value) -> std::optional<QByteArray> {
            if (!isStreamed(value))
                return std::nullopt;
            keys.insert(key);
            return '@' + value.toByteArray();
        });
}

// Gives the lines of `keys` back the streamed values they had in the file.
QByteArray restreamed(const QByteArray &text, const QSet<QByteArray> &keys)
{
    if (keys.isEmpty())
        return text;
    return changeValues(
        text, [&](const QByteArray &key, QByteArrayView value) -> std::optional<QByteArray> {
            if (!keys.contains(key))
                return std::nullopt;
            // As a string, it is written "@@..." or, with control characters in it,
            // "@String(...)" around the same text.
            QByteArrayView text = value;
            if (text.startsWith("@String(") && text.endsWith(')'))
                text = text.sliced(8).chopped(1);
            else if (text.startsWith('@'))
                text = text.sliced(1);
            if (!isStreamed(text))
                return std::nullopt;
            return text.toByteArray();
        });
}

QVariantMap everyKey(const QSettings &settings)
{
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

} // namespace

IniText::IniText() = default;
IniText::~IniText() = default;

std::optional<QString> IniText::scratchFile(const QByteArray &text)
{
    if (!folder_ || !folder_->isValid())
        folder_ = std::make_unique<QTemporaryDir>(scratchParent() +
                                                  QStringLiteral("/nuvel-settings-XXXXXX"));
    if (!folder_->isValid())
        return std::nullopt;
    const QString path = folder_->filePath(QString::number(++uses_) + QStringLiteral(".conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush()) {
        file.remove();
        return std::nullopt;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        file.remove();
        return std::nullopt;
    }
    return path;
}

std::optional<QVariantMap> IniText::parse(const QByteArray &text)
{
    QSet<QByteArray> streamed;
    const std::optional<QString> path = scratchFile(unstreamed(text, streamed));
    if (!path)
        return std::nullopt;
    std::optional<QVariantMap> values;
    {
        const QSettings settings(*path, QSettings::IniFormat);
        // A line it cannot parse is a format error, but every other key still reads.
        if (settings.status() != QSettings::AccessError)
            values = everyKey(settings);
    }
    QFile::remove(*path);
    return values;
}

std::optional<QByteArray> IniText::edit(const QByteArray &text, const QString &key,
                                        const QVariant &value)
{
    const std::optional<QVariantMap> before = parse(text);
    QSet<QByteArray> streamed;
    const std::optional<QString> path = scratchFile(unstreamed(text, streamed));
    if (!before || !path)
        return std::nullopt;
    bool saved = false;
    {
        QSettings settings(*path, QSettings::IniFormat);
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
        settings.sync();
        // QSettings keeps the first error it met: a format error in what it read says
        // nothing of the save.
        saved = settings.status() != QSettings::AccessError;
    }
    std::optional<QByteArray> written = saved ? readAll(*path) : std::nullopt;
    if (written)
        written = restreamed(*written, streamed);
    QFile::remove(*path);
    if (!written)
        return std::nullopt;

    // The scratch folder could be full too, and QSettings then believes a save that
    // wrote nothing: the text is whole only when it ends its last line and holds every
    // key it should, the changed one with its new value.
    QStringList keys = before->keys();
    keys.removeAll(key);
    if (value.isValid()) {
        keys.append(key);
        keys.sort();
    }
    const std::optional<QVariantMap> after = parse(*written);
    if (!after || after->keys() != keys || (!written->isEmpty() && !written->endsWith('\n')))
        return std::nullopt;
    if (value.isValid() && after->value(key).toString() != value.toString())
        return std::nullopt;
    return written;
}

} // namespace platform
