#pragma once

#include "app/core/StoredMinutes.h"

#include <QString>
#include <array>

namespace platform {
class PreferenceStore;
}

// How often Nuvel reminds its user to take a breath, in minutes: 0 (never, the default),
// 30, 60, 90 or 120. Stored under "nuvel.remindMinutes"; 0 removes the key.
namespace ReminderInterval {

inline constexpr int off = 0;
inline constexpr std::array<int, 5> allMinutes = {0, 30, 60, 90, 120};

// The offered intervals and their key: off when absent or not one of them.
const StoredMinutes &choice();

// As the "Remind me" pop-up shows it: "Off", "Every 30 minutes", "Every hour"; "关闭",
// "每 30 分钟", "每小时".
QString option(int minutes, bool chinese);

// The reminder's sentence for a breath of `breathMinutes`: "Time for a slow minute",
// "Time for three slow minutes"; "该慢慢呼吸一分钟了".
QString sentence(int breathMinutes, bool chinese);

// The reminder's body: its length and rhythm, "One minute of Calm 4·6 breathing.";
// "以「平静 4·6」的节奏呼吸一分钟。".
QString body(int breathMinutes, const QString &rhythmName, bool chinese);

} // namespace ReminderInterval
