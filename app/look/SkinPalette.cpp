#include "app/look/SkinPalette.h"

#include "app/look/ThemeColours.h"
#include "platform/Appearance.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

const char *const skinProperty = "nuvel.skin";

// Puts the skin's colours into the window's palette, over whatever it holds now.
void tint(QWidget *window, BreathSkin skin)
{
    const ThemeColours &colours = themeColours(skin, platform::isDark(window));
    QPalette palette = window->palette();
    if (palette.color(QPalette::Highlight) == colours.accent &&
        palette.color(QPalette::HighlightedText) == colours.onAccent)
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, colours.accent);
        palette.setColor(group, QPalette::HighlightedText, colours.onAccent);
    }
    window->setPalette(palette);
}

class SkinKeeper final : public QObject {
public:
    explicit SkinKeeper(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new palette (light or dark) brings the theme's highlight back: tinted again.
        if (event->type() == QEvent::PaletteChange) {
            auto *window = static_cast<QWidget *>(watched);
            tint(window, BreathSkin::Value(window->property(skinProperty).toInt()));
        }
        return false;
    }
};

} // namespace

void followSkin(QWidget *window, BreathSkin skin)
{
    if (!window->property(skinProperty).isValid())
        new SkinKeeper(window);
    window->setProperty(skinProperty, int(BreathSkin::Value(skin)));
    tint(window, skin);
}
