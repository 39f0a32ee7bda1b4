// A monitor's work area from the struts the panels publish and the window manager's one
// work-area rectangle, on a screen of two 1280x800 monitors side by side.
#include "platform/x11/X11WorkArea.h"

#include <gtest/gtest.h>

using platform::x11::monitorWorkArea;
using platform::x11::Strut;

namespace {

const QSize root(2560, 800);
const QRect leftMonitor(0, 0, 1280, 800);
const QRect rightMonitor(1280, 0, 1280, 800);

Strut top(uint32_t height, uint32_t from, uint32_t to)
{
    return {0, 0, height, 0, 0, 0, 0, 0, from, to, 0, 0};
}
Strut bottom(uint32_t height, uint32_t from, uint32_t to)
{
    return {0, 0, 0, height, 0, 0, 0, 0, 0, 0, from, to};
}
Strut leftEdge(uint32_t width, uint32_t from, uint32_t to)
{
    return {width, 0, 0, 0, from, to, 0, 0, 0, 0, 0, 0};
}
Strut rightEdge(uint32_t width, uint32_t from, uint32_t to)
{
    return {0, width, 0, 0, 0, 0, from, to, 0, 0, 0, 0};
}

} // namespace

TEST(WorkArea, EachMonitorLosesOnlyThePanelsThatReachIntoIt)
{
    const struct {
        const char *what;
        QRect monitor;
        std::vector<Strut> struts;
        std::optional<QRect> published;
        QRect expected;
    } cases[] = {
        {"a top panel on the right monitor, seen from it",
         rightMonitor,
         {top(33, 1280, 2559)},
         QRect(0, 33, 2560, 767),
         QRect(1280, 33, 1280, 767)},
        {"the same panel, seen from the left monitor",
         leftMonitor,
         {top(33, 1280, 2559)},
         QRect(0, 33, 2560, 767),
         leftMonitor},
        {"a panel on each",
         leftMonitor,
         {top(33, 1280, 2559), bottom(24, 0, 1279)},
         QRect(0, 33, 2560, 743),
         QRect(0, 0, 1280, 776)},
        {"a bare strut spans the whole edge of the screen",
         rightMonitor,
         {platform::x11::fullEdgeStrut(0, 0, 0, 40, root)},
         std::nullopt,
         QRect(1280, 0, 1280, 760)},
        {"a dock at the screen's left edge is the left monitor's",
         leftMonitor,
         {leftEdge(48, 0, 799)},
         std::nullopt,
         QRect(48, 0, 1232, 800)},
        {"and at its right edge the right monitor's",
         rightMonitor,
         {rightEdge(48, 0, 799)},
         std::nullopt,
         QRect(1280, 0, 1232, 800)},
        {"a side dock on the other monitor changes nothing",
         leftMonitor,
         {rightEdge(48, 0, 799)},
         std::nullopt,
         leftMonitor},
        {"no struts: the window manager's work area",
         rightMonitor,
         {},
         QRect(0, 0, 2500, 800),
         QRect(1280, 0, 1220, 800)},
        {"a work area off the monitor is not believed",
         rightMonitor,
         {},
         QRect(0, 0, 1280, 800),
         rightMonitor},
        {"a strut that takes the whole monitor leaves it whole",
         leftMonitor,
         {top(800, 0, 1279)},
         std::nullopt,
         leftMonitor},
        {"no monitor", QRect(), {top(33, 0, 2559)}, std::nullopt, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(monitorWorkArea(c.monitor, root, c.struts, c.published), c.expected);
    }
}
