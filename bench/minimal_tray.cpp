// The yardstick for Nuvel's cost at rest and at start: a Qt program that shows one tray
// item with an icon and does nothing else.
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap image(64, 64);
    image.fill(QColor(0x5b, 0x8d, 0xd6));
    QSystemTrayIcon tray{QIcon(image)};
    tray.show();
    return app.exec();
}
