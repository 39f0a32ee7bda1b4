#pragma once

class QObject;

namespace platform {

// glibc raises its mmap threshold to the size of each large block freed (up to 32 MB),
// so after one large D-Bus message the next ones are carved from malloc's heaps, where
// they stay resident once freed. Pinning the threshold where it starts keeps every block
// of 128 KB or more a mapping of its own, unmapped when it is freed. Nuvel allocates
// blocks that large only now and then, never per frame. Call first thing in main.
void returnLargeBlocksAtOnce();

// Hands the free pages in malloc's pools back to the system when the pools hold more
// than a few MB: what the many small pieces of a large message leave behind, in every
// thread's pool.
void giveBackFreePages();

// Calls giveBackFreePages() after each call `exported` handles on a bus, whatever its
// interface or method, known to it or not; at most once a second, the last call of a
// burst included.
void giveBackAfterBusCalls(QObject &exported);

} // namespace platform
