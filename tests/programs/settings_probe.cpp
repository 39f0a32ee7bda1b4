// Starts the model over the settings of $XDG_CONFIG_HOME, makes the changes named on the
// command line through it ("soundOn=true", "skin=moss", "theme=dark", "language=zh",
// "launchAtLogin=true"), and prints what the model holds afterwards, one "name=value" a
// line; the login item's state only when it was changed.
#include "app/core/BreathSkin.h"
#include "app/core/Language.h"
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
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
    BreathHotKey shortcut(services.hotKeys, services.mainQueue, services.keyboardLayout);
    BreathModel model(shortcut, breathServices(services));
    bool loginChanged = false;
    for (const QString &change : app.arguments().mid(1)) {
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        if (name == u"soundOn")
            model.settings().setSoundOn(value == u"true");
        else if (name == u"skin")
            model.settings().setSkin(
                BreathSkin::fromStoredForm(value).value_or(BreathSkin(BreathSkin::teal)));
        else if (name == u"theme")
            model.settings().setTheme(
                ThemeChoice::fromStoredForm(value).value_or(ThemeChoice::system));
        else if (name == u"launchAtLogin") {
            model.login().setLaunchAtLogin(value == u"true");
            loginChanged = true;
        } else if (name == u"language")
            model.settings().setLanguageChoice(
                LanguageChoice::fromStoredForm(value).value_or(LanguageChoice::system));
    }
    QTextStream out(stdout);
    out << "theme=" << model.settings().theme().storedForm() << '\n'
        << "skin=" << model.settings().skin().storedForm() << '\n'
        << "language=" << model.settings().languageChoice().storedForm() << '\n'
        << "soundOn=" << (model.settings().soundOn() ? "true" : "false") << '\n';
    if (loginChanged)
        out << "launchAtLogin=" << (model.login().launchAtLoginOn() ? "true" : "false") << '\n'
            << "loginMessage=" << model.login().launchAtLoginMessage().value_or(QString()) << '\n';
    return 0;
}
