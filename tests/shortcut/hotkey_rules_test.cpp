#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/PreferenceStore.h"
#include "platform/qt/KeyCodes.h"
#include "support/HotKeyTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <variant>

namespace {

constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 shift = BreathHotKey::shift;
constexpr quint32 opt = BreathHotKey::option;
constexpr quint32 ctrl = BreathHotKey::control;

// What a US layout gives for some keys outside the fixed table, plus a few oddities.
void fillLayout(fakes::KeyboardLayout &layout)
{
    layout.keys = {
        {53, QStringLiteral("\x1b")},    // Escape: a control character
        {83, QStringLiteral("1")},       // keypad 1
        {10, QStringLiteral("é")},       // ISO section key on some layout
        {82, QStringLiteral("e\u0301")}, // a letter and its combining accent
        {65, QStringLiteral("ab")},      // more than one character
        {67, QStringLiteral("\u200b")},  // a format character
        {69, QStringLiteral("abcde")},   // more than four code units
        {71, QStringLiteral(" ")},       // a space from the layout
        {16, QStringLiteral("z")},       // the table wins over the layout
    };
}

} // namespace

class HotKeyRulesTest : public HotKeyTest {
protected:
    void SetUp() override
    {
        HotKeyTest::SetUp();
        fillLayout(layout_);
    }
};

TEST_F(HotKeyRulesTest, Label)
{
    const struct {
        quint16 keyCode;
        quint32 modifiers;
        const char *label;
    } cases[] = {
        {16, ctrl | opt | shift | cmd, "Ctrl+Alt+Shift+Super+Y"}, // always in this order
        {16, cmd, "Super+Y"},
        {11, ctrl | opt, "Ctrl+Alt+B"},
        {49, cmd, "Super+Space"},
        {49, ctrl | cmd, "Ctrl+Super+Space"},
        {71, cmd, "Super+Space"},
        {53, cmd, "Super"}, // no glyph: the modifiers alone
        {53, ctrl | cmd, "Ctrl+Super"},
        {105, opt, "Alt"},    // the layout types nothing
        {83, cmd, "Super+1"}, // keypad 1 as the layout types it, like the top-row 1
        {18, cmd, "Super+1"},
        {10, cmd, "Super+É"},
        {82, cmd, "Super+É"},
        {65, cmd, "Super+ab"},
        {67, cmd, "Super"},
        {69, cmd, "Super"},
        {122, opt, "Alt+F1"},
        {111, shift | ctrl, "Ctrl+Shift+F12"},
        {43, ctrl, "Ctrl+,"},
        {24, opt | shift, "Alt+Shift+="},
        {39, cmd, "Super+'"},
        {42, cmd, "Super+\\"},
        {50, cmd, "Super+`"},
        {126, cmd, "Super+↑"},
        {36, ctrl, "Ctrl+Enter"},
        {48, opt, "Alt+Tab"},
        {51, cmd, "Super+Backspace"},
        {117, cmd, "Super+Delete"},
        {12, 0, "Q"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shortcut_.label(c.keyCode, c.modifiers, false), QString::fromUtf8(c.label))
            << c.keyCode << " " << c.modifiers;
    }
}

TEST_F(HotKeyRulesTest, SpaceIsNamedInTheLanguage)
{
    desktop_.languages = {QStringLiteral("zh-Hans-CN")};
    const BreathModel model(shortcut_, modelServices());
    const bool chinese = model.chinese();
    EXPECT_EQ(shortcut_.label(49, ctrl | cmd, chinese), QStringLiteral("Ctrl+Super+空格"));
    EXPECT_EQ(shortcut_.label(71, cmd, chinese), QStringLiteral("Super+空格"));
    EXPECT_EQ(shortcut_.label(16, cmd, chinese), QStringLiteral("Super+Y"))
        << "modifier names stay";
    EXPECT_EQ(shortcut_.label(49, cmd, false), QStringLiteral("Super+Space"));
}

TEST_F(HotKeyRulesTest, TheFixedTableHasItsSixtyEightKeys)
{
    int known = 0;
    for (int code = 0; code <= 0xff; ++code) {
        if (code == 16)
            continue; // the layout fake gives it a competing glyph
        layout_.keys.erase(quint16(code));
    }
    for (int code = 0; code <= 0xffff; ++code)
        known += shortcut_.glyph(quint16(code), false).has_value();
    EXPECT_EQ(known, 68);
}

TEST_F(HotKeyRulesTest, Rejection)
{
    using R = HotKeyRejection;
    const struct {
        quint16 keyCode;
        quint32 modifiers;
        std::optional<HotKeyRejection> rejection;
    } cases[] = {
        {43, cmd, R::settings},
        {43, cmd | shift, std::nullopt},
        {43, 0, R::modifier},
        {37, cmd, R::tessel},
        {37, cmd | shift, std::nullopt},
        {37, cmd | ctrl, std::nullopt},
        {0, shift, R::modifier},
        {0, 0, R::modifier},
        {16, shift | 0x00ff, R::modifier}, // bits outside the four do not count
        {53, cmd, R::unusable},
        {53, 0, R::modifier}, // the modifier rule comes first
        {105, ctrl, R::unusable},
        {83, cmd, std::nullopt},
        {16, opt, std::nullopt},
        {16, ctrl, std::nullopt},
        {49, ctrl | cmd, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shortcut_.rejection(c.keyCode, c.modifiers), c.rejection)
            << c.keyCode << " " << c.modifiers;
    }
}

TEST(HotKeyRules, RefusalSentencesNameKeysTheLinuxWay)
{
    using R = HotKeyRejection;
    const struct {
        HotKeyRejection rejection;
        const char *zh;
        const char *en;
    } cases[] = {
        {R::tessel, "Super+L 是幕歇的。", "Super+L belongs to Tessel."},
        {R::settings, "Super+, 是设置的。", "Super+, opens Settings."},
        {R::modifier, "需要带上 Super、Alt 或 Ctrl。", "Include Super, Alt or Ctrl."},
        {R::unusable, "这个键不能用作快捷键。", "This key can’t be a shortcut."},
        {R::taken, "这个快捷键被占用了。", "That shortcut is already used."},
    };
    for (const auto &c : cases) {
        const HotKeySentence words = sentence(c.rejection);
        EXPECT_EQ(words.zh, QString::fromUtf8(c.zh));
        EXPECT_EQ(words.en, QString::fromUtf8(c.en));
    }
}

TEST(HotKeyRules, KeyFlagsToModifierBits)
{
    const struct {
        quint64 flags;
        quint32 bits;
    } cases[] = {
        {0, 0},
        {0x40000, ctrl},
        {0x80000, opt},
        {0x20000, shift},
        {0x100000, cmd},
        {0x40000 | 0x80000 | 0x20000 | 0x100000, ctrl | opt | shift | cmd},
        {0x10000 | 0x100000, cmd},       // caps lock dropped
        {0x800000 | 0x200000 | 0xff, 0}, // function, numeric pad and device bits dropped
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::keyFlags::toModifiers(c.flags), c.bits) << std::hex << c.flags;

    // Qt's modifiers as the recorder reads them: Super is command, Alt is option.
    EXPECT_EQ(platform::keyFlags::toModifiers(platform::keyFlags::fromQt(
                  Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier)),
              cmd | shift);
    EXPECT_EQ(platform::keyFlags::toModifiers(
                  platform::keyFlags::fromQt(Qt::AltModifier | Qt::ControlModifier)),
              opt | ctrl);
}

TEST(HotKeyRules, IsModifierKey)
{
    for (int code = 0; code <= 130; ++code)
        EXPECT_EQ(BreathHotKey::isModifierKey(quint16(code)), code >= 54 && code <= 63) << code;
}

TEST_F(HotKeyRulesTest, StoredShortcutLoading)
{
    using Stored = std::variant<std::monostate, qint64, const char *>; // absent, number, text
    const struct {
        Stored code;
        Stored modifiers;
        quint16 keyCode;
        quint32 modifiersLoaded;
    } cases[] = {
        {{}, {}, 16, cmd},
        {37, 256, 16, cmd}, // Command-L
        {37, 768, 37, cmd | shift},
        {43, 256, 16, cmd}, // Command-comma
        {40, {}, 16, cmd},  // modifiers absent read as 0
        {40, 512, 16, cmd}, // shift alone
        {53, 256, 16, cmd}, // Escape: no glyph
        {{}, 2048, 16, cmd},
        {122, 4096, 122, ctrl},
        {83, 2304, 83, opt | cmd},
        {65536, 256, 16, cmd}, // would be 0 in 16 bits
        {65552, 256, 16, cmd}, // would be 16 in 16 bits
        {-1, 256, 16, cmd},
        {40, 4294967552, 16, cmd}, // would be 256 in 32 bits
        {40, -3840, 16, cmd},
        {40, 4294967295, 40, 0xffffffff},
        {"forty", 256, 16, cmd},
        {40, "cmd", 16, cmd},
        {"40.5", 256, 16, cmd},
        {"40", "768", 40, cmd | shift}, // numbers as text, as a hand-edited file has them
    };
    auto &store = preferences();
    const auto put = [&store](const QString &key, const Stored &value) {
        store.remove(key);
        if (const auto *number = std::get_if<qint64>(&value))
            store.setInt(key, *number);
        else if (const auto *text = std::get_if<const char *>(&value))
            store.setText(key, QString::fromLatin1(*text));
    };
    for (const auto &c : cases) {
        put(QStringLiteral("nuvel.hotKeyCode"), c.code);
        put(QStringLiteral("nuvel.hotKeyModifiers"), c.modifiers);
        const QString stored = settingsFileText();
        const BreathModel model(shortcut_, modelServices());
        EXPECT_EQ(model.shortcut().hotKeyCode(), c.keyCode) << stored.toStdString();
        EXPECT_EQ(model.shortcut().hotKeyModifiers(), c.modifiersLoaded) << stored.toStdString();
        EXPECT_EQ(settingsFileText(), stored) << "the store is left as it was";
    }
}

TEST_F(HotKeyRulesTest, RefusalsChangeOnlyTheRejection)
{
    using R = HotKeyRejection;
    BreathModel model(shortcut_, modelServices());
    ASSERT_TRUE(shortcut_.use(16, cmd, false));
    const auto registered = hotKeys_.registered;
    const size_t attempts = hotKeys_.attempts.size();
    const struct {
        quint16 keyCode;
        quint32 modifiers;
        HotKeyRejection rejection;
    } cases[] = {
        {43, cmd, R::settings}, {37, cmd, R::tessel},   {0, shift, R::modifier},
        {0, 0, R::modifier},    {53, cmd, R::unusable}, {105, ctrl, R::unusable},
    };
    for (const auto &c : cases) {
        QSignalSpy changes(&model, &BreathModel::willChange);
        EXPECT_FALSE(model.shortcut().setShortcut(c.keyCode, c.modifiers));
        EXPECT_EQ(model.shortcut().hotKeyRejection(), c.rejection);
        EXPECT_EQ(changes.count(), 1) << "only hotKeyRejection is assigned";
        EXPECT_EQ(model.shortcut().hotKeyCode(), 16);
        EXPECT_EQ(model.shortcut().hotKeyModifiers(), cmd);
        EXPECT_EQ(hotKeys_.attempts.size(), attempts) << "nothing is tried with the desktop";
        EXPECT_EQ(hotKeys_.registered.size(), 1u);
        EXPECT_EQ(hotKeys_.registered.begin()->first, registered.begin()->first);
        EXPECT_EQ(settingsFileText(), QString());
    }
    ASSERT_TRUE(model.shortcut().hotKeyMessage());
    EXPECT_EQ(*model.shortcut().hotKeyMessage(), QStringLiteral("This key can’t be a shortcut."));
}

TEST_F(HotKeyRulesTest, AcceptedShortcutIsRegisteredStoredAndLoadedNextTime)
{
    BreathModel model(shortcut_, modelServices());
    ASSERT_TRUE(shortcut_.use(16, cmd, false));
    model.shortcut().setHotKeyRejection(HotKeyRejection::modifier);

    EXPECT_TRUE(model.shortcut().setShortcut(37, cmd | shift));
    EXPECT_EQ(model.shortcut().hotKeyCode(), 37);
    EXPECT_EQ(model.shortcut().hotKeyModifiers(), cmd | shift);
    EXPECT_FALSE(model.shortcut().hotKeyRejection());
    EXPECT_FALSE(model.shortcut().hotKeyMessage());
    EXPECT_EQ(hotKeys_.current(), (Combination{37, cmd | shift}));
    EXPECT_EQ(hotKeys_.attempts.back().identity,
              (platform::HotKeyIdentity{0x6e757665, 1})); // "nuve"

    reopenSettings();
    EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyCode")), 37);
    EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyModifiers")), 768);
    const BreathModel nextLaunch(shortcut_, modelServices());
    EXPECT_EQ(nextLaunch.shortcut().hotKeyCode(), 37);
    EXPECT_EQ(nextLaunch.shortcut().hotKeyModifiers(), cmd | shift);
}

TEST_F(HotKeyRulesTest, TakenShortcutPutsThePreviousOneBack)
{
    BreathModel model(shortcut_, modelServices());
    ASSERT_TRUE(shortcut_.use(16, cmd, false));
    hotKeys_.held = {{40, cmd | shift}};

    EXPECT_FALSE(model.shortcut().setShortcut(40, cmd | shift));
    EXPECT_EQ(model.shortcut().hotKeyRejection(), HotKeyRejection::taken);
    EXPECT_EQ(*model.shortcut().hotKeyMessage(), QStringLiteral("That shortcut is already used."));
    EXPECT_EQ(model.shortcut().hotKeyCode(), 16);
    EXPECT_EQ(model.shortcut().hotKeyModifiers(), cmd);
    EXPECT_EQ(settingsFileText(), QString());
    const size_t attempts = hotKeys_.attempts.size();
    queue_.advance(10);
    EXPECT_EQ(hotKeys_.attempts.size(), attempts) << "no retries";

    EXPECT_EQ(hotKeys_.current(), (Combination{16, cmd}));
    EXPECT_EQ(hotKeys_.press(16, cmd), platform::HotKeyService::noError) << "and it works";
}

// A settings file that can no longer be written: the new shortcut is given back, and the
// stored one stays in service, in the model and in the file.
TEST_F(HotKeyRulesTest, AShortcutThatCannotBeSavedIsNotTaken)
{
    const QByteArray stored = "[General]\nnuvel.hotKeyCode=40\nnuvel.hotKeyModifiers=768\n";
    writeSettingsFile(stored);
    reopenSettings();
    BreathModel model(shortcut_, modelServices());
    ASSERT_TRUE(
        shortcut_.use(model.shortcut().hotKeyCode(), model.shortcut().hotKeyModifiers(), false));
    // The settings folder becomes a file (root writes a read-only file all the same): the
    // store still holds what it read, and nothing can be saved any more.
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_TRUE(model.shortcut().setShortcut(37, cmd | opt)) << "not refused";
    EXPECT_FALSE(model.shortcut().hotKeyRejection());
    EXPECT_EQ(model.shortcut().hotKeyCode(), 40);
    EXPECT_EQ(model.shortcut().hotKeyModifiers(), cmd | shift);
    EXPECT_EQ(hotKeys_.current(), (Combination{40, cmd | shift}));
    EXPECT_EQ(hotKeys_.press(40, cmd | shift), platform::HotKeyService::noError);
    EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyCode")), 40);
    EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyModifiers")), 768);

    // Once it can be saved again, the same shortcut is kept.
    ASSERT_TRUE(QFile::remove(folder));
    writeSettingsFile(stored);
    reopenSettings();
    EXPECT_TRUE(model.shortcut().setShortcut(37, cmd | opt));
    EXPECT_EQ(model.shortcut().hotKeyCode(), 37);
    EXPECT_EQ(hotKeys_.current(), (Combination{37, cmd | opt}));
    // As the next launch reads the file.
    reopenSettings();
    EXPECT_EQ(preferences().intValue(QStringLiteral("nuvel.hotKeyCode")), 37);
}

TEST_F(HotKeyRulesTest, PressesNeedOurIdentity)
{
    using platform::HotKeyEvent;
    using platform::HotKeyIdentity;
    using platform::HotKeyService;
    const HotKeyEvent others[] = {
        {std::nullopt},
        {HotKeyIdentity{platform::fourCharCode("nuvf"), 1}},
        {HotKeyIdentity{platform::fourCharCode("nuve"), 2}},
        {HotKeyIdentity{platform::fourCharCode("evun"), 1}},
    };
    EXPECT_EQ(shortcut_.hotKeyPressed(nullptr), HotKeyService::eventNotHandled);
    for (const HotKeyEvent &event : others)
        EXPECT_EQ(shortcut_.hotKeyPressed(&event), HotKeyService::eventNotHandled);
    EXPECT_EQ(queue_.pending(), 0u) << "nothing is done for presses that are not ours";

    const HotKeyEvent ours{HotKeyIdentity{platform::fourCharCode("nuve"), 1}};
    EXPECT_EQ(shortcut_.hotKeyPressed(&ours), HotKeyService::noError);
    EXPECT_EQ(queue_.pending(), 1u) << "the action waits for the main queue";
}

TEST_F(HotKeyRulesTest, RegisteredPressesReachTheHandler)
{
    ASSERT_TRUE(shortcut_.use(16, cmd, false));
    EXPECT_EQ(hotKeys_.press(16, cmd), platform::HotKeyService::noError);
    EXPECT_EQ(queue_.pending(), 1u);
    EXPECT_EQ(hotKeys_.press(16, ctrl), platform::HotKeyService::eventNotHandled);
    EXPECT_EQ(queue_.pending(), 1u);
}
