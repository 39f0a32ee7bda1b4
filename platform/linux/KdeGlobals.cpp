#include "platform/linux/KdeGlobals.h"

#include <QFile>
#include <QStandardPaths>

namespace platform::kdeGlobals {

std::optional<QString> entry(const QByteArray &text, const QString &group, const QString &key)
{
    std::optional<QString> found;
    QString current;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A group header; nested groups read [Parent][Child], flags [Group][$i].
            const qsizetype end = line.indexOf(u']');
            current = end > 0 ? line.mid(1, end - 1) : QString();
            if (end > 0 && end + 1 < line.size() && line.mid(end + 1) != QLatin1StringView("[$i]"))
                current += u'\x1d'; // a nested group is none of ours
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || current != group)
            continue;
        if (line.left(equals).trimmed() == key)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}

std::optional<QString> read(const QString &group, const QString &key)
{
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                                        QStringLiteral("kdeglobals"));
    for (const QString &path : files) {
        QFile file(path);
        // Far larger than any real one: a stray file must not be read whole.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
            continue;
        if (auto value = entry(file.readAll(), group, key))
            return value;
    }
    return std::nullopt;
}

QString familyOfFontEntry(const QString &entry)
{
    return entry.section(u',', 0, 0).trimmed();
}

} // namespace platform::kdeGlobals
