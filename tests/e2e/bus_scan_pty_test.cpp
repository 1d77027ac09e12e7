// The bus scan over the real serial path: korvanta-sim's devices on a pseudo-terminal, paced at
// the line speed, found with the scan's short waits.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "protocol/bus_scan.h"
#include "protocol/ui/bus_scan_form.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

namespace {

// A cell the scan left empty (a device without identification) reads as "-".
QString cellText(BusScanForm& form, int row, int column) {
    const QTableWidgetItem* item = form.GridDevices->item(row, column);
    return item ? item->text() : QStringLiteral("-");
}

} // namespace

class BusScanPtyTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheSimulatorsDevices() {
        SimWindow rig({"--device", "3:10C:1111111", "--device", "9:10C-X:2222222", "--baud", "19200"},
                      4); // 19200 bit/s
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        TMain* const main = &rig.main();
        QStringList found;
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<BusScanForm&>(dialog);
            form.EditAdrTo->setValue(12);
            QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.Scan().Running(), 10000);
            for (int r = 0; r < form.GridDevices->rowCount(); ++r)
                found << cellText(form, r, 0) + " " + cellText(form, r, 1) + " " + cellText(form, r, 2) +
                             " " + cellText(form, r, 4);
        });
        Find<QAction>(*main, "MMO_Scan")->trigger();
        QCOMPARE(found, (QStringList{"3 (03h) 19200 Korvanta10C 01 111 111",
                                     "9 (09h) 19200 Korvanta10C-X 02 222 222"}));
        // Twelve reads and two identifications, nothing else, and nothing of it in the log; a
        // window a loaded machine saw as noisy may be asked once more.
        const QStringList requests = sim.loggedRequests();
        QVERIFY(requests.size() >= 14);
        QSet<QString> distinct(requests.begin(), requests.end());
        QCOMPARE(distinct.size(), 14);
        QCOMPARE(Find<LogListBox>(*main, "ListBox1")->Count(), 0);
        QVERIFY(dialogs.messages().isEmpty());
    }

    // 3 answers 30 ms after a request and 4 after 2 ms, at 9600 bit/s: 3's answer comes while
    // the scan is at 4 or 5, and it is neither taken for theirs nor does it hide them.
    void aSlowDeviceAndItsQuickNeighbourAreBothFoundWhereTheyAre() {
        SimWindow rig(
            {"--device", "3:10C:3030", "--device", "4:10C:4002", "--reaction", "3:30", "--reaction", "4:2"});
        QVERIFY(rig.simReady());
        TMain* const main = &rig.main();
        QStringList found;
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<BusScanForm&>(dialog);
            form.EditAdrTo->setValue(6);
            QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.Scan().Running(), 20000);
            for (int r = 0; r < form.GridDevices->rowCount(); ++r)
                found << cellText(form, r, 0) + " " + cellText(form, r, 4);
        });
        Find<QAction>(*main, "MMO_Scan")->trigger();
        QCOMPARE(found, (QStringList{"3 (03h) 00 003 030", "4 (04h) 00 004 002"}));
        QVERIFY(rig.dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(BusScanPtyTest)
#include "bus_scan_pty_test.moc"
