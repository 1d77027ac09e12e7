#include "station/results_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Failure(const QString& path, int error) {
    return QStringLiteral("Файл результатов «%1» не записан: %2").arg(path, qt_error_string(error));
}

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

QString AppendResultLine(const QString& path, const QByteArray& line) {
    // Anything but one whole line would leave a line that is no record.
    if (!line.endsWith('\n') || line.count('\n') != 1)
        return QStringLiteral("Файл результатов «%1» не записан: запись не одна строка").arg(path);
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (file.get() < 0)
        return Failure(path, errno);
    while (::flock(file.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return Failure(path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Failure(path, errno);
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
            return Failure(path, error);
        }
        written += n;
    }
    // The record stands for a device that has left the fixture: it must survive a power cut.
    if (::fdatasync(file.get()) != 0)
        return Failure(path, errno);
    return {};
}

ResultsFileReading ReadResultsFile(const QString& path) {
    ResultsFileReading reading;
    QFile file(path);
    if (!file.exists())
        return reading;
    if (!file.open(QIODevice::ReadOnly)) {
        reading.error = QStringLiteral("Файл результатов «%1» не читается: %2").arg(path, file.errorString());
        return reading;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++number;
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
        if (line.endsWith('\n') && parsed.error == QJsonParseError::NoError && document.isObject())
            reading.records.push_back(document.object());
        else
            reading.tornLines.push_back(number);
    }
    return reading;
}
