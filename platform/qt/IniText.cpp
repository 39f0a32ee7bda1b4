#include "platform/qt/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const std::optional<QString> path = scratchFile(text);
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
    const std::optional<QString> path = scratchFile(text);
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
    const std::optional<QByteArray> written = saved ? readAll(*path) : std::nullopt;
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
