#pragma once

#include "app/core/StoredChoice.h"

#include <QString>
#include <array>

// How often Nuvel reminds its user to take a breath, in minutes: 0 (never, the default),
// 30, 60, 90 or 120. Stored under "nuvel.remindMinutes"; 0 removes the key. Its name is as
// the "Remind me" pop-up shows it: "Off", "Every 30 minutes", "Every hour"; "关闭",
// "每 30 分钟", "每小时".
class ReminderInterval : public StoredChoice<ReminderInterval> {
public:
    using Value = int;
    static constexpr int off = 0;

    constexpr ReminderInterval(int minutes = off)
        : minutes_(minutes)
    {
    }
    constexpr operator int() const { return minutes_; }

    // The reminder's sentence for a breath of `breathMinutes`: "Time for a slow minute",
    // "Time for three slow minutes"; "该慢慢呼吸一分钟了".
    static QString sentence(int breathMinutes, bool chinese);

    // The reminder's body: its length and rhythm, "One minute of Calm 4·6 breathing.";
    // "以「平静 4·6」的节奏呼吸一分钟。".
    static QString body(int breathMinutes, const QString &rhythmName, bool chinese);

private:
    friend class StoredChoice<ReminderInterval>;
    static constexpr QStringView key = u"nuvel.remindMinutes";
    static constexpr std::array<ChoiceRow<int>, 5> rows = {{
        {off, u"0", u"关闭", u"Off"},
        {30, u"30", u"每 30 分钟", u"Every 30 minutes"},
        {60, u"60", u"每小时", u"Every hour"},
        {90, u"90", u"每 90 分钟", u"Every 90 minutes"},
        {120, u"120", u"每 2 小时", u"Every 2 hours"},
    }};

    int minutes_;
};
