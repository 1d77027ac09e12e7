// The window and its dialogs at their least size: every control whole, texts that fit.
#include "find_control.h"
#include "main_rig.h"
#include "whole_controls.h"

#include "firmware/firmware_upload.h"
#include "firmware/ui/firmware_panel.h"

#include <QApplication>
#include <QFont>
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
};

QTEST_MAIN(WindowFitsTest)
#include "window_fits_test.moc"
