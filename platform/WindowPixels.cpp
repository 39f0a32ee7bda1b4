#include "platform/WindowPixels.h"

#include "platform/x11/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_connection_t *xcb(void *connection)
{
    return static_cast<xcb_connection_t *>(connection);
}

// Whether pixels of `depth` and `visual` are laid out as QImage::Format_RGB32 is, so the
// image's lines can be sent as they are.
bool takesRgb32(const xcb_setup_t *setup, uint8_t depth, xcb_visualid_t visual)
{
    // A depth of 32 carries an alpha channel: such a window is not opaque.
    if (depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    bool format = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth)
            format = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    if (!format)
        return false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual)
                    return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           visuals.data->red_mask == 0xff0000 &&
                           visuals.data->green_mask == 0xff00 && visuals.data->blue_mask == 0xff;
        }
    return false;
}

} // namespace

WindowPixels::WindowPixels(QWidget *view)
    : QObject(view)
    , view_(view)
    , connection_(x11::connection())
{
}

WindowPixels::~WindowPixels()
{
    forgetWindow();
}

QImage *WindowPixels::frame(bool &whole)
{
    if (!connection_ || xcb_connection_has_error(xcb(connection_)))
        return nullptr;
    QWidget *const native = view_->nativeParentWidget();
    QWindow *const handle = native ? native->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return nullptr;
    const qreal ratio = view_->devicePixelRatioF();
    if (ratio < 1 || ratio != std::floor(ratio))
        return nullptr;
    const auto window = std::uintptr_t(native->internalWinId());
    if (window != window_ || handle != handle_) {
        usable_ = useWindow(window, handle);
        whole = true;
    }
    if (!usable_)
        return nullptr;
    const int scale = int(ratio);
    const QSize size = view_->size() * scale;
    if (image_.size() != size) {
        image_ = QImage(size, QImage::Format_RGB32);
        whole = true;
    }
    at_ = view_->mapTo(native, QPoint(0, 0)) * scale;
    return &image_;
}

void WindowPixels::show(int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, image_.height());
    if (!usable_ || top >= bottom)
        return;
    xcb_connection_t *const connection = xcb(connection_);
    const auto line = uint32_t(image_.bytesPerLine());
    // A request longer than the server takes would close the connection: large frames go
    // in several, whole lines each. The length counts 4-byte units, the header 6 of them
    // (7 with the long length of the big-requests extension).
    const uint64_t room = uint64_t(xcb_get_maximum_request_length(connection)) * 4 - 28;
    const int lines = int(std::max<uint64_t>(1, room / line));
    for (int y = top; y < bottom; y += lines) {
        const int count = std::min(lines, bottom - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window_), context_,
                      uint16_t(image_.width()), uint16_t(count), int16_t(at_.x()),
                      int16_t(at_.y() + y), 0, 24, line * uint32_t(count), image_.constScanLine(y));
    }
    xcb_flush(connection);
}

bool WindowPixels::eventFilter(QObject *watched, QEvent *event)
{
    // What Qt would show of the view from its backing store is older than the screen:
    // the view paints again in the same pass.
    if (watched == handle_ && event->type() == QEvent::Expose)
        view_->update();
    return false;
}

bool WindowPixels::useWindow(std::uintptr_t window, QWindow *handle)
{
    forgetWindow();
    window_ = window;
    handle_ = handle;
    handle_->installEventFilter(this);
    xcb_connection_t *const connection = xcb(connection_);
    const auto id = xcb_window_t(window);
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    xcb_get_geometry_reply_t *const geometry =
        xcb_get_geometry_reply(connection, geometryCookie, nullptr);
    xcb_get_window_attributes_reply_t *const attributes =
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr);
    const bool takes = geometry && attributes &&
                       takesRgb32(xcb_get_setup(connection), geometry->depth, attributes->visual);
    std::free(geometry);
    std::free(attributes);
    if (!takes)
        return false;
    context_ = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, context_, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

void WindowPixels::forgetWindow()
{
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = nullptr;
    // The connection goes with the application.
    if (context_ && QGuiApplication::instance() && !xcb_connection_has_error(xcb(connection_)))
        xcb_free_gc(xcb(connection_), context_);
    context_ = 0;
    window_ = 0;
    usable_ = false;
}

} // namespace platform
