#pragma once

#include <QList>
#include <QPalette>

class QWidget;

namespace platform {

class Desktop;

// How one window looks: following the desktop, or forced light or dark.
enum class Appearance { none, light, dark };

// The application's windows: every top-level widget that is a window, visible or not.
QList<QWidget *> applicationWindows();

// Gives a window its appearance through its palette (Fusion makes both exact). A window
// that follows the desktop changes again when the desktop's preference does.
void setAppearance(QWidget *window, Appearance appearance, const Desktop &desktop);
Appearance appearanceOf(const QWidget *window);
// Whether the window is dark now, whichever way it got there.
bool isDark(const QWidget *window);

QPalette lightPalette();
QPalette darkPalette();

} // namespace platform
