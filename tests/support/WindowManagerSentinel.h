#pragma once

#include "support/NextTurn.h"

#include <QTest>
#include <QWidget>

// A round trip through the window manager: a small window of this process is mapped and
// seen exposed. The manager takes the X server's events in the order the server handled
// the requests, so by then it has placed every window asked for before, whichever client
// asked, and this process has heard where.
inline bool windowManagerCaughtUp()
{
    QWidget sentinel(nullptr, Qt::Tool);
    sentinel.setAttribute(Qt::WA_ShowWithoutActivating);
    sentinel.setGeometry(0, 0, 8, 8);
    sentinel.show();
    return QTest::qWaitForWindowExposed(&sentinel) && nextTurnRan();
}
