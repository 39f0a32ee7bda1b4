// Saves the breath panel's content on every screen a user sees (idle, inhale, exhale, a
// hold with the cloud full, done), in English and Chinese, light and dark, and the start
// of an inhale in each skin, light and dark:  panel_shots OUTDIR
// Settings go to a temporary folder, so the user's own are never read or written.
#include "app/BreathHotKey.h"
#include "app/BreathModel.h"
#include "app/BreathView.h"
#include "app/core/FlatStyle.h"
#include "platform/Appearance.h"
#include "platform/LinuxServices.h"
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
    struct Screen {
        const char *name;
        Step step;
        double duration;
        double into; // seconds into the phase
    };
    const Screen screens[] = {
        {"idle", Step::idle, 4, 0},       {"inhale", Step::inhale, 4, 2.6},
        {"exhale", Step::exhale, 6, 1.8}, {"hold", Step::holdFull, 7, 2.5},
        {"done", Step::done, 6, 6},
    };
    bool ok = true;
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true}) {
            BreathHotKey shortcut(real.hotKeys, clock, real.keyboardLayout);
            BreathModel model(shortcut, services);
            model.setLanguageChoice(chinese ? LanguageChoice::zh : LanguageChoice::en);
            BreathView view(model);
            view.setFixedSize(320, 360);
            view.setAutoFillBackground(true);
            platform::setAppearance(&view,
                                    dark ? platform::Appearance::dark : platform::Appearance::light,
                                    real.desktop);
            view.show();
            for (const Screen &screen : screens) {
                model.setPhaseBegan(clock.now() - screen.into);
                model.setPhaseDuration(screen.duration);
                model.setStep(screen.step);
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
        model.setLanguageChoice(LanguageChoice::en);
        BreathView view(model);
        view.setFixedSize(320, 360);
        view.setAutoFillBackground(true);
        platform::setAppearance(
            &view, dark ? platform::Appearance::dark : platform::Appearance::light, real.desktop);
        view.show();
        for (const BreathSkin skin : BreathSkin::allCases) {
            model.setSkin(skin);
            model.setPhaseBegan(clock.now() - 0.25);
            model.setPhaseDuration(4);
            model.setStep(Step::inhale);
            pumpEvents(80);
            const QString path = out.filePath(QStringLiteral("panel-inhale-%1-%2.png")
                                                  .arg(skin.rawValue(), dark ? "dark" : "light"));
            const bool saved = view.grab().save(path);
            QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << '\n';
            ok &= saved;
        }
    }
    return ok ? 0 : 1;
}
