// The update feed as a hostile server could write it: whatever the body, the check ends
// in current or failed, or in available with a web address that has a host, and the
// version comparison stays a strict order.
#include "app/update/UpdateCenter.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The shape a version may have: a letter or digit, then letters, digits, '.', '-' or '+',
// 32 characters at most.
bool looksLikeAVersion(const QString &version)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.+-]{0,31}$"));
    return shape.match(version).hasMatch();
}

void checkOrder(const QString &a, const QString &b, const QString &c)
{
    using UpdateLookup::isNewer;
    check(!isNewer(a, a), "isNewer is irreflexive");
    check(!(isNewer(a, b) && isNewer(b, a)), "isNewer is asymmetric");
    if (isNewer(a, b) && isNewer(b, c))
        check(isNewer(a, c), "isNewer is transitive");
    // Neither newer means equal: equal versions rank the same against a third.
    if (!isNewer(a, b) && !isNewer(b, a))
        check(isNewer(a, c) == isNewer(b, c) && isNewer(c, a) == isNewer(c, b),
              "versions that are neither newer rank alike");
    // Trailing zero places do not count.
    check(!isNewer(a + QStringLiteral(".0"), a) && !isNewer(a, a + QStringLiteral(".0")),
          "a trailing .0 changes nothing");
}

// Whether this build holds feed versions to that shape: a long but otherwise fine newer
// version is then refused.
bool versionsAreChecked()
{
    static const bool checked =
        UpdateLookup::outcome(200,
                              R"({"version": "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1",)"
                              R"( "url": "https://example.org/"})",
                              QStringLiteral("0.1"))
            .kind() == UpdateState::Case::failed;
    return checked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "feed_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    // The body as the feed document, against a few running versions.
    for (const QString &running :
         {QStringLiteral("0.1.0"), QStringLiteral("1.2"), QStringLiteral("10.0.0.0"), QString()}) {
        const auto runningVersion =
            running.isEmpty() ? std::nullopt : std::optional<QString>(running);
        const UpdateState state = UpdateLookup::outcome(200, body, runningVersion);
        using Case = UpdateState::Case;
        check(state.kind() == Case::available || state.kind() == Case::current ||
                  state.kind() == Case::failed,
              "a finished check is available, current or failed");
        check(UpdateLookup::outcome(404, body, runningVersion).kind() == Case::failed,
              "an error status fails");
        check(UpdateLookup::outcome(std::nullopt, body, runningVersion).kind() == Case::failed,
              "no answer fails");
        if (state.kind() != Case::available) {
            check(state.version().isEmpty() && state.url().isEmpty(),
                  "only available carries data");
            continue;
        }
        const QUrl &url = state.url();
        check(url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
                  !url.host().isEmpty(),
              "available only with an http(s) address that has a host");
        check(UpdateLookup::isNewer(state.version(),
                                    running.isEmpty() ? QStringLiteral("0") : running),
              "available only when newer");
        const std::optional<ReleaseNote> note = ReleaseNote::decode(body);
        check(note && note->version == state.version(), "the version shown is the feed's");
        if (versionsAreChecked())
            check(looksLikeAVersion(state.version()), "an accepted version has a version's shape");
    }

    // The body as three versions, for the order.
    const QList<QByteArray> pieces = body.split('\n');
    const QString a = QString::fromUtf8(pieces.value(0));
    const QString b = QString::fromUtf8(pieces.value(1));
    const QString c = QString::fromUtf8(pieces.value(2));
    checkOrder(a, b, c);
    checkOrder(b, c, a);
    return 0;
}
