#include "app/model/BreathModel.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/KeyMonitors.h"
#include "platform/linux/LinuxServices.h"
#include "platform/qt/QtKeyMonitors.h"
#include "support/HotKeyHolder.h"
#include "support/NextTurn.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace x11test;

namespace {

constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 shift = BreathHotKey::shift;
constexpr int timeout = 5000;

// The real application-local monitors, counted, with every press they see recorded.
class CountingMonitors final : public platform::KeyMonitors {
public:
    int added = 0;
    int removed = 0;
    std::vector<platform::KeyPress> seen;

    CountingMonitors()
    {
        // Sees each press before any monitor added later, and lets it pass on.
        real_.add([this](const platform::KeyPress &press) {
            seen.push_back(press);
            return false;
        });
    }
    Token add(Handler handler, bool swallowsEverything) override
    {
        ++added;
        return real_.add(std::move(handler), swallowsEverything);
    }
    void remove(Token token) override
    {
        ++removed;
        real_.remove(token);
    }

private:
    platform::QtKeyMonitors real_;
};

} // namespace

// The recorder in a window of its own, beside a text field, with the real X11 hot-key
// backend and a model with its shortcut's registration (its breaths on a recording stage).
class RecorderX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qGuiApp->nativeInterface<QNativeInterface::QX11Application>());
        model().breath().setStage(&stage_);
        ASSERT_TRUE(shortcut_.use(16, cmd, false));
        model().shortcut().setShortcut(16, cmd);

        window_ = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window_.get());
        field_ = new QLineEdit(window_.get());
        recorder_ = new HotKeyRecorder(model(), monitors_, window_.get());
        column->addWidget(field_);
        column->addWidget(recorder_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void TearDown() override
    {
        window_.reset();
        shortcut_.unregisterAll();
        model().breath().halt();
    }

    BreathModel &model() { return model_; }

    QString shown() const { return recorder_->shortcutLabel()->text(); }
    QString buttonTitle() const { return recorder_->button()->text(); }

    void change()
    {
        QTest::mouseClick(recorder_->button(), Qt::LeftButton);
        ASSERT_TRUE(recorder_->recording());
        ASSERT_TRUE(nextTurnRan());
        ASSERT_EQ(shown(), u"Press a key");
        ASSERT_EQ(buttonTitle(), u"Cancel");
    }

    // Keys to the application: they reach the recorder only while the window is active.
    bool typeKeys(const QString &keys)
    {
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_.get()) && key(keys);
    }

    // Holds the keys down for longer than the repeat delay, then lets go.
    static constexpr quint16 shiftKey = 56;
    static constexpr quint16 kKey = 40;
    bool holdKey(const QString &keys)
    {
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()) ||
            !xdotool({QStringLiteral("keydown"), keys}))
            return false;
        QTest::qWait(1000); // past the repeat delay
        if (!xdotool({QStringLiteral("keyup"), keys}))
            return false;
        // Shift alone, which the recorder passes over, is the sentinel: once the monitors
        // have seen it, every repeat of the held keys has been seen before it, and once the
        // main queue has caught up, every press the hot key announced has been heard.
        const size_t before = monitors_.seen.size();
        return key(QStringLiteral("shift")) &&
               QTest::qWaitFor(
                   [this, before] {
                       return monitors_.seen.size() > before &&
                              monitors_.seen.back().keyCode == shiftKey;
                   },
                   timeout) &&
               mainQueueCaughtUp(services_.mainQueue);
    }

    // Whether Super+Y starts a breath now.
    bool superYWorks()
    {
        model().breath().halt();
        return key(QStringLiteral("super+y")) &&
               QTest::qWaitFor([this] { return model().breath().running(); }, timeout);
    }

    const platform::LinuxServices session_;
    const platform::Services services_ = session_.services();
    CountingMonitors monitors_;
    RecordingStage stage_;
    BreathHotKey shortcut_{services_.hotKeys, services_.mainQueue, services_.keyboardLayout};
    BreathModel model_{shortcut_, breathServices(services_)};
    std::unique_ptr<QWidget> window_;
    QLineEdit *field_ = nullptr;
    HotKeyRecorder *recorder_ = nullptr;
};

TEST_F(RecorderX11Test, ShowsTheShortcutAndChange)
{
    EXPECT_EQ(shown(), u"Super+Y");
    EXPECT_EQ(buttonTitle(), u"Change");
    EXPECT_GE(recorder_->shortcutLabel()->width(), 72);
    EXPECT_TRUE(recorder_->shortcutLabel()->alignment() & Qt::AlignRight);
    const QFontMetrics metrics(recorder_->shortcutLabel()->font());
    EXPECT_EQ(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W')) << "monospaced";
}

TEST_F(RecorderX11Test, EscapeEndsTheRecordingAndTheOldShortcutWorks)
{
    model().shortcut().setHotKeyRejection(HotKeyRejection::modifier);
    change();
    EXPECT_FALSE(model().shortcut().hotKeyRejection()) << "a recording clears the refusal";
    EXPECT_FALSE(shortcut_.state().registered);

    ASSERT_TRUE(typeKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !recorder_->recording(); }, timeout));
    ASSERT_TRUE(nextTurnRan());
    EXPECT_EQ(shown(), u"Super+Y");
    EXPECT_EQ(buttonTitle(), u"Change");
    EXPECT_FALSE(model().shortcut().hotKeyRejection());
    EXPECT_FALSE(recorder_->hasMonitor());
    EXPECT_TRUE(superYWorks());
}

TEST_F(RecorderX11Test, TheCurrentShortcutReachesTheRecorderAndIsAcceptedAgain)
{
    change();
    ASSERT_TRUE(typeKeys(QStringLiteral("super+y")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !recorder_->recording(); }, timeout));
    ASSERT_TRUE(mainQueueCaughtUp(services_.mainQueue));
    EXPECT_FALSE(model().breath().running()) << "the press went to the recorder, not the hot key";
    EXPECT_FALSE(model().shortcut().hotKeyRejection());
    EXPECT_EQ(model().shortcut().hotKeyCode(), 16);
    EXPECT_EQ(model().shortcut().hotKeyModifiers(), cmd);
    EXPECT_TRUE(superYWorks());
}

TEST_F(RecorderX11Test, APlainLetterIsRefusedAndTheRecordingGoesOn)
{
    change();
    field_->setFocus();
    ASSERT_TRUE(typeKeys(QStringLiteral("k")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return model().shortcut().hotKeyRejection().has_value(); },
                                timeout));
    EXPECT_EQ(model().shortcut().hotKeyRejection(), HotKeyRejection::modifier);
    EXPECT_EQ(model().shortcut().hotKeyMessage(), QStringLiteral("Include Super, Alt or Ctrl."));
    EXPECT_TRUE(recorder_->recording());
    EXPECT_EQ(shown(), u"Press a key");
    EXPECT_TRUE(field_->text().isEmpty()) << "every press is swallowed";
    EXPECT_FALSE(shortcut_.state().registered);
    EXPECT_EQ(tryGrab(16, superMask), u"held") << "no global grab while recording";

    // A new shortcut ends it.
    ASSERT_TRUE(typeKeys(QStringLiteral("super+shift+k")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !recorder_->recording(); }, timeout));
    EXPECT_EQ(model().shortcut().hotKeyCode(), 40);
    EXPECT_EQ(model().shortcut().hotKeyModifiers(), cmd | shift);
    EXPECT_FALSE(model().shortcut().hotKeyRejection());
    ASSERT_TRUE(nextTurnRan());
    EXPECT_EQ(shown(), u"Shift+Super+K");
    EXPECT_EQ(tryGrab(40, superMask | shiftMask), u"taken");
    EXPECT_EQ(tryGrab(16, superMask), u"held");
}

TEST_F(RecorderX11Test, AutomaticRepeatsAreIgnored)
{
    // A held plain letter: refused once, and its repeats are not tried again.
    change();
    QSignalSpy changes(&model(), &BreathModel::willChange);
    ASSERT_TRUE(holdKey(QStringLiteral("k")));
    const auto repeats = std::count_if(monitors_.seen.begin(), monitors_.seen.end(),
                                       [](const auto &press) { return press.isRepeat; });
    ASSERT_GT(repeats, 0) << "the server repeats a held key";
    // Under load Qt may take a repeat for a new press (the server's release and press of
    // a repeat did not arrive together); the recorder cannot tell those apart either.
    const auto presses =
        std::count_if(monitors_.seen.begin(), monitors_.seen.end(),
                      [](const auto &press) { return press.keyCode == kKey && !press.isRepeat; });
    EXPECT_EQ(changes.count(), presses) << "one refusal for each press, none for a repeat";
    EXPECT_TRUE(recorder_->recording());

    // A held new shortcut: taken by its first press; its repeats start no breath.
    ASSERT_TRUE(holdKey(QStringLiteral("super+shift+k")));
    EXPECT_FALSE(recorder_->recording());
    EXPECT_EQ(model().shortcut().hotKeyCode(), 40);
    EXPECT_FALSE(model().breath().running());
}

TEST_F(RecorderX11Test, ARefusedRegistrationLeavesTheShortcutReleasedUntilCancel)
{
    // Another client holds Super+Shift+K with CapsLock on: the plain press still reaches
    // Nuvel, but the desktop refuses Nuvel's registration of it.
    const Holder holder(40, superMask | shiftMask | XCB_MOD_MASK_LOCK);
    ASSERT_TRUE(holder.holds());
    change();
    ASSERT_TRUE(typeKeys(QStringLiteral("super+shift+k")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return model().shortcut().hotKeyRejection().has_value(); },
                                timeout));
    EXPECT_EQ(model().shortcut().hotKeyRejection(), HotKeyRejection::taken);
    EXPECT_TRUE(recorder_->recording());
    EXPECT_FALSE(shortcut_.state().registered) << "released again at once";
    EXPECT_EQ(tryGrab(16, superMask), u"held");

    QTest::mouseClick(recorder_->button(), Qt::LeftButton);
    EXPECT_FALSE(recorder_->recording());
    EXPECT_EQ(model().shortcut().hotKeyCode(), 16);
    EXPECT_TRUE(superYWorks());
}

TEST_F(RecorderX11Test, ChangeThenCancelInstallsAndRemovesOneMonitor)
{
    change();
    EXPECT_EQ(monitors_.added, 1);
    EXPECT_TRUE(recorder_->hasMonitor());
    QTest::mouseClick(recorder_->button(), Qt::LeftButton);
    EXPECT_FALSE(recorder_->recording());
    EXPECT_EQ(monitors_.added, 1);
    EXPECT_EQ(monitors_.removed, 1);
    EXPECT_FALSE(recorder_->hasMonitor());
    EXPECT_TRUE(shortcut_.state().registered);
    EXPECT_TRUE(superYWorks());
}

TEST_F(RecorderX11Test, HidingTheRecorderEndsTheRecording)
{
    change();
    window_->hide();
    EXPECT_FALSE(recorder_->recording());
    EXPECT_FALSE(recorder_->hasMonitor());
    EXPECT_EQ(monitors_.removed, 1);
    EXPECT_TRUE(superYWorks());
}
