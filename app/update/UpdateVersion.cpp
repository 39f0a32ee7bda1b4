#include "app/update/UpdateCenter.h"

#include <algorithm>

namespace UpdateLookup {

namespace {

// An optional sign and one or more ASCII digits, within 64 bits; anything else is 0.
qint64 number(QStringView piece)
{
    const QStringView digits =
        piece.startsWith(u'+') || piece.startsWith(u'-') ? piece.sliced(1) : piece;
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool looksLikeVersion(const QString &version)
{
    if (version.isEmpty() || version.size() > maxVersionLength ||
        !isAsciiLetterOrDigit(version.front()))
        return false;
    return std::all_of(version.begin(), version.end(), [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == u'.' || c == u'-' || c == u'+';
    });
}

std::vector<qint64> parts(const QString &version)
{
    std::vector<qint64> numbers;
    for (const QStringView piece : QStringView(version).split(u'.', Qt::SkipEmptyParts))
        numbers.push_back(number(piece));
    return numbers;
}

bool isNewer(const QString &candidate, const QString &reference)
{
    const std::vector<qint64> a = parts(candidate);
    const std::vector<qint64> b = parts(reference);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace UpdateLookup
