#include "platform/line_append.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor, and with it the lock, however the append ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Whether the file's last byte is a line's end; an empty file counts as ended.
bool EndsWithNewline(int fd, off_t size) {
    if (size == 0)
        return true;
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

} // namespace

int AppendWholeLine(const QString& path, const QByteArray& line, mode_t mode) {
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (file.get() < 0)
        return errno;
    while (::flock(file.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return errno;
    const QByteArray bytes = EndsWithNewline(file.get(), status.st_size) ? line : '\n' + line;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            // Under the lock nobody else has appended since, so the file goes back to as it was;
            // should that fail too, the next append still starts on a line of its own.
            [[maybe_unused]] const int cut = ::ftruncate(file.get(), status.st_size);
            return error;
        }
        written += n;
    }
    if (::fdatasync(file.get()) != 0)
        return errno;
    return 0;
}
