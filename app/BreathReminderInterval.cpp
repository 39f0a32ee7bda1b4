#include "app/BreathReminderInterval.h"

#include "app/BreathRhythm.h"
#include "platform/PreferenceStore.h"

#include <algorithm>

namespace {
const QString remindKey = QStringLiteral("nuvel.remindMinutes");
} // namespace

namespace ReminderInterval {

bool isOffered(int minutes)
{
    return std::find(allMinutes.begin(), allMinutes.end(), minutes) != allMinutes.end();
}

int stored(const platform::PreferenceStore &store)
{
    const auto minutes = store.intValue(remindKey);
    const bool offered = minutes && *minutes > 0 && *minutes <= 120 && isOffered(int(*minutes));
    return offered ? int(*minutes) : off;
}

bool store(platform::PreferenceStore &store, int minutes)
{
    if (minutes == off)
        return store.remove(remindKey);
    return store.setInt(remindKey, minutes);
}

QString option(int minutes, bool chinese)
{
    switch (minutes) {
    case off:
        return chinese ? QStringLiteral("关闭") : QStringLiteral("Off");
    case 60:
        return chinese ? QStringLiteral("每小时") : QStringLiteral("Every hour");
    case 120:
        return chinese ? QStringLiteral("每 2 小时") : QStringLiteral("Every 2 hours");
    default:
        break;
    }
    // Of the offered intervals, 30 and 90 come here.
    return chinese ? QStringLiteral("每 %1 分钟").arg(minutes)
                   : QStringLiteral("Every %1 minutes").arg(minutes);
}

QString sentence(int breathMinutes, bool chinese)
{
    if (chinese)
        return QStringLiteral("该慢慢呼吸%1了").arg(BreathLength::words(breathMinutes, true));
    // Handled apart because the split below would turn "one minute" into "Time for one slow
    // minute".
    if (breathMinutes == 1)
        return QStringLiteral("Time for a slow minute");
    // "three minutes" → "Time for three slow minutes".
    const QString words = BreathLength::words(breathMinutes, false);
    const qsizetype space = words.indexOf(QLatin1Char(' '));
    return QStringLiteral("Time for %1 slow %2").arg(words.left(space), words.mid(space + 1));
}

} // namespace ReminderInterval
