/*
 * Describes the seven lists of the port dialog (key, entries, default position) and turns the
 * stored positions into settings of the serial component. A PortChoice holds one position per
 * list, indexed by the PortList value, so PortLists must keep the enum's order. ApplyPortSettings
 * lists the ports present and chooses the port. It then applies each position that maps to a
 * value, leaves the component's setting untouched for one that does not, and fixes both queues at
 * 4096.
 */
#include "link/port_settings.h"

#include "link/com_ports.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"

#ifdef Q_OS_WIN
#include "platform/device_names.h"
#endif

namespace {

// Bounds-checked lookup: a position outside 0..N-1, such as -1 for a list showing no entry, gives
// nothing.
template <typename T, std::size_t N> std::optional<T> at(const std::array<T, N>& values, int position) {
    if (position < 0 || position >= int(N))
        return std::nullopt;
    return values[position];
}

} // namespace

const std::array<PortListInfo, 7>& PortLists() {
    // Flow control defaults to none here as in the dialog, so a file without "Streem" gives the
    // line the setting the dialog shows for it.
    static const std::array<PortListInfo, 7> lists{{
        {PortList::BoudRate,
         "BoudRate",
         // 1200 and 230400 come after the first thirteen, so positions stored before they were
         // offered keep their speeds.
         {"2400", "4800", "9600", "14400", "19200", "28800", "33600", "38400", "57600", "76800", "115200",
          "128000", "256000", "1200", "230400"},
         2},
        {PortList::BitsSize, "BitsSize", {"7", "8"}, 1},
        {PortList::Parity, "Parity", {"Чет", "Нечет", "Нет", "Маркер", "Пробел"}, 2},
        {PortList::StopBits, "StopBits", {"1", "1.5", "2"}, 0},
        {PortList::Streem, "Streem", {"Xon / Xoff", "Аппаратное", "Нет"}, 2},
        {PortList::BufferRX, "BufferRX", {"4096"}, 0},
        {PortList::BufferTX, "BufferTX", {"4096"}, 0},
    }};
    return lists;
}

const PortListInfo& PortListOf(PortList list) {
    // Indexes by the enum value, so entry i of PortLists must belong to PortList value i.
    return PortLists()[std::size_t(list)];
}

PortChoice DefaultPortChoice() {
    PortChoice choice;
    choice.port = PortSettings::DefaultPort;
    for (const PortListInfo& info : PortLists())
        choice.SetPosition(info.list, info.defaultPosition);
    return choice;
}

std::optional<int> BaudRateAt(int position) {
    const QStringList& entries = PortListOf(PortList::BoudRate).entries;
    if (position < 0 || position >= entries.size())
        return std::nullopt;
    // Entries are decimal text, so position 2 gives 9600 and position 13 gives 1200.
    return entries.at(position).toInt();
}

ByteSizeSetting ByteSizeAt(int position) {
    return position == 0 ? ByteSizeSetting::sz_7 : ByteSizeSetting::sz_8;
}

std::optional<ParitySetting> ParityAt(int position) {
    static const std::array parities{ParitySetting::pEven, ParitySetting::pOdd, ParitySetting::pNone,
                                     ParitySetting::pMark, ParitySetting::pSpace};
    return at(parities, position);
}

std::optional<StopBitsSetting> StopBitsAt(int position) {
    static const std::array stopBits{StopBitsSetting::sb1_0, StopBitsSetting::sb1_5, StopBitsSetting::sb2_0};
    return at(stopBits, position);
}

std::optional<FlowControlSetting> FlowControlAt(int position) {
    static const std::array flows{FlowControlSetting::fcSoftware, FlowControlSetting::fcHardware,
                                  FlowControlSetting::fcNone};
    return at(flows, position);
}

std::optional<int> BaudRatePosition(int baud) {
    // Looks the speed up as its text: 115200 finds position 10, while 300 finds nothing.
    const qsizetype position = PortListOf(PortList::BoudRate).entries.indexOf(QString::number(baud));
    if (position < 0)
        return std::nullopt;
    return int(position);
}

QString ChooseCommPort(const QString& stored, const QStringList& listed, const QString& fallback) {
    // Stored "com3" with "COM3" listed gives the fallback, since the comparison is case-sensitive.
    if (listed.isEmpty() || listed.contains(stored, Qt::CaseSensitive))
        return stored;
    return fallback;
}

QString FallbackCommPort(const QStringList& listed) {
#ifdef Q_OS_WIN
    Q_UNUSED(listed);
    return PortSettings::DefaultPort;
#else
    return listed.isEmpty() ? PortSettings::DefaultPort : listed.first();
#endif
}

void ApplyPortSettings(TComm32& comm, const PortChoice& settings, Dialogs& dialogs,
                       QStringList& checkListBox1) {
    checkListBox1.clear();
    EnumComPorts(checkListBox1, PortSettings::PortPrefix, comm, settings.port);
    // An empty list is reported but not fatal: ChooseCommPort then keeps the stored name.
    if (checkListBox1.isEmpty())
        dialogs.showMessage(NoComPortMessage);

    comm.SetCommPort(ChooseCommPort(settings.port, checkListBox1, FallbackCommPort(checkListBox1)));

    // Each lookup that yields nothing leaves the component's current value in place; only the data
    // size always gets a value.
    if (const std::optional<int> rate = BaudRateAt(settings.Position(PortList::BoudRate)))
        comm.SetBaudRate(*rate);
    comm.SetByteSize(ByteSizeAt(settings.Position(PortList::BitsSize)));
    if (const std::optional<ParitySetting> parity = ParityAt(settings.Position(PortList::Parity)))
        comm.SetParity(*parity);
    if (const std::optional<StopBitsSetting> stopBits = StopBitsAt(settings.Position(PortList::StopBits)))
        comm.SetStopBits(*stopBits);
    if (const std::optional<FlowControlSetting> flow = FlowControlAt(settings.Position(PortList::Streem)))
        comm.SetFlowControl(*flow);

    // The buffer lists are not read: both queues get the fixed size whatever positions are stored
    // for them.
    comm.SetRxQueue(PortSettings::QueueSize);
    comm.SetTxQueue(PortSettings::QueueSize);

#ifdef Q_OS_WIN
    // On Windows the chosen name is replaced by what LongComPortName gives for it, after all other
    // settings.
    comm.SetCommPort(LongComPortName(comm.CommPort()));
#endif
}
