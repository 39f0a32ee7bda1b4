#include "platform/Appearance.h"

#include "platform/Desktop.h"
#include "platform/WindowFunctions.h"
#include "platform/qt/HighContrast.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace platform {

namespace {

const char *const appearanceProperty = "nuvel.appearance";

QPalette themePalette(Appearance appearance, const Desktop &desktop)
{
    switch (appearance) {
    case Appearance::light:
        return lightPalette();
    case Appearance::dark:
        return darkPalette();
    case Appearance::none:
        break;
    }
    // An empty palette makes the window inherit the application's again.
    return desktop.prefersDark() ? darkPalette() : QPalette();
}

// The theme's palette, with the desktop's high-contrast preference over it.
QPalette paletteFor(Appearance appearance, const Desktop &desktop)
{
    QPalette palette = themePalette(appearance, desktop);
    if (!desktop.prefersHighContrast())
        return palette;
    if (palette.resolveMask() == 0)
        palette = QApplication::palette();
    return highContrast(palette);
}

// Pop-ups (a combo box's list, a context menu, a tooltip) are windows of their own, and
// Qt hands no window's palette on to another window: each would show in the application's
// palette, light in a dark window. So each takes its parent window's palette as it appears.
class PopupPalettes final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QWidget *parent = widget->parentWidget();
        if (!widget->isWindow() || !parent || widget->property(appearanceProperty).isValid())
            return false;
        // Set on every widget inside too: a combo box's list draws its items with the
        // application's menu palette under any role its own palette does not set itself.
        const QPalette palette = parent->window()->palette();
        widget->setPalette(palette);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->setPalette(palette);
        return false;
    }
};

// A window's title bar, drawn by the window manager, takes the window's theme whenever
// the window appears or its palette changes.
class TitleBarThemes final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::PaletteChange) &&
            watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            auto *window = static_cast<QWidget *>(watched);
            setTitleBarTheme(window, isDark(window));
        }
        return false;
    }
};

const char *const followsProperty = "nuvel.followsDesktop";

// Pop-ups and title bars follow their windows, once for the application.
void followWindowPalettes()
{
    if (qApp->property(followsProperty).toBool())
        return;
    qApp->setProperty(followsProperty, true);
    qApp->installEventFilter(new PopupPalettes(qApp));
    qApp->installEventFilter(new TitleBarThemes(qApp));
}

// A window that follows the desktop changes with it, for as long as both are there.
void followDesktopChanges(QWidget *window, const Desktop &desktop)
{
    if (window->property(followsProperty).toBool())
        return;
    window->setProperty(followsProperty, true);
    QObject::connect(&desktop, &Desktop::appearanceChanged, window, [window, &desktop] {
        if (appearanceOf(window) == Appearance::none)
            window->setPalette(paletteFor(Appearance::none, desktop));
    });
    // High contrast lies over every appearance, a chosen one too.
    QObject::connect(&desktop, &Desktop::accessibilityChanged, window, [window, &desktop] {
        window->setPalette(paletteFor(appearanceOf(window), desktop));
    });
}

} // namespace

QList<QWidget *> applicationWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && !widget->inherits("QMenu") && !widget->inherits("QTipLabel"))
            windows.append(widget);
    }
    return windows;
}

void setAppearance(QWidget *window, Appearance appearance, const Desktop &desktop)
{
    followWindowPalettes();
    followDesktopChanges(window, desktop);
    window->setProperty(appearanceProperty, int(appearance));
    window->setPalette(paletteFor(appearance, desktop));
}

Appearance appearanceOf(const QWidget *window)
{
    const QVariant value = window->property(appearanceProperty);
    return value.isValid() ? Appearance(value.toInt()) : Appearance::none;
}

bool isDark(const QWidget *window)
{
    return window->palette().color(QPalette::Window).lightness() < 128;
}

} // namespace platform
