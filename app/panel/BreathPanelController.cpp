#include "app/panel/BreathPanelController.h"

#include "app/core/BreathTask.h"
#include "app/core/Language.h"
#include "app/panel/BreathView.h"
#include "platform/Appearance.h"
#include "platform/KeyMonitors.h"
#include "platform/WindowFunctions.h"
#include "platform/WindowStanding.h"
#include "platform/WorkArea.h"
#include "platform/Workspaces.h"
#include "platform/qt/KeyCodes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <functional>

// The panel window: closing it (its title bar's close button) ends the breath.
class BreathPanelWindow final : public QWidget {
public:
    explicit BreathPanelWindow(std::function<void()> onClose)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
        , onClose_(std::move(onClose))
    {
    }

    // Takes the panel off the screen without ending the breath. A close rather than a
    // hide: when a child was under the pointer, hiding makes Qt ask the X server where
    // the pointer is (a round trip of milliseconds) to send leave events, which a close
    // skips. The server sends the real ones once the window is unmapped.
    void withdraw()
    {
        withdrawing_ = true;
        close();
        withdrawing_ = false;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        if (!withdrawing_)
            onClose_();
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Once mapped, the window manager takes the workspace request as a message.
        QTimer::singleShot(0, this, [this] { platform::showOnAllWorkspaces(this); });
    }

private:
    std::function<void()> onClose_;
    bool withdrawing_ = false;
};

namespace {

QScreen *screenUnderPointer()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

BreathPanelController::BreathPanelController(BreathModel &model, platform::KeyMonitors &keys,
                                             QObject *parent,
                                             platform::WindowPixelsMaker directPixels)
    : QObject(parent)
    , model_(model)
    , keys_(keys)
    , directPixels_(directPixels)
{
}

BreathPanelController::~BreathPanelController()
{
    delete panel_;
}

QWidget *BreathPanelController::panel() const
{
    return panel_;
}

BreathPanelWindow *BreathPanelController::ensurePanel()
{
    if (panel_)
        return panel_;
    auto *window = new BreathPanelWindow([this] { model_.breath().halt(); });
    window->setWindowTitle(model_.s(Language::productTitleZh, Language::productTitleEn));
    platform::setAppearance(window, model_.settings().theme().appearance(), model_.desktop());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BreathView(model_, window, directPixels_));
    window->setFixedSize(width, height);
    window->winId();
    standing_ = new platform::WindowStanding(window, platform::WindowStanding::Kind::panel);
    standing_->reassert();
    panel_ = window;
    return panel_;
}

void BreathPanelController::present()
{
    BreathPanelWindow *panel = ensurePanel();
    panel->setWindowTitle(model_.s(Language::productTitleZh, Language::productTitleEn));
    panel->setFixedSize(width, height);
    if (!panel->isVisible()) {
        // The contents' place, not the frame's: move() places the frame only once the
        // window manager has told its size, which it has not before the first showing, so
        // the first breath and later ones would land apart by the title bar's height.
        const QRect area = platform::workArea(screenUnderPointer());
        panel->setGeometry(
            QRect(area.center() - QPoint(panel->width() / 2, panel->height() / 2), panel->size()));
    }
    // A panel the window manager minimised counts as visible: it comes back where it was.
    // Mapped again, it may be placed anew by a window manager that sees a new window, so
    // its place is asked for again.
    if (panel->isMinimized()) {
        const QPoint where = panel->pos();
        panel->showNormal();
        panel->move(where);
    }
    // Asked for again each time: the panel withdrawn between breaths has lost them, and a
    // window manager that took over may not have kept them.
    if (!panel->isVisible())
        standing_->reassert();
    panel->show();
    standing_->reassert();
    platform::bringForward(panel);
}

void BreathPanelController::hide()
{
    if (panel_)
        panel_->withdraw();
}

void BreathPanelController::installEscape()
{
    keys_.add([this](const platform::KeyPress &press) {
        // An open pop-up (the tray item's menu, a list) keeps the active window as it was,
        // and has its own Esc: it is the innermost thing open.
        if (press.keyCode != platform::keycodes::escape || !panel_ ||
            QApplication::activeWindow() != panel_ || QApplication::activePopupWidget())
            return false;
        model_.breath().halt();
        panel_->withdraw();
        return true;
    });
}
