// The demo's program directory as scripts/demo-files prepares it: the settings that reach the
// simulator, written afresh on every run.
#include "link/port_settings.h"
#include "link/settings_file.h"
#include "platform/cp1251_text.h"
#include "temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QString demoFilesScript() { return QStringLiteral(KONF_SCRIPTS_DIR "/demo-files"); }

class DemoFilesTest : public TempDirTest {
protected:
    void prepare() {
        const QString script = demoFilesScript();
        ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();
        QProcess process;
        process.start("bash", {script, path("demo-run")});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QString runDir() const { return path("demo-run") + "/"; }
};

} // namespace

TEST_F(DemoFilesTest, SettingsPointAtTheSimulatorAtItsSpeed) {
    prepare();
    const PortChoice choice = SettingsFile(runDir()).ReadPortChoice();
    EXPECT_EQ(choice.port, runDir() + "ttyKORVANTA");
    EXPECT_EQ(BaudRateAt(choice.Position(PortList::BoudRate)), 9600);
    // Nothing else left to the defaults: 8 data bits, no parity, one stop bit, no flow control.
    EXPECT_EQ(choice.positions, (std::array<int, 7>{2, 1, 2, 0, 2, 0, 0}));
    EXPECT_TRUE(QFileInfo::exists(runDir() + "tip_device.txt"));
    EXPECT_EQ(ReadCp1251Lines(runDir() + "SN_6102.TXT").value(0), ";Список серийных номеров изделия 10C");
}

// An earlier demo's port and speed changes are gone; the serial numbers it wrote stay.
TEST_F(DemoFilesTest, ASecondRunReplacesChangedSettingsAndKeepsTheSerialList) {
    prepare();
    const QByteArray fresh = readRaw("demo-run/settings.ini");
    PortChoice changed = SettingsFile(runDir()).ReadPortChoice();
    changed.port = "/dev/ttyUSB0";
    changed.SetPosition(PortList::BoudRate, 14);
    changed.SetPosition(PortList::Parity, 0);
    SettingsFile(runDir()).WritePortChoice(changed);
    const QStringList serials = {";Список", "01234567;01.02.2025"};
    WriteCp1251Lines(runDir() + "SN_6102.TXT", serials);

    prepare();
    EXPECT_EQ(readRaw("demo-run/settings.ini"), fresh);
    EXPECT_EQ(ReadCp1251Lines(runDir() + "SN_6102.TXT"), serials);
}
