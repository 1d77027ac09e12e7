/*
 * Tests for the slot map. ParseSlotMap reads "slot = port" lines into SlotPort entries of name,
 * port and source line, in file order, or names the first bad line. LoadSlotMap does the same from
 * a file and puts the file name and line in front of errors.
 */
#include "station/slot_map_rules.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

const QString ByPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0";

TEST(ParseSlotMap, SlotsInTheFilesOrder) {
    const StationParsed<std::vector<SlotPort>> map =
        ParseSlotMap("# Стенд 2\nB = " + ByPath +
                     "\r\n\n  a-1.x_2=usb-FTDI_FT232R_USB_UART_A10KX3Q2-if00-port0\nC=/dev/ttyUSB3\n");
    ASSERT_TRUE(map.value) << map.error.message.toStdString();
    const std::vector<SlotPort> expected = {
        {"B", ByPath, 2},
        {"a-1.x_2", "usb-FTDI_FT232R_USB_UART_A10KX3Q2-if00-port0", 4},
        {"C", "/dev/ttyUSB3", 5},
    };
    EXPECT_EQ(*map.value, expected);
}

TEST(ParseSlotMap, EachBadLineIsNamedWithItsFault) {
    const struct {
        QString text;
        int line;
        QString message;
    } cases[] = {
        {"A /dev/ttyUSB0\n", 1, "ожидается «слот = порт», а стоит «A /dev/ttyUSB0»"},
        {"A=/dev/ttyUSB0\nB=\n", 2, "у слота «B» не указан порт"},
        {"=/dev/ttyUSB0\n", 1, "имя слота «»: только буквы, цифры, «-», «_» и «.»"},
        {"слот 1=/dev/ttyUSB0\n", 1, "имя слота «слот 1»: только буквы, цифры, «-», «_» и «.»"},
        {"A=/dev/ttyUSB0\n# x\nA=/dev/ttyUSB1\n", 3, "слот «A» уже задан в строке 1"},
        {"A=/dev/ttyUSB0\nB = /dev/ttyUSB0\n", 2, "порт «/dev/ttyUSB0» уже отдан слоту «A» в строке 1"},
        {"\n# пусто\n", 0, "в карте нет ни одного слота"},
    };
    for (const auto& c : cases) {
        const StationParsed<std::vector<SlotPort>> map = ParseSlotMap(c.text);
        EXPECT_FALSE(map.value) << c.text.toStdString();
        EXPECT_EQ(map.error.line, c.line) << c.text.toStdString();
        EXPECT_EQ(map.error.message.toStdString(), c.message.toStdString());
    }
}

class SlotMapFileTest : public TempDirTest {};

TEST_F(SlotMapFileTest, LoadsAndNamesTheFileInErrors) {
    writeRaw("slots.txt", "A = /dev/ttyUSB0\n");
    // A good file maps like the text, and an error carries the file name plus the parser's line
    // and message.
    const StationParsed<std::vector<SlotPort>> map = LoadSlotMap(path("slots.txt"));
    ASSERT_TRUE(map.value);
    EXPECT_EQ(*map.value, (std::vector<SlotPort>{{"A", "/dev/ttyUSB0", 1}}));
    writeRaw("bad.txt", "A = /dev/ttyUSB0\nA = /dev/ttyUSB1\n");
    EXPECT_EQ(LoadSlotMap(path("bad.txt")).error.message,
              "Файл «" + path("bad.txt") + "», строка 2: слот «A» уже задан в строке 1");
}

} // namespace
