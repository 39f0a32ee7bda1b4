#include "platform/x11/X11WindowPixels.h"

#include "platform/x11/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace platform::x11 {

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

// Bytes written to the connection that the server has not read yet; -1 when the socket
// does not say.
int unreadBytes(xcb_connection_t *connection)
{
    int unread = 0;
    return ioctl(xcb_get_file_descriptor(connection), SIOCOUTQ, &unread) == 0 ? unread : -1;
}

} // namespace

X11WindowPixels::X11WindowPixels(QWidget *view)
    : QObject(view)
    , view_(view)
    , connection_(x11::connection())
{
    view_->installEventFilter(this);
    if (!connection_)
        return;
    xcb_connection_t *const connection = xcb(connection_);
    const xcb_query_extension_reply_t *const shm = xcb_get_extension_data(connection, &xcb_shm_id);
    sharedMemory_ = shm && shm->present && unreadBytes(connection) >= 0;
}

X11WindowPixels::~X11WindowPixels()
{
    freeBuffers();
    forgetWindow();
}

X11WindowPixels::Frame X11WindowPixels::begin()
{
    if (!sharedMemory_ || xcb_connection_has_error(xcb(connection_)))
        return Frame::painted;
    QWidget *const native = view_->nativeParentWidget();
    QWindow *const handle = native ? native->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return Frame::painted;
    const qreal ratio = view_->devicePixelRatioF();
    if (ratio < 1 || ratio != std::floor(ratio))
        return Frame::painted;
    const auto window = std::uintptr_t(native->internalWinId());
    if (window != window_ || handle != handle_)
        usable_ = useWindow(window, handle);
    if (!usable_)
        return Frame::painted;
    const int scale = int(ratio);
    const QSize size = view_->size() * scale;
    if (buffers_[0].image.size() != size && !makeBuffers(size))
        return Frame::painted;
    at_ = view_->mapTo(native, QPoint(0, 0)) * scale;

    ++frame_;
    // Nothing waiting on the connection: the server has read every request sent so far.
    if (unreadBytes(xcb(connection_)) == 0)
        for (Buffer &buffer : buffers_)
            if (buffer.shownAt >= 0 && buffer.readAt <= buffer.shownAt)
                buffer.readAt = frame_;
    // The image not used last, else the one that was; either only once the server had
    // read its requests at an earlier frame, so it has long copied it.
    for (const size_t pick : {1 - current_, current_}) {
        const Buffer &buffer = buffers_[pick];
        if (buffer.shownAt < 0 || (buffer.readAt > buffer.shownAt && buffer.readAt < frame_)) {
            current_ = pick;
            return Frame::direct;
        }
    }
    return Frame::skipped;
}

void X11WindowPixels::show(std::span<const QRect> rects)
{
    Buffer &buffer = buffers_[current_];
    if (!usable_ || !buffer.segment)
        return;
    xcb_connection_t *const connection = xcb(connection_);
    const QRect whole = buffer.image.rect();
    for (const QRect &given : rects) {
        const QRect rect = given.intersected(whole);
        if (rect.isEmpty())
            continue;
        xcb_shm_put_image(connection, xcb_window_t(window_), context_, uint16_t(whole.width()),
                          uint16_t(whole.height()), uint16_t(rect.x()), uint16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()),
                          int16_t(at_.x() + rect.x()), int16_t(at_.y() + rect.y()), 24,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer.segment, 0);
    }
    xcb_flush(connection);
    buffer.shownAt = frame_;
}

bool X11WindowPixels::eventFilter(QObject *watched, QEvent *event)
{
    // What Qt would show of the view from its backing store is older than the screen:
    // the view paints again in the same pass.
    if (watched == handle_ && event->type() == QEvent::Expose)
        view_->update();
    if (watched == view_ && event->type() == QEvent::Hide)
        freeBuffers();
    return false;
}

bool X11WindowPixels::useWindow(std::uintptr_t window, QWindow *handle)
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

void X11WindowPixels::forgetWindow()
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

bool X11WindowPixels::makeBuffers(QSize size)
{
    freeBuffers();
    xcb_connection_t *const connection = xcb(connection_);
    const auto bytes = size_t(size.width()) * size_t(size.height()) * 4;
    for (Buffer &buffer : buffers_) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            break;
        void *const memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            break;
        }
        buffer.memory = static_cast<std::uint8_t *>(memory);
        buffer.segment = xcb_generate_id(connection);
        // The server only reads it.
        xcb_generic_error_t *const error = xcb_request_check(
            connection, xcb_shm_attach_checked(connection, buffer.segment, uint32_t(id), 1));
        // Attached (or refused), the segment goes once both sides have let it go.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(buffer.memory);
            buffer.memory = nullptr;
            buffer.segment = 0;
            break;
        }
        buffer.image = QImage(buffer.memory, size.width(), size.height(), size.width() * 4,
                              QImage::Format_RGB32);
    }
    if (!buffers_.back().segment) {
        // A server on another machine, or no shared memory to be had: Qt draws.
        freeBuffers();
        sharedMemory_ = false;
        return false;
    }
    return true;
}

void X11WindowPixels::freeBuffers()
{
    const bool connected =
        connection_ && QGuiApplication::instance() && !xcb_connection_has_error(xcb(connection_));
    for (Buffer &buffer : buffers_) {
        buffer.image = QImage();
        if (buffer.segment && connected)
            xcb_shm_detach(xcb(connection_), buffer.segment);
        if (buffer.memory)
            shmdt(buffer.memory);
        buffer = Buffer();
    }
    if (connected)
        xcb_flush(xcb(connection_));
}

WindowPixels *makeWindowPixels(QWidget *view)
{
    return new X11WindowPixels(view);
}

} // namespace platform::x11
