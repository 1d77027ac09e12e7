#include "protocol/bus_scan_timing.h"

#include <gtest/gtest.h>

TEST(BusScanTiming, CharacterBitsFollowTheLineSettings) {
    LineSettings s;
    EXPECT_DOUBLE_EQ(CharBits(s), 10);
    s.parity = ParitySetting::pEven;
    s.stopBits = StopBitsSetting::sb2_0;
    EXPECT_DOUBLE_EQ(CharBits(s), 12);
    s.byteSize = ByteSizeSetting::sz_7;
    s.stopBits = StopBitsSetting::sb1_5;
    EXPECT_DOUBLE_EQ(CharBits(s), 10.5);
}

TEST(BusScanTiming, ASilentAddressCostsWireTimeMarginAndAdapterLatency) {
    // Read request 8 bytes, answer 7, four characters of margin, 16 ms of adapter latency.
    EXPECT_EQ(ScanWaitMs(10, 9600, 8, 7), 20 + 16);
    EXPECT_LE(ScanWaitMs(10, 9600, 8, 7), 50);
    EXPECT_EQ(ScanWaitMs(10, 1200, 8, 7), 159 + 16);
    // Fast lines are bounded below by the adapter, not by the wire.
    EXPECT_EQ(ScanWaitMs(10, 230400, 8, 7), 1 + 16);
}
