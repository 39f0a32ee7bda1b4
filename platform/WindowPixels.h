#pragma once

#include <QImage>
#include <QRect>
#include <span>

class QWidget;

namespace platform {

// A view's own pixels in its window, put on the screen past Qt's painting: for a view that
// draws every frame, so that a frame needs no repaint pass, no painter and no region.
// Where the window or the display cannot take them, begin() says so and the view paints
// through Qt as any widget does.
class WindowPixels {
public:
    enum class Frame {
        painted, // the view paints this frame through Qt
        skipped, // the display is still reading the last pixels: no frame now
        direct,  // image() is this frame's to draw, then show()
    };

    virtual ~WindowPixels() = default;

    // Readies this frame's image: the view's size in device pixels, RGB32. Its pixels are
    // those of an earlier frame, or none yet.
    virtual Frame begin() = 0;
    virtual QImage &image() = 0;
    // Puts these rectangles of the image on the window.
    virtual void show(std::span<const QRect> rects) = 0;
};

// Makes the pixels of `view`, as its child; null where a view's pixels cannot go past Qt.
using WindowPixelsMaker = WindowPixels *(*)(QWidget *view);

} // namespace platform
