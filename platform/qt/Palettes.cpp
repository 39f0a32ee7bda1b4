#include "platform/Appearance.h"

#include <QStyle>
#include <QStyleFactory>
#include <memory>

// The two palettes, apart from what applies them to windows: the views' colours are worked
// out from them without a window.
namespace platform {

QPalette lightPalette()
{
    static const QPalette palette = [] {
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion ? fusion->standardPalette() : QPalette(QColor(0xef, 0xef, 0xef));
    }();
    return palette;
}

QPalette darkPalette()
{
    static const QPalette palette = [] {
        QPalette p;
        const QColor window(0x2a, 0x2a, 0x2c);
        const QColor text(0xec, 0xec, 0xee);
        const QColor dimText(0x8e, 0x8e, 0x93);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        // Fields, check boxes, lists and grouped rows sit a step above the window, as they do in
        // the light palette: Fusion outlines them with a shade darker than the window, which
        // a base darker still would swallow.
        p.setColor(QPalette::Base, QColor(0x45, 0x45, 0x48));
        p.setColor(QPalette::AlternateBase, QColor(0x3e, 0x3e, 0x41));
        p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, dimText);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4d));
        p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x43));
        p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
        p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
        p.setColor(QPalette::Shadow, Qt::black);
        p.setColor(QPalette::Highlight, QColor(0x2f, 0x7d, 0xd1));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xf0));
        p.setColor(QPalette::Disabled, QPalette::WindowText, dimText);
        p.setColor(QPalette::Disabled, QPalette::Text, dimText);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, dimText);
        return p;
    }();
    return palette;
}

} // namespace platform
