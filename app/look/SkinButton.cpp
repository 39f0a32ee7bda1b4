#include "app/look/SkinButton.h"

#include "app/look/ThemeColours.h"
#include "platform/Appearance.h"
#include "platform/qt/HighContrast.h"

#include <QEvent>
#include <QPushButton>

namespace {

const QString followerName = QStringLiteral("nuvel-prominent-follower");

// Tints a prominent button again when the palette around it changes: a high-contrast
// preference turned on or off gives its label another colour.
class ProminentFollower final : public QObject {
public:
    ProminentFollower(QPushButton *button, BreathSkin skin, bool large)
        : QObject(button)
        , button_(button)
        , skin_(skin)
        , large_(large)
    {
        setObjectName(followerName);
        if (button->parentWidget())
            button->parentWidget()->installEventFilter(this);
    }
    void set(BreathSkin skin, bool large)
    {
        skin_ = skin;
        large_ = large;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            tintProminent(button_, skin_, large_);
        return false;
    }

private:
    QPushButton *button_;
    BreathSkin skin_;
    bool large_;
};

} // namespace

void tintProminent(QPushButton *button, BreathSkin skin, bool large)
{
    if (auto *follower = button->findChild<QObject *>(followerName, Qt::FindDirectChildrenOnly))
        static_cast<ProminentFollower *>(follower)->set(skin, large);
    else
        new ProminentFollower(button, skin, large);
    const ThemeColours &colours = themeColours(skin, platform::isDark(button));
    // High contrast: black or white, whichever stands out more from the fill.
    const QWidget *around = button->parentWidget() ? button->parentWidget() : button;
    const QColor label = platform::isHighContrast(around->palette())
                             ? platform::strongestInkOn(colours.fill)
                             : colours.onFill;
    const QString sheet =
        QStringLiteral("QPushButton { background: %1; color: %4; border: none;"
                       " border-radius: %5px; padding: %6px 22px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { outline: none; }")
            .arg(colours.fill.name(), colours.fillHover.name(), colours.fillPressed.name(),
                 label.name())
            .arg(large ? 8 : 6)
            .arg(large ? 7 : 4);
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

namespace {
QString rgba(const QColor &colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}
} // namespace

void tintSubtle(QPushButton *button, BreathSkin skin, const QColor &text)
{
    const Rgb accent = skin.accent();
    // A transparent border keeps the size when focus draws it in the accent.
    const QString sheet =
        QStringLiteral("QPushButton { background: %1; color: %4; border: 2px solid transparent;"
                       " border-radius: 6px; padding: 2px 12px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { border-color: %5; }")
            .arg(rgba(accent.color(0.14)), rgba(accent.color(0.22)), rgba(accent.color(0.3)),
                 rgba(text), rgba(themeColours(skin, platform::isDark(button)).accent));
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}
