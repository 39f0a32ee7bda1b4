// Prints what Nuvel gets from the desktop, at start and after each change, one line each,
// until its input closes: the application font's family ("font=Noto Sans") and whether
// the desktop prefers dark ("dark=true"). For tests in a real desktop session, where the
// platform theme and the portal both have a say.
#include "platform/Desktop.h"
#include "platform/dbus/SingleInstance.h"
#include "platform/linux/LinuxServices.h"
#include "platform/qt/WindowSystem.h"
#include "programs/ServeUntilInputCloses.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <cstdio>

namespace {

class FontChanges : public QObject {
public:
    using QObject::QObject;
    static void print()
    {
        std::printf("font=%s\n", qPrintable(QApplication::font().family()));
        std::fflush(stdout);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
            print();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // As Nuvel starts: the same window system and style.
    platform::registerBusTypes();
    platform::chooseWindowSystem();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    FontChanges changes;
    app.installEventFilter(&changes);
    FontChanges::print();
    const platform::LinuxServices services;
    platform::Desktop &desktop = services.services().desktop;
    const auto printDark = [&desktop] {
        std::printf("dark=%s\n", desktop.prefersDark() ? "true" : "false");
        std::fflush(stdout);
    };
    QObject::connect(&desktop, &platform::Desktop::appearanceChanged, &app, printDark);
    printDark();
    return serveUntilInputCloses(app);
}
