// The program's own wiring on the desktop's real services, with one exception: its clock is
// virtual, so a test walks a whole breath in moments. Commands, one a line on stdin:
//   breathe          what the shortcut does
//   end              what the End button does
//   advance SECONDS  moves the clock on, running what falls due
// Each is answered with the breath's step ("step=inhale") once the program has followed it.
// Prints "ready" first; ends when stdin closes.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "platform/linux/LinuxServices.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const platform::LinuxServices session;
    const platform::Services real = session.services();
    fakes::VirtualQueue clock;
    const platform::Services services{real.preferences,  real.desktop,        clock,
                                      real.sounds,       real.keyboardLayout, real.loginItems,
                                      real.keyMonitors,  real.hotKeys,        real.https,
                                      real.browser,      real.notifications,  real.session,
                                      real.idleInhibitor};
    NuvelApp nuvel(services, UpdateLookup::Endpoint{});

    std::string pending;
    const auto run = [&](const std::string &command) {
        if (command == "breathe")
            nuvel.breathe();
        else if (command == "end")
            pressStartEnd(nuvel.model().breath());
        else if (command.rfind("advance ", 0) == 0)
            clock.advance(std::stod(command.substr(8)));
        // What is due now, then the turn of the loop on which the program follows the model.
        clock.runDue();
        QApplication::processEvents();
        std::printf("step=%s\n", toString(nuvel.model().breath().step()));
        std::fflush(stdout);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            run(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
