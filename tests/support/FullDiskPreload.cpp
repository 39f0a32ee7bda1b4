// A disk that fills up, for LD_PRELOAD: writes to files under $NUVEL_FULL_DISK_DIR may
// take $NUVEL_FULL_DISK_BYTES bytes in all. Past that, a write is cut short at the limit
// and the next one fails with ENOSPC, as a full file system answers; with
// NUVEL_FULL_DISK_AT=fsync, writes all go through and fsync of a file that went past the
// limit fails with ENOSPC instead, as a file system that allocates late answers. Every
// other file, pipe and socket is left alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

struct Budget {
    bool armed = false;
    bool atSync = false;
    std::string folder;
    long long left = 0;
    // Descriptors that wrote past the limit, for the fsync mode.
    std::set<int> overdrawn;

    Budget()
    {
        const char *folderVariable = std::getenv("NUVEL_FULL_DISK_DIR");
        const char *bytes = std::getenv("NUVEL_FULL_DISK_BYTES");
        if (!folderVariable || !bytes)
            return;
        armed = true;
        folder = std::string(folderVariable) + '/';
        left = std::atoll(bytes);
        const char *at = std::getenv("NUVEL_FULL_DISK_AT");
        atSync = at && std::strcmp(at, "fsync") == 0;
    }
};

Budget &budget()
{
    static Budget instance;
    return instance;
}

bool underFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    return std::string(target, size_t(length)).rfind(budget().folder, 0) == 0;
}

template <class F> F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int failedSync(int fd, int (*sync)(int))
{
    Budget &b = budget();
    if (b.armed && b.overdrawn.count(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return sync(fd);
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto realWrite = real<ssize_t (*)(int, const void *, size_t)>("write");
    Budget &b = budget();
    if (!b.armed || size == 0 || !underFolder(fd))
        return realWrite(fd, data, size);
    if (b.atSync) {
        b.left -= (long long)size;
        if (b.left < 0)
            b.overdrawn.insert(fd);
        return realWrite(fd, data, size);
    }
    if (b.left <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t allowed = size_t(b.left) < size ? size_t(b.left) : size;
    const ssize_t written = realWrite(fd, data, allowed);
    if (written > 0)
        b.left -= written;
    return written;
}

extern "C" int fsync(int fd)
{
    static const auto realSync = real<int (*)(int)>("fsync");
    return failedSync(fd, realSync);
}

extern "C" int fdatasync(int fd)
{
    static const auto realSync = real<int (*)(int)>("fdatasync");
    return failedSync(fd, realSync);
}

extern "C" int close(int fd)
{
    static const auto realClose = real<int (*)(int)>("close");
    budget().overdrawn.erase(fd);
    return realClose(fd);
}
