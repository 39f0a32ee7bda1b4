#include "app/core/ReminderInterval.h"

#include "app/core/BreathRhythm.h"

QString ReminderInterval::sentence(int breathMinutes, bool chinese)
{
    if (chinese)
        return QStringLiteral("该慢慢呼吸%1了").arg(BreathLength::words(breathMinutes, true));
    if (breathMinutes == 1)
        return QStringLiteral("Time for a slow minute");
    // "three minutes" → "Time for three slow minutes".
    const QString words = BreathLength::words(breathMinutes, false);
    const qsizetype space = words.indexOf(QLatin1Char(' '));
    return QStringLiteral("Time for %1 slow %2").arg(words.left(space), words.mid(space + 1));
}

QString ReminderInterval::body(int breathMinutes, const QString &rhythmName, bool chinese)
{
    const QString words = BreathLength::words(breathMinutes, chinese);
    if (chinese)
        return QStringLiteral("以「%1」的节奏呼吸%2。").arg(rhythmName, words);
    return QStringLiteral("%1 of %2 breathing.")
        .arg(words.left(1).toUpper() + words.mid(1), rhythmName);
}
