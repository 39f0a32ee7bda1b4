#include "app/core/BreathRhythm.h"

#include "platform/PreferenceStore.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString customKey = QStringLiteral("nuvel.rhythmCustom");

// In the order of the rhythms; the custom one's are the user's.
constexpr std::array<RhythmTimes, 5> rhythmTimes = {{
    {4, 0, 6, 0},
    {4, 4, 4, 4},
    {4, 7, 8, 0},
    {5.5, 0, 5.5, 0},
    {},
}};
static_assert(rhythmTimes.size() == BreathRhythm::all().size());

// Half seconds: every length is a whole number of them, so sums and counts are exact.
long long halves(double seconds)
{
    return std::llround(seconds / RhythmTimes::step);
}

bool onGrid(double seconds, double shortest)
{
    return seconds >= shortest && seconds <= RhythmTimes::longest &&
           double(halves(seconds)) * RhythmTimes::step == seconds;
}

double snap(double seconds, double shortest)
{
    if (std::isnan(seconds))
        return shortest;
    const double bounded = std::clamp(seconds, shortest, RhythmTimes::longest);
    return double(halves(bounded)) * RhythmTimes::step;
}

} // namespace

bool RhythmTimes::isValid() const
{
    return onGrid(inhale, shortestMove) && onGrid(holdFull, shortestHold) &&
           onGrid(exhale, shortestMove) && onGrid(holdEmpty, shortestHold);
}

RhythmTimes RhythmTimes::snapped() const
{
    return {snap(inhale, shortestMove), snap(holdFull, shortestHold), snap(exhale, shortestMove),
            snap(holdEmpty, shortestHold)};
}

std::optional<RhythmTimes> RhythmTimes::fromStoredForm(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,2}(\\.[0-9]{1,3})?$"));
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<double, 4> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const QString &part = parts[qsizetype(i)];
        if (!number.match(part).hasMatch())
            return std::nullopt;
        values[i] = part.toDouble();
    }
    const RhythmTimes times{values[0], values[1], values[2], values[3]};
    if (!times.isValid())
        return std::nullopt;
    return times;
}

QString RhythmTimes::storedForm() const
{
    QStringList parts;
    for (const double seconds : {inhale, holdFull, exhale, holdEmpty})
        parts << QString::number(seconds);
    return parts.join(QLatin1Char(','));
}

RhythmTimes RhythmTimes::stored(const platform::PreferenceStore &store)
{
    const auto text = store.textValue(customKey);
    return text ? fromStoredForm(*text).value_or(RhythmTimes{}) : RhythmTimes{};
}

bool RhythmTimes::store(platform::PreferenceStore &store) const
{
    if (*this == RhythmTimes{})
        return store.remove(customKey);
    return store.setText(customKey, storedForm());
}

RhythmTimes BreathRhythm::times(const RhythmTimes &customTimes) const
{
    return value_ == custom ? customTimes : rhythmTimes[size_t(value_)];
}

int BreathLength::cycles(int minutes, const RhythmTimes &times)
{
    const long long cycle = halves(times.cycle());
    if (cycle <= 0)
        return 1;
    const long long length = 60LL * minutes * 2;
    return int(std::max(1LL, length / cycle));
}

QString BreathLength::words(int minutes, bool chinese)
{
    switch (minutes) {
    case 1:
        return chinese ? QStringLiteral("一分钟") : QStringLiteral("one minute");
    case 3:
        return chinese ? QStringLiteral("三分钟") : QStringLiteral("three minutes");
    case 5:
        return chinese ? QStringLiteral("五分钟") : QStringLiteral("five minutes");
    case 10:
        return chinese ? QStringLiteral("十分钟") : QStringLiteral("ten minutes");
    default:
        break;
    }
    return chinese ? QStringLiteral("%1 分钟").arg(minutes)
                   : QStringLiteral("%1 minutes").arg(minutes);
}

QString BreathLength::duration(double seconds, bool chinese)
{
    const long long half = halves(std::max(0.0, seconds));
    const long long minutes = half / 120;
    const long long rest = half % 120;
    // Whole seconds as integers; a half second keeps its ".5".
    const QString restText =
        rest % 2 == 0 ? QString::number(rest / 2) : QString::number(double(rest) / 2, 'f', 1);
    if (minutes == 0)
        return restText + (chinese ? QStringLiteral(" 秒") : QStringLiteral(" s"));
    if (rest == 0)
        return QString::number(minutes) +
               (chinese ? QStringLiteral(" 分钟") : QStringLiteral(" min"));
    return chinese ? QStringLiteral("%1 分 %2 秒").arg(minutes).arg(restText)
                   : QStringLiteral("%1 min %2 s").arg(minutes).arg(restText);
}

QString BreathLength::finished(double seconds, int minutes, bool chinese)
{
    if (halves(seconds) == 120LL * minutes) {
        if (chinese)
            return QStringLiteral("这") + words(minutes, true) + QStringLiteral("到了。");
        return minutes == 1 ? QStringLiteral("That minute is done.")
                            : QStringLiteral("Those ") + words(minutes, false) +
                                  QStringLiteral(" are done.");
    }
    return chinese
               ? QStringLiteral("这次呼吸用了 ") + duration(seconds, true) + QStringLiteral("。")
               : QStringLiteral("That breath took ") + duration(seconds, false) +
                     QStringLiteral(".");
}

QString BreathLength::progress(int cycle, int cycles, bool chinese)
{
    return chinese ? QStringLiteral("第 %1 / %2 轮").arg(cycle).arg(cycles)
                   : QStringLiteral("%1 of %2").arg(cycle).arg(cycles);
}

QString BreathLength::fit(const RhythmTimes &times, int minutes, bool chinese)
{
    const QString cycle = duration(times.cycle(), chinese);
    const QString length = words(minutes, chinese);
    if (halves(times.cycle()) > 120LL * minutes) {
        return chinese
                   ? QStringLiteral("一轮 %1，比%2还长：一次呼吸只做这一轮。").arg(cycle, length)
                   : QStringLiteral("One cycle takes %1, longer than %2: a breath runs "
                                    "that one cycle.")
                         .arg(cycle, length);
    }
    const int count = cycles(minutes, times);
    const double all = count * times.cycle();
    if (chinese) {
        QString text = QStringLiteral("一轮 %1，%2做 %3 轮").arg(cycle, length).arg(count);
        if (halves(all) != 120LL * minutes)
            text += QStringLiteral("，共 ") + duration(all, true);
        return text + QStringLiteral("。");
    }
    QString text =
        QStringLiteral("One cycle takes %1: %2 %3 in %4")
            .arg(cycle)
            .arg(count)
            .arg(count == 1 ? QStringLiteral("cycle fits") : QStringLiteral("cycles fit"))
            .arg(length);
    if (halves(all) != 120LL * minutes)
        text += QStringLiteral(", ") + duration(all, false) + QStringLiteral(" in all");
    return text + QStringLiteral(".");
}
