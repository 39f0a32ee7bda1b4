#pragma once

#include <QIcon>

// The tabs' symbols: the desktop theme's settings and about icons when it has them,
// else small drawings of a gear and of an "i" in a circle.
QIcon settingsTabIcon();
QIcon aboutTabIcon();
