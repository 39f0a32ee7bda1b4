#include "app/tray/TrayIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

// Usage: tray_pictures FOLDER
// Draws the tray item in its four states at every size a tray asks for, on a light and a
// dark panel, each pixel enlarged: tray-sheet-1x.png at device pixel ratio 1,
// tray-sheet-2x.png at 2 (enlarged half as much, so both sheets show the same size).
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tray_pictures FOLDER\n");
        return 2;
    }
    const TrayState states[] = {TrayState::idle, TrayState::inhale, TrayState::exhale,
                                TrayState::done};
    const int sizes[] = {16, 22, 24, 32, 48};
    const QColor panels[] = {QColor(0xf2, 0xf2, 0xf2), QColor(0x30, 0x30, 0x30)};
    constexpr int gap = 8;
    constexpr int column = 48 * 4 + gap;
    for (const int ratio : {1, 2}) {
        const int zoom = 4 / ratio;
        QImage sheet(column * 8, (16 + 22 + 24 + 32 + 48) * 4 + gap * 6, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        int top = gap;
        for (const int size : sizes) {
            for (int p = 0; p < 2; ++p) {
                for (int s = 0; s < 4; ++s) {
                    const QImage icon = trayImage(states[s], size * ratio);
                    QImage tile(icon.size(), QImage::Format_ARGB32_Premultiplied);
                    tile.fill(panels[p]);
                    QPainter(&tile).drawImage(0, 0, icon);
                    painter.drawImage(QPoint((p * 4 + s) * column + gap / 2, top),
                                      tile.scaled(tile.size() * zoom));
                }
            }
            top += size * 4 + gap;
        }
        painter.end();
        const QString name = QStringLiteral("%1/tray-sheet-%2x.png").arg(argv[1]).arg(ratio);
        if (!sheet.save(name))
            return 1;
    }
    return 0;
}
