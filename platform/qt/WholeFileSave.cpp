#include "platform/qt/WholeFileSave.h"

#include "platform/qt/DesktopLog.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // close() reports write errors some file systems keep until then.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const QByteArray &contents)
{
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A short write is taken up again; the next call then tells why it stopped.
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

bool syncAll(int fd)
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// The permissions the replacement takes: the old file's, or for a new file those the
// umask leaves of rw-rw-rw-.
mode_t modeFor(const QByteArray &target)
{
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void warn(const char *step, const QByteArray &path, int error)
{
    qCWarning(desktopLog, "Saving %s: %s failed: %s", path.constData(), step, std::strerror(error));
}

} // namespace

bool saveWholeFile(const QString &path, const QByteArray &contents)
{
    const QFileInfo link(path);
    const QString targetPath = link.isSymLink() && link.exists() ? link.canonicalFilePath() : path;
    const QFileInfo target(targetPath);
    const QByteArray file = QFile::encodeName(target.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) +
        ".XXXXXX";

    // mkostemp makes it rw------- until it is complete.
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        warn("creating the temporary file", file, errno);
        return false;
    }
    const char *failedStep = nullptr;
    if (!writeAll(fd.get(), contents))
        failedStep = "writing";
    else if (::fchmod(fd.get(), modeFor(file)) != 0)
        failedStep = "setting the permissions";
    else if (!syncAll(fd.get()))
        failedStep = "syncing";
    else if (!fd.close())
        failedStep = "closing";
    else if (::rename(temporary.constData(), file.constData()) != 0)
        failedStep = "renaming";
    if (failedStep) {
        const int error = errno;
        ::unlink(temporary.constData());
        warn(failedStep, file, error);
        return false;
    }

    // The rename is done: whatever reads the file sees the new one. A folder that cannot be
    // synced makes it less certain to outlast a power cut, not less saved.
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || !syncAll(dir.get()))
        warn("syncing the folder", folder, errno);
    return true;
}

} // namespace platform
