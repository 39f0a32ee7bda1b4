#pragma once

#include "app/core/StoredChoice.h"

#include <QString>
#include <array>
#include <optional>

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
// "custom"; calm, the default, removes the key. Its name is as the rhythm pop-up shows it
// ("Box 4·4·4·4", "Custom…").
class BreathRhythm : public StoredChoice<BreathRhythm> {
public:
    enum Value { calm, box, fourSevenEight, coherent, custom };

    constexpr BreathRhythm(Value value = calm)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    // The phase lengths of this rhythm; the custom one has the user's.
    RhythmTimes times(const RhythmTimes &customTimes) const;

private:
    friend class StoredChoice<BreathRhythm>;
    static constexpr QStringView key = u"nuvel.rhythm";
    static constexpr std::array<ChoiceRow<Value>, 5> rows = {{
        {calm, u"calm", u"平静 4·6", u"Calm 4·6"},
        {box, u"box", u"箱式 4·4·4·4", u"Box 4·4·4·4"},
        {fourSevenEight, u"478", u"4·7·8", u"4·7·8"},
        {coherent, u"coherent", u"共振 5.5·5.5", u"Coherent 5.5·5.5"},
        {custom, u"custom", u"自定义…", u"Custom…"},
    }};

    Value value_;
};

// How long a breath lasts: a whole number of minutes, 1, 3, 5 or 10. Stored under
// "nuvel.minutes"; 1, the default, removes the key. Its name is as the length pop-up shows
// it: "1 minute", "3 minutes"; "1 分钟".
class BreathLength : public StoredChoice<BreathLength> {
public:
    using Value = int;

    constexpr BreathLength(int minutes = 1)
        : minutes_(minutes)
    {
    }
    constexpr operator int() const { return minutes_; }

    // How many whole cycles of `times` fit in `minutes`; at least one.
    static int cycles(int minutes, const RhythmTimes &times);

    // The length in words inside a sentence: "one minute", "three minutes"; "一分钟", "三分钟".
    static QString words(int minutes, bool chinese);

    // A length of time in whole or half seconds, short: "55 s", "1 min 20 s", "3 min";
    // "55 秒", "1 分 20 秒", "3 分钟".
    static QString duration(double seconds, bool chinese);
    // The finished screen's sentence for a breath of `seconds` chosen at `minutes`: the
    // chosen length when it took exactly that ("That minute is done."), else what it took
    // ("That breath took 1 min 20 s.").
    static QString finished(double seconds, int minutes, bool chinese);
    // Where a breath is, for its footer: "3 of 6"; "第 3 / 6 轮".
    static QString progress(int cycle, int cycles, bool chinese);
    // What one cycle of `times` comes to at `minutes`: its length and how many fit, or that
    // it is longer than the whole breath, which then runs that one cycle.
    static QString fit(const RhythmTimes &times, int minutes, bool chinese);

private:
    friend class StoredChoice<BreathLength>;
    static constexpr QStringView key = u"nuvel.minutes";
    static constexpr std::array<ChoiceRow<int>, 4> rows = {{
        {1, u"1", u"1 分钟", u"1 minute"},
        {3, u"3", u"3 分钟", u"3 minutes"},
        {5, u"5", u"5 分钟", u"5 minutes"},
        {10, u"10", u"10 分钟", u"10 minutes"},
    }};

    int minutes_;
};
