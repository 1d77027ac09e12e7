// The station's operations against the in-process simulator: what each returns and what reached
// the device, with no window.
#include "intel_hex_image.h"

#include "commands/manual_request_rules.h"
#include "link/com_ports.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/cp1251_text.h"
#include "protocol/identification.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"
#include "protocol/write_messages.h"
#include "session/session.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"
#include "station/station.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Members are built in declaration order, so dir and bus exist before station takes the bus and
// the folder path.
struct StationRig {
    QTemporaryDir dir;
    SimBus bus;
    Station station;

    // The port name and rate are set once, before any operation uses them.
    StationRig() : station(std::make_unique<SimTransport>(bus), dir.path()) {
        station.Core().Comm32->SetCommPort("SIM");
        station.Core().Comm32->SetBaudRate(115200);
    }
    QString listPath(const SimDevice& device) const {
        // The serial-number list for the device's type, inside the temporary folder; the slash
        // joins folder and file name.
        return SerialListPath(dir.path() + "/", DeviceTypeCode(device.typeA, device.typeB));
    }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// First line of a serial list. WriteFile below encodes such lines in CP1251 with CRLF endings.
const QString ListHeader = QStringLiteral(";Список серийных номеров изделия 10C");

} // namespace

class StationTest : public QObject {
    Q_OBJECT

private slots:
    // A fixture's adapter stays open from the first operation to the last; one lost in between is
    // opened again by the next operation, and one that cannot be opened ends it with the port's code.
    void onePortOpenForTheRunAndOpenedAgainAfterALoss() {
        QTemporaryDir dir;
        SimBus bus;
        bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        auto owned = std::make_unique<SimTransport>(bus);
        // A reference is kept before ownership moves into the Station, so the test can count opens
        // and drop the device.
        SimTransport& transport = *owned;
        Station station(std::move(owned), dir.path());
        station.Core().Comm32->SetCommPort("SIM");
        station.Core().Comm32->SetBaudRate(115200);

        QCOMPARE(station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(station.WriteClockAndDate(17, QTime(8, 0), QDate(2026, 1, 2)).exit, StationExit::Ok);
        QCOMPARE(station.Poll(17).exit, StationExit::Ok);
        // Three operations needed only one open.
        QCOMPARE(transport.openCount(), 1);
        QVERIFY(transport.isOpen());

        // After deviceGone, the next Poll reopens and succeeds, so the count rises to 2.
        transport.deviceGone();
        QCOMPARE(station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(transport.openCount(), 2);

        // With opening set to fail, the Poll after the next loss ends with exit Port.
        transport.setOpenFailure(OpenFailure::CannotOpen);
        transport.deviceGone();
        QCOMPARE(station.Poll(17).exit, StationExit::Port);
    }

    void writesThenPollReadsThemBack() {
        StationRig rig;
        SimDevice& device = rig.bus.addDevice(17, SimModel::Korvanta10C, 1234567);

        StationOutcome written =
            rig.station.WriteRegisters(17, {true, false, false, false, false, false, false, true},
                                       {false, false, false, false, false, false, true, false});
        QCOMPARE(written.exit, StationExit::Ok);
        QCOMPARE(device.status, uint8_t(0x81));
        QCOMPARE(device.control, uint8_t(0x02));

        written = rig.station.WriteClockAndDate(17, QTime(13, 45), QDate(2025, 3, 14));
        QCOMPARE(written.exit, StationExit::Ok);
        QCOMPARE(device.clock.date(), QDate(2025, 3, 14));

        // Speed index 7 reaches the device as speedCode 8.
        written = rig.station.WriteAddressAndSpeed(17, 18, 7);
        QCOMPARE(written.exit, StationExit::Ok);
        QCOMPARE(device.address, uint8_t(18));
        QCOMPARE(device.speedCode, uint8_t(8));
        QVERIFY(written.durationMs >= 100);

        // The poll goes to the new address 18, which shows as the hex text 12.
        const StationOutcome polled = rig.station.Poll(18);
        QCOMPARE(polled.exit, StationExit::Ok);
        QVERIFY(polled.reading);
        const PollReading& reading = *polled.reading;
        QVERIFY(reading.complete);
        QCOMPARE(reading.address, QString("12"));
        QCOMPARE(reading.registers.address, 18);
        QCOMPARE(reading.registers.speedIndex, 7);
        QCOMPARE(reading.registers.status, uint8_t(0x81));
        QCOMPARE(reading.registers.control, uint8_t(0x02));
        QVERIFY(reading.identification);
        QCOMPARE(reading.identification->serialNumber, 1234567);
        QCOMPARE(reading.identification->version, int(device.version));
        QVERIFY(reading.modelName.contains("10C"));
        QVERIFY(reading.typeText.startsWith(reading.modelName + " ver. "));
        // The time is compared in hh:mm form against the device's own clock.
        QCOMPARE(reading.timeText, device.clock.time().toString("hh:mm"));
        QCOMPARE(reading.date, QDate(2025, 3, 14));
    }

    void silentAddressAndDeviceErrors() {
        StationRig rig;
        rig.bus.addDevice(17);
        // No device answers at 5, so each operation ends with NoAnswer and a message giving the
        // address in decimal and in hex.
        for (const StationOutcome& outcome :
             {rig.station.Poll(5), rig.station.WriteRegisters(5, {}, {}), rig.station.WriteSerial(5, 77)}) {
            QCOMPARE(outcome.exit, StationExit::NoAnswer);
            QVERIFY2(outcome.message.startsWith("Нет ответа от устройства 5 (05h)"),
                     qPrintable(outcome.message));
        }
        // Address 0 is one the device refuses with an exception answer.
        const StationOutcome refused = rig.station.WriteAddressAndSpeed(17, 0, 3);
        QCOMPARE(refused.exit, StationExit::DeviceError);
        QVERIFY2(refused.message.contains("недопустимое значение данных"), qPrintable(refused.message));
        // The refused write leaves the address at 17.
        QCOMPARE(rig.bus.device(17)->address, uint8_t(17));
    }

    void refusedValuesSendNothing() {
        StationRig rig;
        rig.bus.addDevice(17);
        const QString hex = rig.dir.path() + "/fw.hex";
        writeFile(hex, JoinLines(IntelHexImage(2)));
        const struct {
            const char* what;
            StationOutcome outcome;
            QString message;
        } cases[] = {
            {"poll beyond a byte", rig.station.Poll(300), ManualRequestTexts::AddressTooBigMessage},
            {"poll at 0", rig.station.Poll(0), WriteMessage::AddressZero},
            {"new address beyond a byte", rig.station.WriteAddressAndSpeed(17, 300, 0),
             WriteMessage::CheckNewAddress},
            {"no speed", rig.station.WriteAddressAndSpeed(17, 18, -1), WriteMessage::BadSpeed},
            {"speed not in the list", rig.station.WriteAddressAndSpeed(17, 18, 8), WriteMessage::BadSpeed},
            {"no time", rig.station.WriteClockAndDate(17, QTime(), QDate(2025, 1, 1)), WriteMessage::BadTime},
            {"serial beyond 24 bits", rig.station.WriteSerial(17, 16777216), WriteMessage::SerialError},
            {"flash beyond a byte", rig.station.Flash(256, hex), ManualRequestTexts::AddressTooBigMessage},
        };
        for (const auto& c : cases) {
            QCOMPARE(c.outcome.exit, StationExit::Refused);
            QCOMPARE(c.outcome.message, c.message);
        }
        // No case reached the bus.
        QCOMPARE(rig.bus.requests().size(), 0);
    }

    void firmwareUploadAndAFileThatIsNoIntelHex() {
        StationRig rig;
        rig.bus.addDevice(17);
        const QString bad = rig.dir.path() + "/notes.txt";
        writeFile(bad, "not a firmware file\r\n");
        // A file that is not Intel HEX ends with FirmwareFile before any request goes out.
        StationOutcome outcome = rig.station.Flash(17, bad);
        QCOMPARE(outcome.exit, StationExit::FirmwareFile);
        QCOMPARE(outcome.message, FirmwareUpload::NotIntelHexMessage);
        QCOMPARE(rig.bus.requests().size(), 0);

        const QString good = rig.dir.path() + "/fw.hex";
        // No end record: the device takes each line and the whole file goes out.
        writeFile(good, JoinLines(IntelHexImage(3, 16, false)));
        QList<int> sent;
        // The callback runs once per line with lines done and the total: 1, 2, 3 of 3.
        outcome = rig.station.Flash(17, good, [&sent](int done, int total) {
            QCOMPARE(total, 3);
            sent << done;
        });
        QCOMPARE(outcome.exit, StationExit::Ok);
        QCOMPARE(outcome.firmwareEnding, FirmwareUpload::Ending::FileSent);
        QCOMPARE(outcome.message, FirmwareUpload::FileSentMessage);
        QCOMPARE(sent, (QList<int>{1, 2, 3}));

        // A loader that answers nothing to the start request.
        rig.bus.device(17)->faults.noAnswer = true;
        outcome = rig.station.Flash(17, good);
        QCOMPARE(outcome.exit, StationExit::NoAnswer);
        // The upload then ends at the start request with NoAnswer.
        QCOMPARE(outcome.firmwareEnding, FirmwareUpload::Ending::NoStartAnswer);
    }

    void nextSerialNumberTwiceGivesTwoNumbersRecorded() {
        StationRig rig;
        SimDevice& device = rig.bus.addDevice(17, SimModel::Korvanta10C, 5);
        // The list's last entry is 41, written as 00 000 041, so the next numbers are 42 and 43.
        // Each is written to the device and appended with today's date, growing the list from five
        // lines to seven.
        WriteFile(rig.listPath(device), {ListHeader, ";", ";", ";", "00 000 041\t01.01.2024"});

        const StationOutcome first = rig.station.WriteSerialNext(17);
        QCOMPARE(first.exit, StationExit::Ok);
        QCOMPARE(first.serialNumber, 42);
        QCOMPARE(device.serial, 42u);
        // The station's own question about the number it reserved is no message of the result.
        QVERIFY(!first.messages.contains(WriteMessage::SerialExists("42")));
        const StationOutcome second = rig.station.WriteSerialNext(17);
        QCOMPARE(second.exit, StationExit::Ok);
        QCOMPARE(second.serialNumber, 43);
        QCOMPARE(device.serial, 43u);
        const QStringList lines = ReadCp1251Lines(rig.listPath(device));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[5], SerialEntryLine("42", QDate::currentDate()));
        QCOMPARE(lines[6], SerialEntryLine("43", QDate::currentDate()));

        // A number the list holds is never written again silently.
        const StationOutcome again = rig.station.WriteSerial(17, 42);
        // Writing 42 directly finds it in the list: the write is cancelled with exit SerialList,
        // the first message says the number exists, and the device keeps 43.
        QCOMPARE(again.exit, StationExit::SerialList);
        QCOMPARE(again.message, WriteMessage::WriteCancelled);
        QCOMPARE(again.messages.first(), WriteMessage::SerialExists("42"));
        QCOMPARE(device.serial, 43u);
    }

    void serialNumberNeedsTheTypesList() {
        StationRig rig;
        SimDevice& device = rig.bus.addDevice(17, SimModel::Korvanta10C, 5);
        // With no list file for the device's type, the write is refused with SerialList, no list
        // is created, and the device keeps 5.
        const StationOutcome outcome = rig.station.WriteSerial(17, 77);
        QCOMPARE(outcome.exit, StationExit::SerialList);
        QVERIFY(!QFile::exists(rig.listPath(device)));
        QCOMPARE(device.serial, 5u);
    }

private:
    // Each line becomes CP1251 bytes ending in CRLF, the form ReadCp1251Lines reads back.
    static void WriteFile(const QString& path, const QStringList& lines) {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += EncodeCp1251(line) + "\r\n";
        writeFile(path, bytes);
    }
};

// Runs every private slot without a GUI application. The .moc include that follows supplies the
// Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(StationTest)
#include "station_test.moc"
