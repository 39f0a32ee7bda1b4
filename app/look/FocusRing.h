#pragma once

class QWidget;

// Gives a control whose own look shows no keyboard focus (a flat button, a button drawn
// by a style sheet) a focus ring: a line in the palette's highlight colour just outside
// the control, with corners of `radius`, shown while the control has the focus. The
// ring is a sibling laid over the control and lives as long as it.
void addFocusRing(QWidget *control, double radius);
