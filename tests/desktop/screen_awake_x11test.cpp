// The X server's own screen saver during a breath, on a private Xvfb set to start it after
// 3 s without input (`xset s 3`), with no screen saver service on the bus: the program (the
// probe, its clock virtual) holds it off through MIT-SCREEN-SAVER from the first phase to
// the end, and the server's timer takes over again at the end, at a halt and when the
// program dies.
#include "support/Eventually.h"
#include "support/HostProcess.h"
#include "support/QtPrinters.h"
#include "support/SignalProcess.h"
#include "support/XTools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/screensaver.h>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

class ScreenAwakeX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const std::optional<QString> display =
            xtools::startXvfb(xvfb_, QStringLiteral("800x600x24"), folder_.filePath("xvfb.log"));
        ASSERT_TRUE(display) << "Xvfb gave no display";
        display_ = *display;
        x_.reset(xcb_connect(display_.toUtf8().constData(), nullptr));
        ASSERT_FALSE(xcb_connection_has_error(x_.get()));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data->root;
        xset({"s", "3"});
    }

    void xset(const QStringList &arguments)
    {
        QProcess process;
        process.start("xset", QStringList{"-display", display_} + arguments);
        ASSERT_TRUE(process.waitForFinished(5000));
    }

    // The server's screen saver: XCB_SCREENSAVER_STATE_ON while it shows, _OFF while it
    // waits (also while suspended, however long the input has been idle).
    struct Saver {
        uint8_t state;
        uint32_t idleMs;
    };
    Saver saver()
    {
        const auto cookie = xcb_screensaver_query_info(x_.get(), root_);
        std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> info(
            xcb_screensaver_query_info_reply(x_.get(), cookie, nullptr), &std::free);
        return info ? Saver{info->state, info->ms_since_user_input}
                    : Saver{XCB_SCREENSAVER_STATE_DISABLED, 0};
    }
    bool saverComes(int withinMs)
    {
        return eventually([&] { return saver().state == XCB_SCREENSAVER_STATE_ON; }, withinMs);
    }
    // The input idle for longer than the timeout, and no screen saver.
    bool saverHeldOff()
    {
        for (int waited = 0; waited < 10000; waited += 100) {
            const Saver now = saver();
            if (now.state == XCB_SCREENSAVER_STATE_ON)
                return false;
            if (now.idleMs > 4000)
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // As a key press would: the screen saver goes and its timer starts again.
    void wake() { xset({"s", "reset"}); }

    void startProbe()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        probe_.setProcessEnvironment(environment);
        probe_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe_.start(QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/awake_probe"), {});
        ASSERT_EQ(answer(), "ready");
    }
    QString answer()
    {
        while (!probe_.canReadLine() && probe_.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(probe_.readLine()).trimmed();
    }
    QString command(const QByteArray &line)
    {
        probe_.write(line + '\n');
        return answer();
    }
    void TearDown() override
    {
        if (probe_.state() != QProcess::NotRunning) {
            probe_.closeWriteChannel();
            if (!probe_.waitForFinished(5000))
                probe_.kill();
            probe_.waitForFinished();
        }
    }

    QTemporaryDir folder_;
    HostProcess xvfb_;
    QString display_;
    std::unique_ptr<xcb_connection_t, Disconnect> x_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QProcess probe_;
};

} // namespace

TEST_F(ScreenAwakeX11Test, ABreathHoldsTheScreenSaverOffForItsWholeLength)
{
    // As configured, with nothing held.
    ASSERT_TRUE(saverComes(6000));
    wake();
    startProbe();
    ASSERT_EQ(saver().state, XCB_SCREENSAVER_STATE_OFF);

    ASSERT_EQ(command("breathe"), "step=inhale");
    // The minute's breath in 6 s of the server's time, twice its timeout; the idle time
    // the reminders read runs on all the while.
    uint32_t longestIdle = 0;
    for (int step = 0; step < 12; ++step) {
        QThread::msleep(500);
        EXPECT_NE(saver().state, XCB_SCREENSAVER_STATE_ON) << "after " << step * 5 << " s";
        longestIdle = std::max(longestIdle, saver().idleMs);
        ASSERT_NE(command("advance 5"), "step=idle") << "after " << (step + 1) * 5 << " s";
    }
    EXPECT_GT(longestIdle, 5000u);
    EXPECT_EQ(command("advance 1.5"), "step=idle");
    EXPECT_TRUE(saverComes(6000));
}

TEST_F(ScreenAwakeX11Test, AHaltOrTheProgramsDeathLetsTheScreenSaverCome)
{
    startProbe();
    wake();
    ASSERT_EQ(command("breathe"), "step=inhale");
    ASSERT_TRUE(saverHeldOff());
    ASSERT_EQ(command("advance 20"), "step=inhale");
    ASSERT_TRUE(saverHeldOff());
    ASSERT_EQ(command("end"), "step=idle");
    EXPECT_TRUE(saverComes(6000));

    wake();
    ASSERT_EQ(command("breathe"), "step=inhale");
    ASSERT_TRUE(saverHeldOff());
    ASSERT_EQ(command("advance 20"), "step=inhale");
    // Killed: no release is sent, and the server ends the suspension with the connection.
    signalProcess(probe_, SIGKILL);
    probe_.waitForFinished();
    EXPECT_TRUE(saverComes(6000));
}
