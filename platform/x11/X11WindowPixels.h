#pragma once

#include "platform/WindowPixels.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWindow>
#include <array>
#include <cstdint>
#include <span>

class QWidget;

namespace platform::x11 {

// A view's own pixels (WindowPixels), put straight into its X window beside Qt's backing store: for
// a view that draws every frame, so that a frame needs no repaint pass, no painter, no region and
// no event back from the server, and allocates nothing. The pixels lie in two images in memory
// shared with the X server, used in turn. The server is not asked to say when it has copied one
// (its answer would cost an allocation and a wake-up of each thread every frame); an image is
// written again only once the server had read every request sent with it a frame earlier or more,
// as the connection's unread bytes tell. Until then a frame waits. Only on X11 with shared memory,
// in an opaque window whose pixels are 32-bit little-endian RGB, at a whole device pixel ratio,
// while the window is exposed: elsewhere the view paints through Qt as any widget does. Qt's
// backing store keeps an older picture of the view: when the window is exposed again the view is
// asked to repaint, so Qt never shows that picture. The images are let go when the view hides.
class X11WindowPixels final : public QObject, public WindowPixels {
    Q_OBJECT
public:
    explicit X11WindowPixels(QWidget *view);
    ~X11WindowPixels() override;

    Frame begin() override;
    QImage &image() override { return buffers_[current_].image; }
    void show(std::span<const QRect> rects) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Buffer {
        QImage image; // over the shared memory
        std::uint8_t *memory = nullptr;
        std::uint32_t segment = 0; // the server's name for it; 0 when none
        long shownAt = -1;         // the frame that last sent it
        long readAt = -1;          // the frame that found it read since
    };

    // Checks the window's depth and visual, and makes the graphics context for it.
    bool useWindow(std::uintptr_t window, QWindow *handle);
    void forgetWindow();
    bool makeBuffers(QSize size);
    void freeBuffers();

    QWidget *view_;
    void *connection_ = nullptr; // Qt's xcb_connection_t; null on any other platform
    bool sharedMemory_ = false;  // whether the server takes shared images
    std::uintptr_t window_ = 0;  // the X window last looked at
    bool usable_ = false;        // whether that window takes our pixels
    std::uint32_t context_ = 0;  // its graphics context
    QPointer<QWindow> handle_;   // whose Expose events are watched
    std::array<Buffer, 2> buffers_;
    size_t current_ = 0;
    long frame_ = 0;
    QPoint at_; // where the images' top-left pixel lies in the window
};

// The pixels of `view` on X11 (see X11WindowPixels), as its child.
WindowPixels *makeWindowPixels(QWidget *view);

} // namespace platform::x11
