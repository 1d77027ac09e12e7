// The upload as an operation of its own, with no window and no panel: the serial component and the
// exchange on the in-process simulator, the boxes through the scripted dialogs, and the upload's
// course read from what it emits.
#include "intel_hex_image.h"
#include "scripted_dialogs.h"

#include "firmware/firmware_frame.h"
#include "firmware/firmware_upload.h"
#include "link/exchange.h"
#include "link/shared_state.h"
#include "platform/comm32.h"
#include "platform/ttimer.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The log lines the exchange reports are kept, as the window's log would show them.
struct CoreRig {
    SimBus bus;
    SimTransport* transport;
    SharedState state;
    ScriptedDialogs dialogs;
    QStringList log;
    TComm32 comm;
    ExchangeCycle exchange;
    FirmwareUpload upload;

    CoreRig()
        : transport(new SimTransport(bus)), comm(std::unique_ptr<SimTransport>(transport)),
          exchange(comm, state, dialogs), upload(exchange, comm, dialogs) {
        QObject::connect(&exchange, &ExchangeCycle::lineLogged, [this](const QString& line) { log << line; });
        comm.SetCommPort("SIM");
        comm.SetBaudRate(115200);
        comm.OnLineFailure = [this](const QString& text) {
            if (!upload.LineFailed(text))
                dialogs.showError(text);
        };
    }
};

QList<int> ints(const QSignalSpy& spy) {
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

} // namespace

class FirmwareUploadCoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString writeImage(const QByteArray& content) {
        const QString path = dir.path() + "/fw.hex";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

private slots:
    void runsToItsEnding_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("fLine");
        QTest::addColumn<int>("abortAt");
        QTest::addColumn<FirmwareUpload::Ending>("ending");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("progress");
        using E = FirmwareUpload::Ending;
        QTest::newRow("addressed, whole file")
            << "1" << 0 << 0 << E::FileSent << FirmwareUpload::FileSentMessage << QList<int>{1, 2, 3};
        QTest::newRow("addressed, finished by the device")
            << "1" << 2 << 0 << E::Finished << FirmwareUpload::FinishedMessage << QList<int>{1, 2};
        QTest::newRow("addressed, aborted at the second line")
            << "1" << 0 << 2 << E::Cancelled << FirmwareUpload::CancelledMessage << QList<int>{1, 2};
        QTest::newRow("broadcast, whole file") << "0" << 0 << 0 << E::BroadcastSent
                                               << FirmwareUpload::BroadcastSentMessage << QList<int>{1, 2, 3};
        QTest::newRow("broadcast, aborted at the second line")
            << "0" << 0 << 2 << E::Cancelled << FirmwareUpload::CancelledMessage << QList<int>{1, 2};
    }
    void runsToItsEnding() {
        QFETCH(QString, address);
        QFETCH(int, fLine);
        QFETCH(int, abortAt);
        QFETCH(FirmwareUpload::Ending, ending);
        QFETCH(QString, message);
        QFETCH(QList<int>, progress);

        CoreRig rig;
        SimDevice& device = rig.bus.addDevice(1);
        if (fLine)
            device.loader.fault = {fLine, 'F', 1};
        const QList<QByteArray> records = IntelHexImage(3, 16, false);
        // The blank line counts in the maximum and is never sent.
        const QString path = writeImage(JoinLines({records[0], "", records[1], records[2]}));
        FirmwareUpload& upload = rig.upload;
        QVERIFY(upload.Choose(path).accepted());
        QCOMPARE(upload.AcceptedPath(), path);
        QCOMPARE(upload.FwLineCount(), 4);

        QSignalSpy began(&upload, &FirmwareUpload::began);
        QSignalSpy progressed(&upload, &FirmwareUpload::progressed);
        QSignalSpy texts(&upload, &FirmwareUpload::progressTextChanged);
        QSignalSpy succeeded(&upload, &FirmwareUpload::succeeded);
        QSignalSpy ended(&upload, &FirmwareUpload::ended);
        QSignalSpy running(&upload, &FirmwareUpload::runningChanged);
        if (abortAt)
            connect(&upload, &FirmwareUpload::progressed, this, [&upload, abortAt](int sent) {
                if (sent == abortAt)
                    upload.Abort();
            });
        upload.Start(address, path);

        // The frames as the loader must see them; an abort lets the line under way go out.
        const QString to = LoaderAddress(address).value();
        QList<QByteArray> frames{BuildFirmwareFrame(to, LoaderFunction, StartRequestText)->bytes};
        for (int i = 0; i < progress.size(); ++i)
            frames << BuildFirmwareFrame(to, LoaderFunction, records[i])->bytes;
        QCOMPARE(rig.bus.requests(), frames);
        // The line the device answers F to is not one it takes.
        QCOMPARE(device.loader.records(), records.mid(0, progress.size() - (fLine ? 1 : 0)));

        QCOMPARE(ints(began), QList<int>{4});
        QCOMPARE(ints(progressed), progress);
        QCOMPARE(texts.value(0).value(0).toString(), QString("Строк 0 из 4, прошло 0:00, осталось --:--"));
        const bool success = message != FirmwareUpload::CancelledMessage;
        QCOMPARE(succeeded.size(), success ? 1 : 0);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).value<FirmwareUpload::Ending>(), ending);
        QCOMPARE(running.size(), 2);
        QCOMPARE(running.at(0).at(0).toBool(), true);
        QCOMPARE(running.at(1).at(0).toBool(), false);
        QCOMPARE(rig.dialogs.messages(), QStringList{message});

        // Ready again: the count is the next maximum, the exchange keeps the longer silence.
        QVERIFY(!upload.Running());
        QVERIFY(!upload.FileOpen());
        QCOMPARE(upload.FwAttempt(), 5);
        QCOMPARE(upload.FwLineCount(), progress.size());
        QCOMPARE(rig.exchange.Delay()->Interval(), 100);
        QCOMPARE(rig.exchange.TimeOut()->Interval(), 2000);
    }

    // A bus address is one byte: an address of more is no upload at all.
    void anAddressOfMoreThanAByteStartsNothing() {
        CoreRig rig;
        rig.bus.addDevice(0x12);
        const QString path = writeImage(JoinLines(IntelHexImage(2)));
        QVERIFY(rig.upload.Choose(path).accepted());
        QSignalSpy running(&rig.upload, &FirmwareUpload::runningChanged);
        rig.upload.Start("12C", path);
        QVERIFY(rig.bus.requests().isEmpty());
        QVERIFY(running.isEmpty());
        QVERIFY(rig.dialogs.calls().empty());
    }
};

QTEST_MAIN(FirmwareUploadCoreTest)
#include "firmware_upload_test.moc"
