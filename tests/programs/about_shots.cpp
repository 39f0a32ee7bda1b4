// Shows the About page on its own, before the settings window hosts it.
//   about_shots OUTDIR            saves the About page in both languages, light and dark,
//                                 the same after a check that found a newer version and
//                                 after one that found none, and three frames of the
//                                 rising prose a second apart
//   about_shots --show [zh|en] [light|dark]   opens the page in a window to look at
// Settings go to a temporary folder, so the user's own are never read or written.
#include "app/about/AboutPage.h"
#include "app/look/FlatStyle.h"
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "platform/linux/LinuxServices.h"
#include "support/ShiftedQueue.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window that hosts the page as the settings window's About tab would (440 × 640).
std::unique_ptr<QWidget> pageWindow(BreathModel &model, UpdateCenter &updates, bool chinese,
                                    bool dark)
{
    model.settings().setLanguageChoice(chinese ? LanguageChoice::zh : LanguageChoice::en);
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Nuvel About"));
    window->setAutoFillBackground(true);
    platform::setAppearance(window.get(),
                            dark ? platform::Appearance::dark : platform::Appearance::light,
                            model.desktop());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AboutPage(model, updates, window.get()));
    window->resize(440, 640);
    return window;
}

bool save(QWidget &window, const QString &path)
{
    pumpEvents(50);
    const bool saved = window.grab().save(path);
    QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << '\n';
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication::setStyle(new FlatStyle);
    QApplication app(argc, argv);
    const platform::LinuxServices session;
    const platform::Services real = session.services();
    ShiftedQueue clock;
    const BreathServices services{real.preferences, real.desktop, clock, real.sounds,
                                  real.loginItems};
    BreathHotKey shortcut(real.hotKeys, clock, real.keyboardLayout);
    BreathModel model(shortcut, services);
    // Its checks ask nobody.
    UpdateCenter updates(UpdateLookup::Endpoint{}, real.https, real.browser, real.desktop);

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: about_shots OUTDIR | --show [zh|en] [light|dark]\n";
        return 2;
    }
    if (args.front() == QLatin1String("--show")) {
        const auto window = pageWindow(model, updates, args.contains(QLatin1String("zh")),
                                       args.contains(QLatin1String("dark")));
        window->show();
        return app.exec();
    }

    const QDir out(args.front());
    bool ok = true;
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true}) {
            const auto window = pageWindow(model, updates, chinese, dark);
            window->show();
            // Let the prose rise until the window is full of it.
            clock.skip(6);
            ok &= save(*window,
                       out.filePath(QStringLiteral("about-%1-%2.png")
                                        .arg(chinese ? "zh" : "en", dark ? "dark" : "light")));
        }
    }

    // The update block with each status line it can show after a check.
    const struct {
        const char *name;
        UpdateState state;
    } outcomes[] = {
        {"available", UpdateState::available(QStringLiteral("9.9"), QUrl())},
        {"latest", UpdateState::current()},
    };
    for (const auto &outcome : outcomes) {
        updates.setState(outcome.state);
        for (const bool chinese : {false, true}) {
            for (const bool dark : {false, true}) {
                const auto window = pageWindow(model, updates, chinese, dark);
                window->show();
                clock.skip(6);
                ok &= save(*window,
                           out.filePath(QStringLiteral("about-%1-%2-%3.png")
                                            .arg(QLatin1String(outcome.name), chinese ? "zh" : "en",
                                                 dark ? "dark" : "light")));
            }
        }
    }
    updates.setState(UpdateState::idle());

    const auto window = pageWindow(model, updates, false, false);
    window->show();
    clock.skip(7);
    for (int frame = 1; frame <= 3; ++frame) {
        ok &= save(*window, out.filePath(QStringLiteral("about-rising-%1.png").arg(frame)));
        clock.skip(1);
    }
    return ok ? 0 : 1;
}
