#pragma once

#include "app/model/BreathModel.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>

// What the tray item shows: the brand cloud on its dark disc, resting, swollen on the
// inhale, small on the exhale, and resting under a tick once a breath is done.
enum class TrayState { idle, inhale, exhale, done };

TrayState trayStateOf(BreathModel::Step step);

// The item's image for `state`, `pixels` device pixels square (transparent outside the
// disc). Drawn at the exact size asked, never scaled from another, so it stays sharp.
QImage trayImage(TrayState state, int pixels);

// The sizes the icon offers to a StatusNotifierItem host; XEmbed trays ask for their own.
QList<QSize> trayIconSizes();

// The icon of `state`, drawn at whatever size and device pixel ratio it is painted at.
QIcon trayCloudIcon(TrayState state);
