#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <cstdint>

class QWidget;

namespace platform {

// A view's own pixels, put straight into its X window beside Qt's backing store: for a
// view that draws every frame, so that a frame needs no repaint pass, no painter, no
// region and no shared-memory handshake, and allocates nothing. The pixels go over the
// X connection itself (a put request, which the server has read by the time the next
// frame writes the image), not through shared memory, whose reuse would need an answer
// from the server each frame.
// Only on X11, in an opaque window whose pixels are 32-bit little-endian RGB, at a whole
// device pixel ratio, while the window is exposed: elsewhere frame() gives null, and the
// view paints through Qt as any widget does. Qt's backing store keeps an older picture
// of the view: when the window is exposed again the view is asked to repaint, so Qt
// never shows that picture.
class WindowPixels final : public QObject {
    Q_OBJECT
public:
    explicit WindowPixels(QWidget *view);
    ~WindowPixels() override;

    // The view's pixels for this frame (RGB32, the view's size in device pixels), or null
    // where they cannot go to the screen directly now. `whole` is set when the image is
    // new, so that every pixel of it must be written.
    QImage *frame(bool &whole);
    // Sends rows [top, bottom) of the image to the window, as frame() last placed it.
    void show(int top, int bottom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Checks the window's depth and visual, and makes the graphics context for it.
    bool useWindow(std::uintptr_t window, QWindow *handle);
    void forgetWindow();

    QWidget *view_;
    void *connection_ = nullptr; // Qt's xcb_connection_t; null on any other platform
    std::uintptr_t window_ = 0;  // the X window last looked at
    bool usable_ = false;        // whether that window takes our pixels
    std::uint32_t context_ = 0;  // its graphics context
    QPointer<QWindow> handle_;   // whose Expose events are watched
    QImage image_;
    QPoint at_; // where the image's top-left pixel lies in the window
};

} // namespace platform
