#include "platform/dbus/CallLimits.h"

#include "platform/qt/DesktopLog.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>

namespace platform::dbus {

namespace {

// The bus nests at most 64 containers; a deeper value is not one it carried.
constexpr int maxDepth = 64;
// A number, a truth value or a file descriptor.
constexpr qsizetype scalarBytes = 8;

void countValue(const QVariant &value, qsizetype limit, qsizetype &total, int depth);

// One complete element of `argument` (a basic value, a variant, or a container with all
// it holds), read without being kept.
void countElement(const QDBusArgument &argument, qsizetype limit, qsizetype &total, int depth)
{
    if (total > limit || depth > maxDepth)
        return;
    const auto countAll = [&] {
        while (!argument.atEnd() && total <= limit &&
               argument.currentType() != QDBusArgument::UnknownType)
            countElement(argument, limit, total, depth + 1);
    };
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        countValue(argument.asVariant(), limit, total, depth + 1);
        break;
    case QDBusArgument::ArrayType:
        argument.beginArray();
        countAll();
        argument.endArray();
        break;
    case QDBusArgument::StructureType:
        argument.beginStructure();
        countAll();
        argument.endStructure();
        break;
    case QDBusArgument::MapType:
        argument.beginMap();
        countAll();
        argument.endMap();
        break;
    case QDBusArgument::MapEntryType:
        argument.beginMapEntry();
        countAll();
        argument.endMapEntry();
        break;
    case QDBusArgument::UnknownType:
        break;
    }
}

void countValue(const QVariant &value, qsizetype limit, qsizetype &total, int depth)
{
    if (total > limit || depth > maxDepth)
        return;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        total += value.value<QString>().size();
        return;
    case QMetaType::QByteArray:
        total += value.value<QByteArray>().size();
        return;
    case QMetaType::QStringList:
        for (const QString &text : value.value<QStringList>()) {
            total += text.size() + 1;
            if (total > limit)
                return;
        }
        return;
    case QMetaType::QVariantList:
        for (const QVariant &item : value.value<QVariantList>()) {
            countValue(item, limit, total, depth + 1);
            if (total > limit)
                return;
        }
        return;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.value<QVariantMap>();
        for (auto entry = map.cbegin(); entry != map.cend() && total <= limit; ++entry) {
            total += entry.key().size();
            countValue(entry.value(), limit, total, depth + 1);
        }
        return;
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        countValue(value.value<QDBusVariant>().variant(), limit, total, depth + 1);
    else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        // A copy, which reads on its own: the value's argument stays unread for others.
        const auto copy = value.value<QDBusArgument>();
        countElement(copy, limit, total, depth + 1);
    } else if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        total += value.value<QDBusObjectPath>().path().size();
    else if (value.metaType() == QMetaType::fromType<QDBusSignature>())
        total += value.value<QDBusSignature>().signature().size();
    else
        total += scalarBytes;
}

} // namespace

qsizetype heldBytes(const QVariant &value, qsizetype limit)
{
    qsizetype total = 0;
    countValue(value, limit, total, 0);
    return total;
}

bool refuseOversized(const QDBusContext &context, std::initializer_list<Bounded> arguments)
{
    for (const Bounded &argument : arguments) {
        if (heldBytes(argument.value, argument.limit) <= argument.limit)
            continue;
        if (context.calledFromDBus()) {
            qCDebug(desktopLog) << "refused" << context.message().member() << "from"
                                << context.message().service() << ": an argument over"
                                << argument.limit << "bytes";
            context.sendErrorReply(
                QDBusError::LimitsExceeded,
                QStringLiteral("An argument is larger than %1 bytes.").arg(argument.limit));
        }
        return true;
    }
    return false;
}

} // namespace platform::dbus
