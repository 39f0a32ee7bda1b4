#pragma once

#include <QVariant>
#include <initializer_list>

class QDBusContext;

namespace platform::dbus {

// How much of a caller's data Nuvel takes in one call on its bus interfaces. They carry
// names, tokens and small dictionaries; the bus lets a caller send a thousand times more.
// A name, a token or a word, in characters:
inline constexpr qsizetype maxWordLength = 1024;
// A parameter list, platform data or a list of addresses, in bytes of text and data:
inline constexpr qsizetype maxValueBytes = 64 * 1024;

// One argument of a call and the most it may hold.
struct Bounded {
    QVariant value;
    qsizetype limit;
};

// Roughly the bytes of text and data in a value as it came off the bus (characters for
// text), nested values and unread complex ones included. Counting stops once past
// `limit`, so a huge value costs no more to measure than a value of `limit`.
qsizetype heldBytes(const QVariant &value, qsizetype limit);

// True when one of `arguments` holds more than its limit; the call `context` is
// handling is then answered with LimitsExceeded, and the handler does nothing.
bool refuseOversized(const QDBusContext &context, std::initializer_list<Bounded> arguments);

} // namespace platform::dbus
