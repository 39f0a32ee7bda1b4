#pragma once

#include <QIcon>
#include <QString>

// The tray item's label as an icon: the text alone, fitted to whatever size the tray
// asks for and drawn at the screen's scale, so it stays sharp.
QIcon trayLabelIcon(const QString &text);
