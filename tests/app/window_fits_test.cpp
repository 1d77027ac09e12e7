// The window and its dialogs at their least size: every control whole, texts that fit.
#include "find_control.h"
#include "main_rig.h"
#include "whole_controls.h"

#include "firmware/firmware_upload.h"
#include "firmware/ui/firmware_panel.h"
#include "link/ui/config_form.h"
#include "protocol/bus_scan.h"
#include "protocol/ui/bus_scan_form.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

namespace {

// The desktop's font as the tests get it, and the one the program sets for itself.
void fontRows() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("desktop font") << QApplication::font();
    QFont program("DejaVu Sans");
    program.setPointSize(8);
    QTest::newRow("program font") << program;
}

// Stable names: an adapter with its serial number, and one longer than any adapter's.
const QString ById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const QString Overlong =
    "/dev/serial/by-id/usb-Manufacturer_With_A_Very_Long_Name_Product_With_An_Even_Longer_"
    "Description_0123456789ABCDEF-if00-port0";

} // namespace

class WindowFitsTest : public QObject {
    Q_OBJECT

    QFont desktopFont;

private slots:
    void initTestCase() { desktopFont = QApplication::font(); }
    void init() {
        QFETCH(QFont, font);
        QApplication::setFont(font);
    }
    void cleanup() { QApplication::setFont(desktopFont); }

    void mainWindowAtItsLeastSizeCutsNoControl_data() { fontRows(); }
    // With the firmware controls up and the longest progress text, as during an upload.
    void mainWindowAtItsLeastSizeCutsNoControl() {
        MainRig rig;
        TMain& m = *rig.main;
        auto* firmware = Find<FirmwarePanel>(m, "FirmwarePanel");
        firmware->ShowReady("/home/user/firmware.hex");
        firmware->ShowRunning(65536);
        firmware->ShowProgressText(FirmwareUpload::ProgressText(65535, 65536, (99 * 60 + 59) * 1000));
        m.resize(0, 0);
        QTRY_COMPARE(m.size(), m.minimumSize());
        const QStringList cut = CutControls(m);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
    }

    void scanDialogFitsItsFinds_data() { fontRows(); }
    // The longest model name stays on one line, and the dialog shrunk to its least cuts nothing.
    void scanDialogFitsItsFinds() {
        MainRig rig;
        rig.bus.addDevice(247, SimModel::Korvanta10CXH, 16777215);
        bool ran = false;
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<BusScanForm&>(dialog);
            form.EditAdrFrom->setValue(247);
            form.EditAdrTo->setValue(247);
            QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.Scan().Running(), 30000);
            QCOMPARE(form.GridDevices->rowCount(), 1);
            QCOMPARE(form.GridDevices->item(0, 2)->text(), QString("Korvanta10C-X-H"));
            form.resize(0, 0);
            QTRY_COMPARE(form.size(), form.minimumSize());
            // An entry is whole on one line when its column holds its text and the view's margins.
            const QTableWidget& grid = *form.GridDevices;
            const int margins =
                2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
            for (int column = 0; column < grid.columnCount(); ++column) {
                const QString text = grid.item(0, column)->text();
                QVERIFY2(grid.columnWidth(column) >= grid.fontMetrics().horizontalAdvance(text) + margins,
                         qPrintable(text));
            }
            const QStringList cut = CutControls(form);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
            ran = true;
        });
        Find<QAction>(*rig.main, "MMO_Scan")->trigger();
        QVERIFY(ran);
    }

    void portDialogShowsStableNames_data() { fontRows(); }
    // The list and the typed path are wide enough for an adapter's stable name; a longer name is
    // elided in the middle and given whole in its tooltip.
    void portDialogShowsStableNames() {
        MainRig rig;
        rig.transport->setAvailablePorts({"/dev/ttyS0", "/dev/ttyUSB0", ById, Overlong});
        rig.transport->setPortDescriptions({{Overlong, "/dev/ttyUSB1, Maker, S/N 0123"}});
        bool ran = false;
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<TConfigForm&>(dialog);
            const QListWidget& list = *form.ListPort;
            const auto entryWidth = [&list](int row) {
                return list.sizeHintForIndex(list.model()->index(row, 0)).width();
            };
            QCOMPARE(list.item(2)->text(), ById);
            QVERIFY(list.viewport()->width() >= entryWidth(2));
            QCOMPARE(list.item(2)->toolTip(), QString());
            QCOMPARE(list.item(3)->text(), Overlong);
            QVERIFY(list.viewport()->width() < entryWidth(3));
            QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
            QCOMPARE(list.item(3)->toolTip(), Overlong + "\n/dev/ttyUSB1, Maker, S/N 0123");
            form.ListPort->setCurrentRow(3);
            QCOMPARE(form.LabelPortInfo->text(), QString("/dev/ttyUSB1, Maker, S/N 0123"));

            QLineEdit& path = *form.EditPortPath;
            path.setText(ById);
            const int frame = path.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &path);
            QVERIFY(path.width() - 2 * frame - path.textMargins().left() - path.textMargins().right() >=
                    path.fontMetrics().horizontalAdvance(ById));
            QCOMPARE(path.toolTip(), ById);
            path.clear();
            QCOMPARE(path.toolTip(), TConfigForm::PortPathHint);

            const QStringList cut = CutControls(form);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
            ran = true;
        });
        Find<QAction>(*rig.main, "MMO_Port")->trigger();
        QVERIFY(ran);
    }
};

QTEST_MAIN(WindowFitsTest)
#include "window_fits_test.moc"
