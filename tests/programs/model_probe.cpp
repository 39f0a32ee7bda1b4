// Prints what a freshly started Nuvel reads from its settings, one "name=value" a line,
// so tests can check what survives a restart in a new process.
#include "app/NuvelApp.h"
#include "app/core/BreathModel.h"
#include "app/core/Language.h"
#include "platform/linux/LinuxServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication::setDesktopSettingsAware(false);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const platform::LinuxServices session;
    const platform::Services services = session.services();
    NuvelApp nuvel(services, UpdateLookup::Endpoint{});
    const BreathModel &model = nuvel.model();
    QTextStream out(stdout);
    out << "theme=" << model.theme().storedForm() << '\n'
        << "skin=" << model.skin().rawValue() << '\n'
        << "language=" << model.languageChoice().storedForm() << '\n'
        << "soundOn=" << (model.soundOn() ? "true" : "false") << '\n'
        << "hotKeyCode=" << model.hotKeyCode() << '\n'
        << "hotKeyModifiers=" << model.hotKeyModifiers() << '\n'
        << "rhythm=" << model.rhythm().storedForm() << '\n'
        << "rhythmCustom=" << model.rhythmCustom().storedForm() << '\n'
        << "minutes=" << model.minutes() << '\n'
        << "label=" << nuvel.label() << '\n';
    return 0;
}
