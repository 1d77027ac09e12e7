// The simulator program's line handling: character times, cutting requests out of the byte
// stream, pacing answers, and its command line.
#include "sim/sim_device.h"
#include "sim/sim_frame_splitter.h"
#include "sim/sim_options.h"
#include "sim/sim_pacer.h"
#include "sim/sim_stream.h"
#include "sim/sim_timing.h"

#include <gtest/gtest.h>

namespace {

QByteArray frame(const char* body) {
    return withCrc(QByteArray::fromHex(body));
}

// Bits per character count the start bit, data bits, parity bit if any and stop bits: 1+8+0+1 = 10
// by default, 1+8+1+1 = 11 with odd parity, and 1+7+1+2 = 11 with seven bits and two stop bits.
TEST(SimTiming, CharacterTimeFollowsTheFormat) {
    LineSettings s;
    EXPECT_EQ(simBitsPerChar(s), 10);
    s.parity = ParitySetting::pOdd;
    EXPECT_EQ(simBitsPerChar(s), 11);
    s.byteSize = ByteSizeSetting::sz_7;
    s.stopBits = StopBitsSetting::sb2_0;
    EXPECT_EQ(simBitsPerChar(s), 11);
    // A character lasts bits × 1000 / baud ms, which is 1.0417 ms for 10 bits at 9600.
    EXPECT_DOUBLE_EQ(simCharMs(10, 9600), 10000.0 / 9600);
}

TEST(SimTiming, ChunkedReplyIsCutAndTimedPerPiece) {
    // Nine bytes, a 2 ms delay, pieces of 4 bytes and 10 ms between pieces.
    const SimReply reply{QByteArray(9, 'x'), 2, 4, 10};
    const auto pieces = simPieces(reply);
    // Nine bytes in pieces of 4 give pieces of 4, 4 and 1.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[2].size(), 1);
    // A byte is due when its last bit is out: delay + (index + 1) characters + one gap per earlier
    // piece. Byte 3 ends the first piece at 2 + 4 = 6 ms, and byte 4 opens the second at 2 + 5 +
    // 10 = 17 ms. With zero-length characters, byte 8 in the third piece is due at 2 + 2 × 10 = 22
    // ms.
    EXPECT_DOUBLE_EQ(simByteDueMs(reply, 3, 1.0), 2 + 4);
    EXPECT_DOUBLE_EQ(simByteDueMs(reply, 4, 1.0), 2 + 5 + 10);
    EXPECT_DOUBLE_EQ(simByteDueMs(reply, 8, 0.0), 2 + 20);
}

TEST(SimFrameSplitter, FrameEndsWithItsChecksumEvenWhenSplitAcrossReads) {
    SimFrameSplitter splitter;
    const auto t = SimLineClock::now();
    const QByteArray request = frame("110400010002");
    // Three bytes are no frame yet, so they come back as nothing and are kept waiting.
    EXPECT_TRUE(splitter.feed(request.left(3), t).isEmpty());
    // The remaining bytes complete a frame whose checksum holds, so it is released at once without
    // waiting for an idle gap.
    EXPECT_EQ(splitter.feed(request.mid(3), t), QList<QByteArray>{request});
    // Nothing is left waiting, so no deadline is set.
    EXPECT_FALSE(splitter.deadline());
}

// A simulator kept from running reads requests sent apart in time as one run of bytes: a device
// would have heard each, and a scan that finds no answer to them misses the devices.
TEST(SimFrameSplitter, RequestsReadTogetherAreTakenEachOnItsOwn) {
    const QByteArray read3 = frame("030400010001"), ident4 = frame("0411"), read9 = frame("090400010001");
    // Each case feeds its reads in turn at the same instant, so no idle gap can cut anything.
    struct Case {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> frames; // what the last read completes
        bool gathering;           // bytes left waiting for the gap
    };
    // The third case shows that a complete frame is held back while the bytes after it are still
    // an unfinished frame; the fourth releases both once the rest arrives. Leading noise keeps the
    // frame behind it from being taken until the gap runs out.
    const Case cases[] = {
        {"two in one read", {read3 + ident4}, {read3, ident4}, false},
        {"three in one read", {ident4 + read9 + read3}, {ident4, read9, read3}, false},
        {"one and the start of the next", {read3 + read9.left(5)}, {}, true},
        {"the rest of the next comes", {read3 + read9.left(5), read9.mid(5)}, {read3, read9}, false},
        {"a frame behind noise waits for the gap", {QByteArray::fromHex("ff00") + read9}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFrameSplitter splitter;
        const auto t = SimLineClock::now();
        QList<QByteArray> frames;
        for (const QByteArray& bytes : c.reads)
            frames = splitter.feed(bytes, t);
        EXPECT_EQ(frames, c.frames);
        // A deadline exists exactly when bytes are still being gathered.
        EXPECT_EQ(splitter.deadline().has_value(), c.gathering);
    }
}

TEST(SimFrameSplitter, GarbageIsTakenAsOneFrameAfterTheIdleGap) {
    SimFrameSplitter splitter;
    // At 1200 bit/s a character is 8.33 ms, so 3.5 characters come to 29.17 ms.
    splitter.setIdleGap(SimFrameSplitter::idleGap(10000.0 / 1200)); // 3.5 characters at 1200 bit/s
    const auto t = SimLineClock::now();
    splitter.feed(QByteArray::fromHex("110400"), t);
    // At 29 ms the gap has not passed, and nothing is given up.
    EXPECT_FALSE(splitter.expire(t + simMs(29)));
    // By 30 ms the gathered bytes, though not a valid frame, come out as one.
    EXPECT_EQ(splitter.expire(t + simMs(30)), QByteArray::fromHex("110400"));
    // 3.5 × 0.1 ms is 0.35 ms, yet the gap comes out as 2 ms.
    EXPECT_EQ(SimFrameSplitter::idleGap(0.1), simMs(2));
}

TEST(SimPacer, AnAnswerGoesWholeWhenItsLastByteIsDue) {
    SimPacer pacer;
    const auto t = SimLineClock::now();
    // Nine bytes after a 2 ms delay at 1 ms a character: the last byte leaves at 2 + 9 = 11 ms.
    pacer.schedule(SimReply{QByteArray("abcdefghi"), 2, 0, 0}, t, 1.0);
    EXPECT_EQ(pacer.nextDue(), t + simMs(11));
    // The answer is handed over whole, not byte by byte, so half a millisecond early gives
    // nothing.
    EXPECT_TRUE(pacer.takeDue(t + simMs(10.5)).isEmpty());
    EXPECT_EQ(pacer.takeDue(t + simMs(11)), "abcdefghi");
    // putBack queues bytes again to be handed out at the given time.
    pacer.putBack("hi", t + simMs(12));
    EXPECT_EQ(pacer.takeDue(t + simMs(12)), "hi");
    // Once everything is taken, there is no next due time.
    EXPECT_FALSE(pacer.nextDue());
}

TEST(SimPacer, EachPieceOfAChunkedAnswerGoesWholeAfterItsGap) {
    SimPacer pacer;
    const auto t = SimLineClock::now();
    // Five bytes in pieces of 2 with a 10 ms gap: ab at 2 + 2 = 4 ms, cd at 2 + 4 + 10 = 16 ms,
    // and e at 2 + 5 + 20 = 27 ms.
    pacer.schedule(SimReply{QByteArray("abcde"), 2, 2, 10}, t, 1.0);
    EXPECT_TRUE(pacer.takeDue(t + simMs(3.5)).isEmpty());
    EXPECT_EQ(pacer.takeDue(t + simMs(4)), "ab");
    EXPECT_TRUE(pacer.takeDue(t + simMs(15)).isEmpty());
    EXPECT_EQ(pacer.takeDue(t + simMs(16)), "cd");
    EXPECT_EQ(pacer.takeDue(t + simMs(27)), "e");
}

TEST(SimPacer, UnpacedAnswerGoesAtOnceAndQueuesBehindTheLast) {
    SimPacer pacer;
    const auto t = SimLineClock::now();
    // A character time of 0 turns pacing off, so only the delay counts.
    pacer.schedule(SimReply{QByteArray("abc"), 2, 0, 0}, t, 0);
    pacer.schedule(SimReply{QByteArray("xy"), 2, 0, 0}, t, 0);
    EXPECT_EQ(pacer.takeDue(t + simMs(2)), "abc");
    // The second answer is not handed out with the first at 2 ms, though its own delay is up; it
    // comes after it, by 4 ms.
    EXPECT_EQ(pacer.takeDue(t + simMs(4)), "xy");
}

TEST(SimPacer, AQuickAnswerGoesAheadOfASlowOneThatHasYetToStart) {
    SimPacer pacer;
    const auto t = SimLineClock::now();
    // The slow answer starts at 31 ms, and its four bytes end at 34 ms.
    pacer.schedule(SimReply{QByteArray("slow"), 30, 0, 0}, t, 1.0);
    // Asked 10 ms later, over 2 ms after that: before the slow answer's first byte at 31 ms.
    pacer.schedule(SimReply{QByteArray("ab"), 2, 0, 0}, t + simMs(10), 1.0);
    // The quick one ends at 10 + 2 + 2 = 14 ms.
    EXPECT_EQ(pacer.takeDue(t + simMs(14)), "ab");
    EXPECT_EQ(pacer.takeDue(t + simMs(40)), "slow");
    // One that would overlap the waiting bytes queues behind them.
    pacer.schedule(SimReply{QByteArray("late"), 30, 0, 0}, t + simMs(40), 1.0);
    // late would run from 71 ms to 74 ms, and xy would start at 42 + 29 = 71 ms, right on top of
    // it.
    pacer.schedule(SimReply{QByteArray("xy"), 29, 0, 0}, t + simMs(42), 1.0);
    EXPECT_EQ(pacer.takeDue(t + simMs(200)), "latexy");
}

TEST(SimStream, AnswerThenBytesAtTheLineSpeedWithoutAGapUntilTheTimeIsUp) {
    // A one-second stream: at 0.5 ms a character that is 1000 / 0.5 = 2000 characters, the three
    // answer bytes included.
    SimStream stream(17, 1);
    const auto t = SimLineClock::now();
    EXPECT_FALSE(stream.started());
    // The stream is not busy before begin.
    EXPECT_FALSE(stream.busy(t));
    stream.begin(t + simMs(2), "ANS", 0.5); // 2000 characters a second
    EXPECT_EQ(stream.total(), 2000);
    // It is still not busy before its start time at 2 ms.
    EXPECT_FALSE(stream.busy(t));
    // It first wakes at the start time.
    EXPECT_EQ(stream.nextWake(t), t + simMs(2));
    EXPECT_TRUE(stream.takeDue(t + simMs(1)).isEmpty());
    const QByteArray first = stream.takeDue(t + simMs(4.2)); // characters 0..4 are on their way
    // After the answer come filler bytes holding their own position, 3 and 4 here.
    EXPECT_EQ(first, QByteArray("ANS") + char(3) + char(4));
    // It is busy while characters are still going out.
    EXPECT_TRUE(stream.busy(t + simMs(4.2)));
    qint64 taken = first.size();
    for (double ms = 5; ms < 1100; ms += 7)
        taken += stream.takeDue(t + simMs(ms)).size();
    // Polled every 7 ms, the total comes out exactly: nothing is lost or doubled, and the answer
    // is counted in.
    EXPECT_EQ(taken, 2000);
    EXPECT_FALSE(stream.busy(t + simMs(1200)));
    EXPECT_FALSE(stream.nextWake(t + simMs(1200)));
    // Lost bytes are counted apart by cause: true for a closed port, false for a full one.
    stream.noteLost(12, true);
    stream.noteLost(3, false);
    EXPECT_EQ(stream.lostToClosedPort(), 12);
    EXPECT_EQ(stream.lostToFullPort(), 3);
}

TEST(SimOptions, DefaultsToOneKorvanta10CAt17) {
    QString error;
    // Only the link path is given: 9600 bit/s, pacing on and one 10C at 17 with serial 1234567.
    const auto options = parseSimOptions({"/tmp/link"}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->linkPath, "/tmp/link");
    EXPECT_EQ(options->baud, 9600);
    EXPECT_TRUE(options->pace);
    ASSERT_EQ(options->devices.size(), 1u);
    EXPECT_EQ(options->devices[0].address, 17);
    EXPECT_EQ(options->devices[0].model, SimModel::Korvanta10C);
    EXPECT_EQ(options->devices[0].serial, 1234567u);
}

TEST(SimOptions, TakesEveryOption) {
    QString error;
    // The path may sit among the options, and model names ignore case, so 10c-x-h picks
    // Korvanta10CXH. 16777215 (0xFFFFFF) is the largest serial accepted, since 16777216 is refused
    // below.
    const auto options = parseSimOptions({"--baud", "19200", "--device", "1:10", "/tmp/link", "--device",
                                          "200:10c-x-h:16777215", "--log", "/tmp/l", "--no-pace"},
                                         &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->baud, 19200);
    EXPECT_FALSE(options->pace);
    EXPECT_EQ(options->logPath, "/tmp/l");
    ASSERT_EQ(options->devices.size(), 2u);
    EXPECT_EQ(options->devices[0].model, SimModel::Korvanta10);
    EXPECT_EQ(options->devices[1].address, 200);
    EXPECT_EQ(options->devices[1].model, SimModel::Korvanta10CXH);
    EXPECT_EQ(options->devices[1].serial, 16777215u);
}

TEST(SimOptions, TakesTheLoaderAndReactionOptions) {
    QString error;
    const auto options = parseSimOptions(
        {"/tmp/link", "--loader-fault", "5:F", "--loader-from", "7", "--reaction", "0"}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->loaderFault.line, 5);
    EXPECT_EQ(options->loaderFault.letter, 'F');
    EXPECT_EQ(options->loaderFault.times, 1);
    EXPECT_EQ(options->loaderAnswerAddress, 7);
    EXPECT_EQ(options->reactionMs, 0);
    // A dash as the letter means no answer, stored as '\0', here three times.
    const auto silent = parseSimOptions({"/tmp/link", "--loader-fault", "2:-:3"}, &error);
    ASSERT_TRUE(silent) << error.toStdString();
    EXPECT_EQ(silent->loaderFault.letter, '\0');
    EXPECT_EQ(silent->loaderFault.times, 3);
    // A device's own reaction goes before the one for all, whichever comes first.
    const auto mixed = parseSimOptions({"/tmp/link", "--reaction", "4:30", "--reaction", "5", "--device",
                                        "3:10C", "--device", "4:10C", "--reaction", "3:200"},
                                       &error);
    ASSERT_TRUE(mixed) << error.toStdString();
    // The bare 5 stays the value for all devices. Devices 3 and 4 keep their own 200 and 30, even
    // though 4:30 came before device 4 was listed.
    EXPECT_EQ(mixed->reactionMs, 5);
    EXPECT_EQ(mixed->devices[0].reactionMs, 200);
    EXPECT_EQ(mixed->devices[1].reactionMs, 30);
    const auto streaming = parseSimOptions({"/tmp/link", "--stream", "17:60"}, &error);
    // --stream takes address:seconds.
    ASSERT_TRUE(streaming && streaming->stream) << error.toStdString();
    EXPECT_EQ(streaming->stream->address, 17);
    EXPECT_EQ(streaming->stream->seconds, 60);
}

TEST(SimOptions, RefusesWrongArguments) {
    const std::vector<QStringList> wrong = {
        {},
        {"--device", "17:10C"},
        {"/tmp/link", "--baud"},
        {"/tmp/link", "--baud", "fast"},
        {"/tmp/link", "--device", "0:10C"},
        {"/tmp/link", "--device", "256:10C"},
        {"/tmp/link", "--device", "17:20"},
        {"/tmp/link", "--device", "17:10C:16777216"},
        {"/tmp/link", "--device", "17"},
        {"/tmp/link", "--device", "5:10", "--device", "5:10C"},
        {"/tmp/link", "/tmp/other"},
        {"/tmp/link", "--verbose"},
        {"/tmp/link", "--loader-fault", "0:R"},
        {"/tmp/link", "--loader-fault", "3:X"},
        {"/tmp/link", "--loader-fault", "3:R:0"},
        {"/tmp/link", "--loader-fault", "3"},
        {"/tmp/link", "--loader-from", "256"},
        {"/tmp/link", "--reaction", "-1"},
        {"/tmp/link", "--reaction", "17:-1"},
        {"/tmp/link", "--reaction", "0:5"},
        {"/tmp/link", "--reaction", "3:5"},
        {"/tmp/link", "--reaction", "17:5:1"},
        {"/tmp/link", "--stream", "17"},
        {"/tmp/link", "--stream", "0:60"},
        {"/tmp/link", "--stream", "17:0"},
    };
    for (const QStringList& arguments : wrong) {
        QString error;
        EXPECT_FALSE(parseSimOptions(arguments, &error)) << arguments.join(' ').toStdString();
        // Every refusal also fills in an explanation.
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
