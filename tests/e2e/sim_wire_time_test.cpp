// korvanta-sim on a pseudo-terminal behaves like a line in both directions: a request is taken
// only once its last byte would have crossed the wire, and the answer takes its own wire time.
#include "sim_process.h"

#include "link/frame.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class SimWireTimeTest : public QObject {
    Q_OBJECT

private slots:
    void requestAndAnswerTakeTheirWireTime() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "17:10C", "--baud", "2400", "--reaction", "0"});
        QVERIFY(sim.waitReady());
        const int fd = ::open(QFile::encodeName(sim.linkPath).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        termios raw{};
        ::tcgetattr(fd, &raw);
        ::cfmakeraw(&raw);
        // The device hears only requests sent at its own speed.
        ::cfsetspeed(&raw, B2400);
        ::tcsetattr(fd, TCSANOW, &raw);

        const QByteArray request = FrameTextToBytes(FrameText("110400010002"));
        constexpr double charMs = 10 * 1000.0 / 2400;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::write(fd, request.constData(), request.size()), request.size());
        QByteArray answer;
        qint64 firstByteMs = -1;
        while (answer.size() < 9 && clock.elapsed() < 2000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                char buffer[64];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (firstByteMs < 0)
                        firstByteMs = clock.elapsed();
                    answer.append(buffer, n);
                }
            }
        }
        const qint64 wholeMs = clock.elapsed();
        ::close(fd);
        QCOMPARE(answer.size(), 9);
        // Lower bounds only: a loaded machine may be later, never earlier.
        QVERIFY2(firstByteMs >= static_cast<qint64>(request.size() * charMs),
                 qPrintable(QString::number(firstByteMs)));
        QVERIFY2(wholeMs >= static_cast<qint64>((request.size() + answer.size()) * charMs),
                 qPrintable(QString::number(wholeMs)));
    }
};

QTEST_MAIN(SimWireTimeTest)
#include "sim_wire_time_test.moc"
