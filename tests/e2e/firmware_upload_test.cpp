// A firmware upload over the real serial path: the main window with its real serial component on
// the link of korvanta-sim, running as its own process.
#include "intel_hex_image.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/request_fields.h"
#include "firmware/firmware_frame.h"
#include "firmware/firmware_panel.h"
#include "firmware/firmware_upload.h"
#include "link/frame.h"
#include "platform/scripted_dialogs.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
        main.N7->trigger();
        QCOMPARE(main.Firmware->BitBtnFW->text(), FirmwareUpload::StartCaption);

        main.Fields->EditAdres->SetText("1");
        QTest::mouseClick(main.Firmware->BitBtnFW, Qt::LeftButton);

        QStringList expected{SpacedText(BuildFirmwareFrame("01", "EA", StartRequestText)->bytes).trimmed()};
        for (const QByteArray& line : image)
            expected << SpacedText(BuildFirmwareFrame("01", "EA", line)->bytes).trimmed();
        QCOMPARE(sim.loggedRequests(), expected);
        // The device takes the end-of-file record as the end of its load.
        QCOMPARE(dialogs.messages(), QStringList{FirmwareUpload::FinishedMessage});
        QCOMPARE(main.Firmware->BitBtnFW->text(), FirmwareUpload::StartCaption);
    }
};

QTEST_MAIN(FirmwareUploadE2eTest)
#include "firmware_upload_test.moc"
