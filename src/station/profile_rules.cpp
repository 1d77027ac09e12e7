/*
 * Reads and writes device profiles as key=value text. ParseProfile walks the significant lines,
 * splits each with SplitKeyValue and fills a DeviceProfile, stopping at the first bad line with
 * that line's number. ProfileText writes the same four keys back in a fixed order, so for a speed
 * item inside ProfileSpeeds its text parses back into an equal profile. ProfileFromAnswer builds a
 * profile from a decoded register read instead of a file. RegisterBitsText and RegisterBitsValue
 * turn a register byte into eight binary digits, D7 first, and back. LoadProfile and SaveProfile
 * route parsing and writing through the shared station-file helpers.
 */
#include "station/profile_rules.h"

#include "protocol/answer_decoder.h"

#include <map>

namespace {

const QString SpeedKey = QStringLiteral("speed");
const QString StatusKey = QStringLiteral("status");
const QString ControlKey = QStringLiteral("control");
const QString ClockKey = QStringLiteral("clock");
// Keys also sets the order of the known-key list in the unknown-key message and of the missing-key
// check after parsing, so a file lacking both status and clock reports status.
const QStringList Keys = {SpeedKey, StatusKey, ControlKey, ClockKey};
// Keys someone may well try to put in; they get their own word rather than "unknown key".
const QStringList IdentityKeys = {QStringLiteral("address"), QStringLiteral("serial")};

// The only two clock values ParseProfile accepts; ProfileText writes one of them.
const QString StationClock = QStringLiteral("station");
const QString KeepClock = QStringLiteral("keep");

// The error result: no profile, the line at fault (0 when the fault is the file as a whole) and
// the message.
StationParsed<DeviceProfile> Failed(int line, const QString& message) {
    return {std::nullopt, {line, message}};
}

} // namespace

// Index i is speed code i+1, and a profile keeps the index, so index 3 is 9600 bit/s. The list is
// static, so it is built once and the returned reference stays valid.
const QStringList& ProfileSpeeds() {
    static const QStringList speeds = {"1200", "2400", "4800", "9600", "19200", "38400", "115200", "230400"};
    return speeds;
}

StationParsed<DeviceProfile> ProfileFromAnswer(const DecodedAnswer& answer) {
    const RegisterDisplay& shown = answer.registers;
    if (answer.kind != AnswerKind::RegisterRead || shown.tooShort || !shown.speedIndex || !shown.status ||
        !shown.control)
        return Failed(0, QStringLiteral("ответ устройства не показывает скорость и оба регистра"));
    // The clock is always Station here, whatever the answer shows.
    return {DeviceProfile{*shown.speedIndex, *shown.status, *shown.control, ProfileClock::Station}, {}};
}

// The keys come in the order of Keys. A speedItem outside 0..7 yields an empty speed value through
// QStringList::value.
QString ProfileText(const DeviceProfile& profile) {
    return QStringLiteral("# Профиль устройства Konfigurator: настройки без адреса и серийного номера.\n"
                          "# speed: скорость линии, бит/с; status, control: биты регистров D7..D0;\n"
                          "# clock: station (часы ставятся по станции) или keep (часы не трогаются).\n") +
           SpeedKey + '=' + ProfileSpeeds().value(profile.speedItem) + '\n' + StatusKey + '=' +
           RegisterBitsText(profile.status) + '\n' + ControlKey + '=' + RegisterBitsText(profile.control) +
           '\n' + ClockKey + '=' + (profile.clock == ProfileClock::Station ? StationClock : KeepClock) + '\n';
}

// The result starts from DeviceProfile's defaults, but every key must be present by the end, so
// those defaults never reach a successful result.
StationParsed<DeviceProfile> ParseProfile(const QString& text) {
    DeviceProfile profile;
    // Each key's first line. It gives the duplicate message its earlier line and drives the
    // missing-key check at the end.
    std::map<QString, int> seenAt;
    for (const StationLine& line : SignificantLines(text)) {
        const std::optional<KeyValue> pair = SplitKeyValue(line.text);
        if (!pair)
            return Failed(line.number,
                          QStringLiteral("ожидается «ключ=значение», а стоит «%1»").arg(line.text));
        const QString key = pair->key;
        const QString value = pair->value;
        // Identity keys are tested before unknown keys, so "address" or "serial" get the message
        // that a profile holds no identity.
        if (IdentityKeys.contains(key))
            return Failed(line.number,
                          QStringLiteral("«%1»: адрес и серийный номер в профиль не входят").arg(key));
        if (!Keys.contains(key))
            return Failed(line.number, QStringLiteral("неизвестный ключ «%1» (известны: %2)")
                                           .arg(key, Keys.join(QStringLiteral(", "))));
        if (const auto earlier = seenAt.find(key); earlier != seenAt.end())
            return Failed(line.number,
                          QStringLiteral("ключ «%1» уже задан в строке %2").arg(key).arg(earlier->second));
        seenAt[key] = line.number;
        if (key == SpeedKey) {
            // The value must equal a list entry exactly: "9600" is item 3, while "09600" is
            // refused.
            const qsizetype item = ProfileSpeeds().indexOf(value);
            if (item < 0)
                return Failed(line.number, QStringLiteral("скорость «%1» не из списка устройства: %2")
                                               .arg(value, ProfileSpeeds().join(QStringLiteral(", "))));
            profile.speedItem = int(item);
        } else if (key == StatusKey || key == ControlKey) {
            const std::optional<uint8_t> bits = RegisterBitsValue(value);
            if (!bits)
                return Failed(line.number,
                              QStringLiteral("«%1»: ожидаются 8 цифр 0 или 1 (биты D7..D0), а стоит «%2»")
                                  .arg(key, value));
            (key == StatusKey ? profile.status : profile.control) = *bits;
        } else {
            // A clock value other than "station" or "keep" ends the parse at this line.
            if (value != StationClock && value != KeepClock)
                return Failed(line.number,
                              QStringLiteral("«clock»: ожидается station или keep, а стоит «%1»").arg(value));
            profile.clock = value == StationClock ? ProfileClock::Station : ProfileClock::Keep;
        }
    }
    for (const QString& key : Keys)
        if (!seenAt.contains(key))
            return Failed(0, QStringLiteral("нет ключа «%1»").arg(key));
    return {profile, {}};
}

// Base 2, zero-padded to eight digits: 5 gives "00000101".
QString RegisterBitsText(uint8_t value) {
    return QStringLiteral("%1").arg(value, 8, 2, QLatin1Char('0'));
}

// Only exactly eight characters are read. A wrong length, or any character other than 0 or 1,
// gives nothing.
std::optional<uint8_t> RegisterBitsValue(const QString& text) {
    if (text.size() != 8)
        return std::nullopt;
    uint8_t value = 0;
    for (QChar c : text) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return std::nullopt;
        // Each digit shifts in from the right, so after eight digits the first one sits in bit 7:
        // "00000101" gives 5.
        value = uint8_t((value << 1) | (c == QLatin1Char('1') ? 1 : 0));
    }
    return value;
}

// Element 0 is bit 7: 0x85 (10000101) gives true, false, false, false, false, true, false, true.
std::array<bool, 8> RegisterBitsD7First(uint8_t value) {
    std::array<bool, 8> bits{};
    for (int i = 0; i < 8; ++i)
        bits[i] = (value >> (7 - i)) & 1;
    return bits;
}

// Reads the file and parses it with ParseProfile.
StationParsed<DeviceProfile> LoadProfile(const QString& path) {
    return LoadStationFile<DeviceProfile>(path, ParseProfile);
}

// Writes ProfileText to the path; the result is empty on success, as WriteStationFile returns it.
QString SaveProfile(const QString& path, const DeviceProfile& profile) {
    return WriteStationFile(path, ProfileText(profile));
}
