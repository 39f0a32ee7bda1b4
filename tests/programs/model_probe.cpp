// Prints what a freshly started Nuvel reads from its settings, one "name=value" a line,
// so tests can check what survives a restart in a new process.
#include "app/NuvelApp.h"
#include "app/core/Language.h"
#include "app/model/BreathModel.h"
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
    out << "theme=" << model.settings().theme().storedForm() << '\n'
        << "skin=" << model.settings().skin().storedForm() << '\n'
        << "language=" << model.settings().languageChoice().storedForm() << '\n'
        << "soundOn=" << (model.settings().soundOn() ? "true" : "false") << '\n'
        << "hotKeyCode=" << model.shortcut().hotKeyCode() << '\n'
        << "hotKeyModifiers=" << model.shortcut().hotKeyModifiers() << '\n'
        << "rhythm=" << model.settings().rhythm().storedForm() << '\n'
        << "rhythmCustom=" << model.settings().rhythmCustom().storedForm() << '\n'
        << "minutes=" << model.settings().minutes() << '\n'
        << "label=" << nuvel.label() << '\n';
    return 0;
}
