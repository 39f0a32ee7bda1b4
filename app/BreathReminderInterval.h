#pragma once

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

bool isOffered(int minutes);
// The stored interval, read afresh; off when absent or not one of the offered intervals.
int stored(const platform::PreferenceStore &store);
// False when it could not be saved (the stored interval is then unchanged).
bool store(platform::PreferenceStore &store, int minutes);

// As the "Remind me" pop-up shows it: "Off", "Every 30 minutes", "Every hour"; "关闭",
// "每 30 分钟", "每小时".
QString option(int minutes, bool chinese);

// The reminder's sentence for a breath of `breathMinutes`: "Time for a slow minute",
// "Time for three slow minutes"; "该慢慢呼吸一分钟了".
QString sentence(int breathMinutes, bool chinese);

} // namespace ReminderInterval
