// A settings file as a crash, a hand edit or another program could leave it: read through
// the real store and the model, every key in every type. Whatever is in the file, Nuvel
// starts with values it can use, a shortcut its rules allow, and writing one setting
// keeps what the file says of the others.
#include "app/core/BreathSkin.h"
#include "app/core/Language.h"
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/qt/IniPreferenceStore.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

const QString keys[] = {
    QStringLiteral("nuvel.soundOn"),    QStringLiteral("nuvel.language"),
    QStringLiteral("nuvel.theme"),      QStringLiteral("nuvel.skin"),
    QStringLiteral("nuvel.hotKeyCode"), QStringLiteral("nuvel.hotKeyModifiers"),
};

// Every key read in every type, as a later launch would see it.
struct Reading {
    bool contains[6];
    bool boolean[6];
    std::optional<qint64> integer[6];
    std::optional<QString> text[6];

    explicit Reading(const platform::PreferenceStore &store)
    {
        for (int i = 0; i < 6; ++i) {
            contains[i] = store.contains(keys[i]);
            boolean[i] = store.boolValue(keys[i]);
            integer[i] = store.intValue(keys[i]);
            text[i] = store.textValue(keys[i]);
            // Absent reads as every type's empty value.
            if (!contains[i])
                check(!boolean[i] && !integer[i] && !text[i], "an absent key reads empty");
        }
    }
    bool sameExcept(const Reading &other, int skipped) const
    {
        for (int i = 0; i < 6; ++i) {
            if (i != skipped &&
                (contains[i] != other.contains[i] || boolean[i] != other.boolean[i] ||
                 integer[i] != other.integer[i] || text[i] != other.text[i]))
                return false;
        }
        return true;
    }
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The services a model takes besides its settings, fakes that touch nothing.
struct Fakes {
    fakes::Desktop desktop;
    fakes::VirtualQueue queue;
    fakes::SoundRecorder sounds;
    fakes::LoginItems loginItems;
    fakes::KeyboardLayout layout;
    fakes::HotKeys hotKeys{queue};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "settings_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static Fakes services;

    // In memory where there is a tmpfs for it: every save is synced to its disk.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/settings_fuzz-XXXXXX")
                                 : QString());
    const QString path = dir.filePath(QStringLiteral("nuvel.conf"));
    QFile::remove(path);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly), "the scratch file opens");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const Reading before(platform::IniPreferenceStore{path});
    {
        platform::IniPreferenceStore store(path);
        BreathHotKey shortcut(services.hotKeys, services.queue, services.layout);
        const BreathModel model(shortcut, {store, services.desktop, services.queue, services.sounds,
                                           services.loginItems});
        // The shortcut is the stored pair when the rules allow it, else the default.
        const bool storedAllowed =
            before.contains[4] && before.integer[4] && *before.integer[4] >= 0 &&
            *before.integer[4] <= 0xffff &&
            (!before.contains[5] || (before.integer[5] && *before.integer[5] >= 0 &&
                                     *before.integer[5] <= 0xffffffffLL)) &&
            !shortcut.rejection(quint16(*before.integer[4]),
                                quint32(before.contains[5] ? *before.integer[5] : 0));
        if (storedAllowed)
            check(model.shortcut().hotKeyCode() == *before.integer[4] &&
                      model.shortcut().hotKeyModifiers() ==
                          (before.contains[5] ? *before.integer[5] : 0),
                  "an allowed stored shortcut is used");
        else
            check(model.shortcut().hotKeyCode() == BreathHotKey::defaultKeyCode &&
                      model.shortcut().hotKeyModifiers() == BreathHotKey::defaultModifiers,
                  "a refused stored shortcut leaves Command-Y");
        check(
            !shortcut.rejection(model.shortcut().hotKeyCode(), model.shortcut().hotKeyModifiers()),
            "the shortcut in use is one the rules allow");
        check(model.settings().soundOn() == before.boolean[0], "sound is the stored Boolean");
        const auto language =
            before.text[1] ? LanguageChoice::fromStoredForm(*before.text[1]) : std::nullopt;
        check(model.settings().languageChoice() == language.value_or(LanguageChoice::system),
              "the language is the stored one or the system's");
        const auto theme =
            before.text[2] ? ThemeChoice::fromStoredForm(*before.text[2]) : std::nullopt;
        check(model.settings().theme() == theme.value_or(ThemeChoice::system),
              "the theme is the stored one or the system's");
        const auto skin =
            before.text[3] ? BreathSkin::fromStoredForm(*before.text[3]) : std::nullopt;
        check(model.settings().skin() == skin.value_or(BreathSkin::teal),
              "the skin is the stored one or teal");
    }

    // Writing one setting keeps what the file says of the others, and reads back. The
    // store refuses to rewrite a file it could not parse whole (that would drop the lines
    // it did not understand): then it says so, and the file is as it was.
    const QByteArray fileBefore = contents(path);
    const bool written = platform::IniPreferenceStore(path).setBool(keys[0], !before.boolean[0]);
    const Reading after(platform::IniPreferenceStore{path});
    if (written) {
        check(after.sameExcept(before, 0), "writing one key keeps the others");
        check(after.contains[0] && after.boolean[0] == !before.boolean[0],
              "a written Boolean reads back");
    } else {
        check(contents(path) == fileBefore, "a refused write leaves the file as it was");
    }
    return 0;
}
