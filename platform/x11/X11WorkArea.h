#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Monitors' work areas from EWMH hints, in the X server's pixels.
namespace platform::x11 {

// A window's _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of
// each (left_start_y, left_end_y, right_start_y, right_end_y, top_start_x, top_end_x,
// bottom_start_x, bottom_end_x). A bare _NET_WM_STRUT spans the whole edge.
using Strut = std::array<uint32_t, 12>;
Strut fullEdgeStrut(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom, QSize root);

// What of `monitor` is left when every strut that reaches into it (each measured from the
// edge of the root window of size `root`) is taken off its side. With no struts at all, the
// monitor within `workArea` (_NET_WORKAREA) when that is given and leaves some of it:
// that one rectangle for every monitor would otherwise cut each monitor by every other
// monitor's panels. Empty `monitor` gives empty.
QRect monitorWorkArea(const QRect &monitor, QSize root, const std::vector<Strut> &struts,
                      const std::optional<QRect> &workArea);

} // namespace platform::x11
