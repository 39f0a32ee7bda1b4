// Saves the breath panel's content on every screen a user sees (idle; inhale and exhale
// in the third cycle of the calm rhythm; a 12 s hold with the cloud full, counting down;
// done after a breath of one 80 s cycle), in English and Chinese, light and dark, and the
// start of an inhale in each skin, light and dark:  panel_shots OUTDIR
// Settings go to a temporary folder, so the user's own are never read or written.
#include "app/look/FlatStyle.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/Appearance.h"
#include "platform/linux/LinuxServices.h"
#include "support/Fakes.h"
#include "support/ShiftedQueue.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication::setStyle(new FlatStyle);
    QApplication app(argc, argv);
    const platform::LinuxServices session;
    const platform::Services real = session.services();
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: panel_shots OUTDIR\n";
        return 2;
    }
    ShiftedQueue clock;
    const BreathServices services{real.preferences, real.desktop, clock, real.sounds,
                                  real.loginItems};
    const QDir out(app.arguments().at(1));

    using Step = BreathModel::Step;
    // Each screen a moment into a real breath of its rhythm, run on a virtual clock.
    struct Screen {
        const char *name;
        BreathRhythm rhythm;
        RhythmTimes custom;
        double at; // seconds into the breath; none for the idle screen
    };
    const Screen screens[] = {
        {"idle", BreathRhythm::calm, {}, -1},
        {"inhale", BreathRhythm::calm, {}, 22.6},
        {"exhale", BreathRhythm::calm, {}, 25.8},
        {"hold", BreathRhythm::custom, {4, 12, 6, 0}, 8.5},
        {"done", BreathRhythm::custom, {20, 20, 20, 20}, 80.3},
    };
    bool ok = true;
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true}) {
            fakes::VirtualQueue virtualClock;
            const BreathServices breathing{real.preferences, real.desktop, virtualClock,
                                           real.sounds, real.loginItems};
            BreathHotKey shortcut(real.hotKeys, virtualClock, real.keyboardLayout);
            BreathModel model(shortcut, breathing);
            model.settings().setLanguageChoice(chinese ? LanguageChoice::zh : LanguageChoice::en);
            BreathView view(model);
            view.setFixedSize(320, 360);
            view.setAutoFillBackground(true);
            platform::setAppearance(&view,
                                    dark ? platform::Appearance::dark : platform::Appearance::light,
                                    real.desktop);
            view.show();
            for (const Screen &screen : screens) {
                model.breath().halt();
                model.settings().setRhythmCustom(screen.custom);
                model.settings().setRhythm(screen.rhythm);
                if (screen.at >= 0) {
                    model.breath().start();
                    virtualClock.runDue();
                    virtualClock.advance(screen.at);
                }
                pumpEvents(80);
                const QString path = out.filePath(
                    QStringLiteral("panel-%1-%2-%3.png")
                        .arg(screen.name, chinese ? "zh" : "en", dark ? "dark" : "light"));
                const bool saved = view.grab().save(path);
                QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << '\n';
                ok &= saved;
            }
        }
    }
    // The palest moment of the word's backdrop: the cloud at its smallest, in each skin.
    for (const bool dark : {false, true}) {
        BreathHotKey shortcut(real.hotKeys, clock, real.keyboardLayout);
        BreathModel model(shortcut, services);
        model.settings().setLanguageChoice(LanguageChoice::en);
        BreathView view(model);
        view.setFixedSize(320, 360);
        view.setAutoFillBackground(true);
        platform::setAppearance(
            &view, dark ? platform::Appearance::dark : platform::Appearance::light, real.desktop);
        view.show();
        for (const BreathSkin skin : BreathSkin::all()) {
            model.settings().setSkin(skin);
            model.breath().setPhaseBegan(clock.now() - 0.25);
            model.breath().setPhaseDuration(4);
            model.breath().setStep(Step::inhale);
            pumpEvents(80);
            const QString path = out.filePath(QStringLiteral("panel-inhale-%1-%2.png")
                                                  .arg(skin.storedForm(), dark ? "dark" : "light"));
            const bool saved = view.grab().save(path);
            QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << '\n';
            ok &= saved;
        }
    }
    return ok ? 0 : 1;
}
