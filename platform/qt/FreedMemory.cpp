#include "platform/qt/FreedMemory.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <malloc.h>

namespace platform {

namespace {

// glibc's own starting threshold.
constexpr int largeBlock = 128 * 1024;
// Free memory in malloc's pools below this is left alone: what an ordinary run keeps
// for its next allocations.
constexpr size_t worthTrimming = 4 * 1024 * 1024;
// A trim walks every pool and makes the pages it gives back fault again when they are
// used: at most one a second, however many calls come.
constexpr int trimSpacingMs = 1000;

// Bus calls reach an exported object as meta-call events posted to it, one per call.
class AfterBusCalls final : public QObject {
public:
    explicit AfterBusCalls(QObject &exported)
        : QObject(&exported)
    {
        exported.installEventFilter(this);
        wait_.setSingleShot(true);
        connect(&wait_, &QTimer::timeout, this, [this] {
            giveBackFreePages();
            sinceTrim_.start();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the call's event, and the message it holds, are gone.
        if (event->type() == QEvent::MetaCall && !wait_.isActive()) {
            const qint64 since = sinceTrim_.isValid() ? sinceTrim_.elapsed() : trimSpacingMs;
            wait_.start(int(std::max<qint64>(0, trimSpacingMs - since)));
        }
        return false;
    }

private:
    QTimer wait_;
    QElapsedTimer sinceTrim_;
};

} // namespace

void returnLargeBlocksAtOnce()
{
    // Setting it turns glibc's moving threshold off.
    mallopt(M_MMAP_THRESHOLD, largeBlock);
}

void giveBackFreePages()
{
    const struct mallinfo2 pools = mallinfo2();
    if (pools.fordblks > worthTrimming)
        malloc_trim(0);
}

void giveBackAfterBusCalls(QObject &exported)
{
    new AfterBusCalls(exported);
}

} // namespace platform
