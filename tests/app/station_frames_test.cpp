// The window and the station share every rule: the same steps give the same request frames on the
// line, from the poll to the first lines of a firmware upload.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"

#include "link/exchange.h"
#include "platform/comm32.h"
#include "platform/cp1251_text.h"
#include "platform/ttimer.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/identification.h"
#include "protocol/serial_list.h"
#include "session/session.h"
#include "station/station.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDate Date(2025, 3, 14);

// The device's type list, so that its serial number may be written.
void writeList(const QString& programDir, const SimDevice& device) {
    const QString path = SerialListPath(programDir, DeviceTypeCode(device.typeA, device.typeB));
    WriteFile(path, QStringLiteral(";Список серийных номеров изделия 10C\r\n;\r\n;\r\n;\r\n"), true);
}

QStringList frames(const SimBus& bus) {
    QStringList texts;
    for (const QByteArray& frame : bus.requests())
        texts << QString::fromLatin1(frame.toHex().toUpper());
    return texts;
}

} // namespace

class StationFramesTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndStationSendTheSameFrames() {
        const QByteArray image = JoinLines(IntelHexImage(3, 16, false));

        MainRig rig;
        SimDevice& windowDevice = rig.bus.addDevice(17, SimModel::Korvanta10C, 5);
        writeList(rig.programDir(), windowDevice);
        WriteFile(rig.programDir() + "fw.hex", QString::fromLatin1(image));
        TMain& m = *rig.main;
        const auto click = [&](const char* button) {
            QTest::mouseClick(Find<QPushButton>(m, button), Qt::LeftButton);
            // Each step ends when its exchange window has closed the port.
            QTRY_VERIFY_WITH_TIMEOUT(!m.Core().Exchange->TimeOut()->Enabled(), 10000);
        };
        Find<QCheckBox>(m, "CheckBoxHEXAdr")->setChecked(false);
        Find<TAlignEdit>(m, "EditAdres")->SetText("17");
        click("BtnAdrSend");
        QCOMPARE(Find<TAlignEdit>(m, "EditSN")->Text(), QString("5"));
        Find<QCheckBox>(m, "CheckRSD0")->setChecked(true);
        Find<QCheckBox>(m, "CheckRU7")->setChecked(true);
        click("BtnRegSend");
        Find<TMyMaskEdit>(m, "EditTime")->SetText("13:45");
        Find<QDateEdit>(m, "DateTimePicker1")->setDate(Date);
        click("BtnTimeSend");
        Find<TAlignEdit>(m, "EditSN")->SetText("42");
        click("BtnSNSend");
        Find<TAlignEdit>(m, "EditAnswerAdr")->SetText("17");
        Find<QComboBox>(m, "AnswerSpeed")->setCurrentIndex(3);
        click("BtnAnsSend");
        rig.dialogs.queueOpenFile(rig.programDir() + "fw.hex");
        Find<QAction>(m, "N7")->trigger();
        QTest::mouseClick(Find<QPushButton>(m, "BitBtnFW"), Qt::LeftButton);
        QCOMPARE(windowDevice.serial, 42u);
        QCOMPARE(windowDevice.loader.records().size(), 3);

        QTemporaryDir dir;
        SimBus bus;
        SimDevice& stationDevice = bus.addDevice(17, SimModel::Korvanta10C, 5);
        writeList(dir.path() + "/", stationDevice);
        WriteFile(dir.path() + "/fw.hex", QString::fromLatin1(image));
        Station station(std::make_unique<SimTransport>(bus), dir.path());
        station.Core().Comm32->SetCommPort("SIM");
        station.Core().Comm32->SetBaudRate(rig.main->Core().Comm32->BaudRate());
        QCOMPARE(station.Poll(17).exit, StationExit::Ok);
        std::array<bool, 8> status{};
        std::array<bool, 8> control{};
        // The boxes are named by their bit: CheckRSD0 is D0, the last of the eight.
        status[7] = true;
        control[0] = true;
        QCOMPARE(station.WriteRegisters(17, status, control).exit, StationExit::Ok);
        QCOMPARE(station.WriteClockAndDate(17, QTime(13, 45), Date).exit, StationExit::Ok);
        QCOMPARE(station.WriteSerial(17, 42).exit, StationExit::Ok);
        QCOMPARE(station.WriteAddressAndSpeed(17, 17, 3).exit, StationExit::Ok);
        QCOMPARE(station.Flash(17, dir.path() + "/fw.hex").exit, StationExit::Ok);

        // Poll 4, registers, clock and date, serial, address and speed, loader start and 3 lines.
        QCOMPARE(frames(rig.bus).size(), 13);
        QCOMPARE(frames(bus), frames(rig.bus));
    }
};

QTEST_MAIN(StationFramesTest)
#include "station_frames_test.moc"
