// Two features on one line over the real serial path: the main window with its real serial
// component on the link of korvanta-sim, running as its own process at its own pace.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "firmware/firmware_frame.h"
#include "firmware/ui/firmware_panel.h"
#include "firmware/firmware_upload.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"
#include "protocol/ui/answer_panel.h"

#include <QAction>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

class LineUsePtyTest : public QObject {
    Q_OBJECT

private slots:
    // The scan opened under an upload used to close its port, take its answers and leave the
    // device halfway in its loader.
    void scanOpenedDuringAnUploadIsRefusedAndEveryRecordGoesOut() {
        SimWindow rig({"--device", "1:10C"});
        QVERIFY(rig.simReady());
        const QList<QByteArray> image = IntelHexImage(5, 16, false);
        WriteFile(rig.path("image.hex"), QString::fromLatin1(JoinLines(image)));
        TMain& main = rig.main();
        main.show();
        int scanDialogs = 0;
        rig.dialogs.OnDialog = WhileShown([&](QDialog&) { ++scanDialogs; });
        rig.dialogs.queueOpenFile(rig.path("image.hex"));
        Find<QAction>(main, "N7")->trigger();
        Find<TAlignEdit>(main, "EditAdres")->SetText("1");

        // Once the loader has taken its first record, the technician opens the scan.
        bool menuOffered = true;
        QString status;
        const QMetaObject::Connection tried =
            connect(Find<QProgressBar>(main, "ProgressBarFW1"), &QProgressBar::valueChanged, this, [&](int sent) {
                if (sent != 1)
                    return;
                menuOffered = Find<QAction>(main, "MMO_Scan")->isEnabled();
                main.MMO_ScanClick();
                status = Find<QStatusBar>(main, "StatusBar1")->currentMessage();
            });
        QTest::mouseClick(Find<QPushButton>(main, "BitBtnFW"), Qt::LeftButton);
        disconnect(tried);

        QVERIFY(!menuOffered);
        QCOMPARE(scanDialogs, 0);
        QCOMPARE(status, LineUse::BusyText(LineUser::Upload));
        QStringList expected{SpacedText(BuildFirmwareFrame("01", "EA", StartRequestText)->bytes).trimmed()};
        for (const QByteArray& line : image)
            expected << SpacedText(BuildFirmwareFrame("01", "EA", line)->bytes).trimmed();
        QCOMPARE(rig.sim.loggedRequests(), expected);
        QCOMPARE(rig.dialogs.messages(), QStringList{FirmwareUpload::FileSentMessage});
        QVERIFY(Find<QAction>(main, "MMO_Scan")->isEnabled());
    }

    // A double click on "Опрос" used to send a second read into the answers of the first.
    void doubleClickOnPollGivesOneWholePoll() {
        SimWindow rig({"--device", "2:10C-X-H:7654321"});
        QVERIFY(rig.simReady());
        TMain& main = rig.main();
        main.show();
        Find<TAlignEdit>(main, "EditAdres")->SetText("2");
        QTest::mouseDClick(Find<QPushButton>(main, "BtnAdrSend"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Find<TAlignEdit>(main, "EditSN")->Text(), QString("7654321"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().Exchange->Line().Held(), 10000);
        const QStringList requests = rig.sim.loggedRequests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.filter(QRegularExpression("^02 04 ")).size(), 1);
        for (const QString& line : Find<LogListBox>(main, "ListBox1")->Lines())
            QVERIFY2(!line.contains(ExchangeCycle::ChecksumErrorMark), qPrintable(line));
    }
};

QTEST_MAIN(LineUsePtyTest)
#include "line_use_pty_test.moc"
