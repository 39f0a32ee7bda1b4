// The frame clock keeps ticking where the kernel timer it prefers cannot be made.
#include "platform/FrameClock.h"

#include <QTest>
#include <QWidget>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes every descriptor the process may still open, under a lowered limit, until it ends.
class DescriptorsExhausted {
public:
    DescriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int first = fcntl(0, F_DUPFD, 0); // the lowest free descriptor
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(first + 8);
        setrlimit(RLIMIT_NOFILE, &lowered);
        taken_.push_back(first);
        for (int fd = dup(0); fd >= 0; fd = dup(0))
            taken_.push_back(fd);
    }
    ~DescriptorsExhausted()
    {
        for (const int fd : taken_)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

} // namespace

TEST(FrameClock, FramesStillComeWhenNoKernelTimerCanBeMade)
{
#ifdef NUVEL_SANITIZED
    // The sanitizers' type checks probe memory through a pipe of their own, which a
    // process out of descriptors cannot open: they would report every member access.
    GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
    QWidget view;
    view.resize(40, 40);
    int ticks = 0;
    platform::FrameClock *clock = nullptr;
    {
        const DescriptorsExhausted exhausted;
        ASSERT_LT(dup(0), 0) << "descriptors are still to be had";
        clock = new platform::FrameClock(&view, [&ticks] { ++ticks; });
    }
    view.show();
    EXPECT_TRUE(clock->isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000)) << ticks;

    view.hide();
    EXPECT_FALSE(clock->isRunning());
}
