// The frame clock and the main queue ride on a kernel timer: jobs run in the order they
// fall due, never early, and both keep going where no kernel timer can be made.
#include "platform/qt/FrameClock.h"
#include "platform/qt/QtMainQueue.h"

#include <QTest>
#include <QWidget>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

#ifdef NUVEL_SANITIZED
// The sanitizers' type checks probe memory through a pipe of their own, which a process
// out of descriptors cannot open: they would report every member access.
#define SKIP_WITHOUT_DESCRIPTORS() GTEST_SKIP() << "needs free descriptors under the sanitizers"
#else
#define SKIP_WITHOUT_DESCRIPTORS()
#endif

} // namespace

TEST(FrameClock, FramesStillComeWhenNoKernelTimerCanBeMade)
{
    SKIP_WITHOUT_DESCRIPTORS();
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

// Each case runs on a queue with a kernel timer and on one made without descriptors to spare.
class MainQueueTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            queue_ = std::make_unique<platform::QtMainQueue>();
            return;
        }
        SKIP_WITHOUT_DESCRIPTORS();
        const DescriptorsExhausted exhausted;
        ASSERT_LT(dup(0), 0) << "descriptors are still to be had";
        queue_ = std::make_unique<platform::QtMainQueue>();
    }

    std::unique_ptr<platform::QtMainQueue> queue_;
};

TEST_P(MainQueueTest, RunsJobsInTheOrderTheyFallDueAndNeverEarly)
{
    platform::MainQueue &queue = *queue_;
    std::vector<std::string> ran;
    int early = 0;
    const auto job = [&](std::string name, double delay) {
        const double due = queue.monotonicNow() + delay;
        return queue.post(delay, [&, name, due] {
            ran.push_back(name);
            early += queue.monotonicNow() < due;
        });
    };
    job("last", 0.040);
    job("second", 0.015);
    job("third", 0.015); // due with the second: after it, as posted
    job("first", 0);
    const auto cancelled = job("cancelled", 0.005);
    job("at 10 ms", 0.010);
    queue.post(0.010, [&] { queue.cancel(cancelled); }); // already ran: ignored
    queue.cancel(cancelled);
    queue.cancel(12345); // never posted

    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 5; }, 5000));
    QTest::qWait(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "at 10 ms", "second", "third", "last"}));
    EXPECT_EQ(early, 0);
}

TEST_P(MainQueueTest, AJobCancelsAnotherDueAtTheSameMoment)
{
    platform::MainQueue &queue = *queue_;
    bool victimRan = false;
    platform::MainQueue::Ticket victim = 0;
    queue.post(0.010, [&] { queue.cancel(victim); });
    victim = queue.post(0.010, [&] { victimRan = true; });
    bool after = false;
    queue.post(0.020, [&] { after = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 5000));
    EXPECT_FALSE(victimRan);
}

TEST_P(MainQueueTest, JobsStillRunWhileAnotherJobSpinsALoopOfItsOwn)
{
    // As a job that opens a dialog would.
    platform::MainQueue &queue = *queue_;
    bool inner = false, outerDone = false;
    queue.post(0, [&] { outerDone = QTest::qWaitFor([&] { return inner; }, 2000); });
    queue.post(0.010, [&] { inner = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return inner; }, 5000));
    EXPECT_TRUE(outerDone);
}

INSTANTIATE_TEST_SUITE_P(KernelTimerOrNot, MainQueueTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "kernelTimer" : "outOfDescriptors";
                         });
