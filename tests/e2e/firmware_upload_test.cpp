// A firmware upload over the real serial path: the main window with its real serial component on
// the link of korvanta-sim, running as its own process.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "firmware/firmware_frame.h"
#include "firmware/firmware_upload.h"
#include "firmware/ui/firmware_panel.h"
#include "link/exchange.h"
#include "link/exchange_log_format.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace {

QPushButton* StartButton(TMain& main) {
    return main.findChild<QPushButton*>("BitBtnFW");
}

// Loads the image into the window and presses "Старт" for the address; returns when the upload
// has ended.
void Upload(SimWindow& rig, const QList<QByteArray>& image, const QString& address) {
    WriteFile(rig.path("image.hex"), QString::fromLatin1(JoinLines(image)));
    TMain& main = rig.main();
    main.show();
    rig.dialogs.queueOpenFile(rig.path("image.hex"));
    Find<QAction>(main, "N7")->trigger();
    Find<TAlignEdit>(main, "EditAdres")->SetText(address);
    QTest::mouseClick(StartButton(main), Qt::LeftButton);
}

QStringList LogLines(TMain& main, const QString& pattern) {
    return Find<LogListBox>(main, "ListBox1")->Lines().filter(QRegularExpression(pattern));
}

} // namespace

class FirmwareUploadE2eTest : public QObject {
    Q_OBJECT

private slots:
    void imageGoesOverTheLineRecordByRecord() {
        SimWindow rig({"--device", "1:10C", "--baud", "115200"}, 10); // 115200 bit/s
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        const QList<QByteArray> image = IntelHexImage(40);
        WriteFile(rig.path("image.hex"), QString::fromLatin1(JoinLines(image)));

        TMain& main = rig.main();
        main.show();
        dialogs.queueOpenFile(rig.path("image.hex"));
        Find<QAction>(main, "N7")->trigger();
        QCOMPARE(StartButton(main)->text(), FirmwarePanel::StartCaption);

        Find<TAlignEdit>(main, "EditAdres")->SetText("1");
        QTest::mouseClick(StartButton(main), Qt::LeftButton);

        QStringList expected{SpacedText(BuildFirmwareFrame("01", "EA", StartRequestText)->bytes).trimmed()};
        for (const QByteArray& line : image)
            expected << SpacedText(BuildFirmwareFrame("01", "EA", line)->bytes).trimmed();
        QCOMPARE(sim.loggedRequests(), expected);
        // The device takes the end-of-file record as the end of its load.
        QCOMPARE(dialogs.messages(), QStringList{FirmwareUpload::FinishedMessage});
        QCOMPARE(StartButton(main)->text(), FirmwarePanel::StartCaption);
    }

    // At 9600 bit/s a record frame takes longer on the wire than the pause between broadcast
    // frames: the adapter's echo of each frame is back before the next goes, and is no answer.
    void broadcastThroughAnEchoingAdapterAtNineThousandSixHundred() {
        SimWindow rig({"--device", "1:10C", "--echo"});
        QVERIFY(rig.simReady());
        Find<QAction>(rig.main(), "MMO_Echo")->trigger();
        const QList<QByteArray> image = IntelHexImage(10, 16, false);
        Upload(rig, image, "0");

        QCOMPARE(rig.dialogs.messages(), QStringList{FirmwareUpload::BroadcastSentMessage});
        QStringList expected{SpacedText(BuildFirmwareFrame("00", "EA", StartRequestText)->bytes).trimmed()};
        for (const QByteArray& line : image)
            expected << SpacedText(BuildFirmwareFrame("00", "EA", line)->bytes).trimmed();
        QCOMPARE(rig.sim.loggedRequests(), expected);
        // The last frame's echo may be read after the upload's end.
        QTRY_COMPARE(LogLines(rig.main(), "^" + EchoLinePrefix).size(), expected.size());
        QCOMPARE(LogLines(rig.main(), "^RX:"), QStringList{});
    }

    // The line goes away under the upload (the simulator is killed, as an adapter is pulled): the
    // upload ends at once with one message that names the line, and the log says it too.
    void lineLostMidUploadEndsItWithOneMessage() {
        SimWindow rig({"--device", "1:10C"});
        QVERIFY(rig.simReady());
        FirmwareUpload& fw = *rig.main().findChild<FirmwareUpload*>("FirmwareUpload");
        auto* watch = new QTimer(&rig.main());
        QObject::connect(watch, &QTimer::timeout, watch, [&rig, &fw, watch] {
            if (fw.FwLineCount() < 5)
                return;
            watch->stop();
            ::kill(rig.sim.process.processId(), SIGKILL);
        });
        watch->start(0);
        Upload(rig, IntelHexImage(40, 16, false), "1");

        const int line = fw.FwLineCount();
        QVERIFY2(line >= 5 && line <= 7, qPrintable(QString::number(line)));
        // The upload's own message, then what to do on this port.
        QCOMPARE(rig.dialogs.messages().size(), 1);
        const QStringList box = rig.dialogs.messages().first().split('\n');
        QCOMPARE(box.size(), 2);
        QCOMPARE(box.at(0), FirmwareUpload::LineLostMessage(line));
        QVERIFY2(box.at(1).contains(rig.main().Core().Comm32->CommPort()), qPrintable(box.at(1)));
        QCOMPARE(LogLines(rig.main(), "^" + QRegularExpression::escape(FirmwareUpload::LineLostMessage(line)))
                     .size(),
                 1);
        QCOMPARE(StartButton(rig.main())->text(), FirmwarePanel::StartCaption);
        QVERIFY(Find<QAction>(rig.main(), "N7")->isEnabled());
    }
};

QTEST_MAIN(FirmwareUploadE2eTest)
#include "firmware_upload_test.moc"
