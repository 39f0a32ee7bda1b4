#pragma once

#include "app/core/StoredMinutes.h"

#include <QString>
#include <array>
#include <optional>

namespace platform {
class PreferenceStore;
}

// How long each phase of one breathing cycle lasts, in seconds: inhale, hold with the
// lungs full, exhale, hold with them empty. A hold of 0 is no hold. Every length is a
// whole number of half seconds: the inhale and the exhale from 1 to 20, the holds from 0
// to 20. Kept under "nuvel.rhythmCustom" as four numbers ("4,2,6,0") for the custom
// rhythm; the default, today's calm 4,0,6,0, is never written.
struct RhythmTimes {
    double inhale = 4;
    double holdFull = 0;
    double exhale = 6;
    double holdEmpty = 0;

    static constexpr double step = 0.5;
    static constexpr double shortestMove = 1;
    static constexpr double shortestHold = 0;
    static constexpr double longest = 20;

    bool operator==(const RhythmTimes &) const = default;

    double cycle() const { return inhale + holdFull + exhale + holdEmpty; }
    // Every length within its bounds and a whole number of half seconds.
    bool isValid() const;
    // The nearest lengths that are valid: bounded, on the half-second grid.
    RhythmTimes snapped() const;

    // Exactly four plain decimal numbers joined by commas, valid as above; anything
    // else is none.
    static std::optional<RhythmTimes> fromStoredForm(const QString &text);
    QString storedForm() const;

    // The stored custom rhythm, read afresh; the default when absent or malformed.
    static RhythmTimes stored(const platform::PreferenceStore &store);
    // False when it could not be saved (the stored rhythm is then unchanged).
    bool store(platform::PreferenceStore &store) const;
};

// The rhythm a breath follows. Stored under "nuvel.rhythm" as "box", "478", "coherent" or
// "custom"; calm, the default, removes the key.
class BreathRhythm {
public:
    enum Value { calm, box, fourSevenEight, coherent, custom };

    constexpr BreathRhythm(Value value = calm)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 5> allCases = {calm, box, fourSevenEight, coherent, custom};

    // "calm", "box", "478", "coherent" or "custom" exactly; any other text is none.
    static std::optional<BreathRhythm> fromStoredForm(const QString &text);
    QString storedForm() const;
    // As the rhythm pop-up shows it ("Box 4·4·4·4", "Custom…").
    QString name(bool chinese) const;

    // The phase lengths of this rhythm; the custom one has the user's.
    RhythmTimes times(const RhythmTimes &customTimes) const;

    // The stored rhythm, read afresh; calm when absent or unrecognised.
    static BreathRhythm stored(const platform::PreferenceStore &store);
    // False when it could not be saved (the stored rhythm is then unchanged).
    bool store(platform::PreferenceStore &store) const;

private:
    Value value_;
};

// How long a breath lasts: a whole number of minutes, 1, 3, 5 or 10. Stored under
// "nuvel.minutes"; 1, the default, removes the key.
namespace BreathLength {

inline constexpr int defaultMinutes = 1;
inline constexpr std::array<int, 4> allMinutes = {1, 3, 5, 10};

// The offered lengths and their key: 1 when absent or not one of them.
const StoredMinutes &choice();

// How many whole cycles of `times` fit in `minutes`; at least one.
int cycles(int minutes, const RhythmTimes &times);

// The length in words inside a sentence: "one minute", "three minutes"; "一分钟", "三分钟".
QString words(int minutes, bool chinese);
// As the length pop-up shows it: "1 minute", "3 minutes"; "1 分钟".
QString option(int minutes, bool chinese);

// A length of time in whole or half seconds, short: "55 s", "1 min 20 s", "3 min";
// "55 秒", "1 分 20 秒", "3 分钟".
QString duration(double seconds, bool chinese);
// The finished screen's sentence for a breath of `seconds` chosen at `minutes`: the
// chosen length when it took exactly that ("That minute is done."), else what it took
// ("That breath took 1 min 20 s.").
QString finished(double seconds, int minutes, bool chinese);
// Where a breath is, for its footer: "3 of 6"; "第 3 / 6 轮".
QString progress(int cycle, int cycles, bool chinese);
// What one cycle of `times` comes to at `minutes`: its length and how many fit, or that
// it is longer than the whole breath, which then runs that one cycle.
QString fit(const RhythmTimes &times, int minutes, bool chinese);

} // namespace BreathLength
