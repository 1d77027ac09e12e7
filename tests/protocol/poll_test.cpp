// The poll's chain and the decoder without a window: what goes out after each answer, what each
// answer is read as, and who holds the line.
#include "core_application.h"
#include "recording_sender.h"
#include "scripted_dialogs.h"

#include "link/shared_state.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/poll.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects each decoded answer and counts each ended signal. An empty temporary folder serves as
// the program folder, so the type lookup uses the built-in names and no serial list exists.
class PollChain : public ::testing::Test {
protected:
    // The exchange window's timer needs an application to run in.
    static void SetUpTestSuite() {
        EnsureCoreApplication();
    }
    PollChain() {
        state.ProgramDir = dir.path() + "/";
        QObject::connect(&decoder, &AnswerDecoder::decoded,
                         [this](const DecodedAnswer& a) { decoded.push_back(a); });
        QObject::connect(&decoder, &AnswerDecoder::ended, [this] { ++ended; });
    }
    // Begin must be allowed and Start must send the first request; if either fails, the test stops
    // there.
    void startAt(const QString& address) {
        ASSERT_TRUE(poll.Begin());
        ASSERT_EQ(poll.Start(address), PollStart::Sent);
    }
    std::vector<QString> functionsSent() const {
        std::vector<QString> functions;
        for (const SentFrame& frame : sender.frames)
            functions.push_back(frame.function);
        return functions;
    }

    QTemporaryDir dir;
    SharedState state;
    RecordingSender sender;
    TTimer timeOut{nullptr, 2000, false};
    ScriptedDialogs dialogs;
    // Declared after the state, sender, timer and dialogs and before the decoder, because members
    // are built in declaration order and each of these two takes the ones before it.
    Poll poll{state, sender, timeOut, dialogs};
    AnswerDecoder decoder{state, poll};
    std::vector<DecodedAnswer> decoded;
    int ended = 0;
};

TEST_F(PollChain, EachAnswerBringsTheNextRequestAndTheDateGivesTheLineBack) {
    startAt("11");
    EXPECT_TRUE(state.PollActive && timeOut.Enabled());
    EXPECT_EQ(sender.line.Holder(), LineUser::Poll);
    // A registers answer: byte count 04, address 0x11 = 17, speed code 04 read as index 3, status
    // 0x81 and control 0x40, then a trailing FFFF.
    decoder.DecodeAnswer("11", "04",
                         "04"
                         "1104"
                         "8140"
                         "FFFF");
    decoder.DecodeAnswer("11", "2B",
                         "0C3D0212D687"
                         "FFFF");
    decoder.DecodeAnswer("11", "60",
                         "140500"
                         "FFFF");
    // The line stays with the poll until the date answer, which is the last in the chain, and only
    // that answer gives it back.
    EXPECT_EQ(sender.line.Holder(), LineUser::Poll);
    decoder.DecodeAnswer("11", "61",
                         "03251224"
                         "FFFF");

    // Only the registers request carries data; the identification, clock and date requests each go
    // out empty, one after each answer.
    EXPECT_EQ(sender.frames,
              (std::vector<SentFrame>{
                  {"11", "04", "00010002"}, {"11", "2B", ""}, {"11", "60", ""}, {"11", "61", ""}}));
    EXPECT_FALSE(sender.line.Held());
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0].registers.address, 17);
    EXPECT_EQ(decoded[0].registers.speedIndex, 3);
    EXPECT_EQ(decoded[0].registers.status, 0x81);
    EXPECT_EQ(decoded[0].registers.control, 0x40);
    ASSERT_TRUE(decoded[1].device.has_value());
    // Type 6102 takes its built-in name, and the version byte 12 is appended to it.
    EXPECT_EQ(decoded[1].device->typeText, "Korvanta10C ver. 12");
    EXPECT_EQ(decoded[1].device->serialNumber, 1234567);
    EXPECT_EQ(decoded[1].device->serialWritable, false); // no list for the type
    EXPECT_EQ(decoded[2].timeText, "14:05");
    EXPECT_EQ(decoded[3].date, QDate(2024, 12, 25));
    EXPECT_EQ(ended, 4);
    // The identification answer also leaves the short model name, and the list path for type 6102,
    // in the shared state.
    EXPECT_TRUE(state.ModelShortName == "10C" && state.SerialListFileName.endsWith("SN_6102.TXT"));
}

// The exchange window closing mid-chain ends the poll: a clock answer after it is not read and
// chains nothing, and the line is free again.
TEST_F(PollChain, TheWindowClosingEndsTheChain) {
    startAt("11");
    decoder.DecodeAnswer("11", "04",
                         "04"
                         "1104"
                         "8140"
                         "FFFF");
    // After the registers answer the poll is waiting for the identification answer; closing the
    // window at this point clears every chain flag.
    ASSERT_TRUE(state.AwaitingIdent);
    poll.WindowClosed();
    EXPECT_FALSE(state.PollActive || state.AwaitingIdent || state.ChainIdentRequest ||
                 state.ChainTimeRequest || state.ChainDateRequest);
    EXPECT_FALSE(sender.line.Held());
    decoder.DecodeAnswer("11", "60",
                         "140500"
                         "FFFF");
    // The late clock answer is read as Other with no time, and only the registers and
    // identification requests were ever sent.
    EXPECT_EQ(decoded.back().kind, AnswerKind::Other);
    EXPECT_FALSE(decoded.back().timeText.has_value());
    EXPECT_EQ(sender.frames.size(), 2u);
}

TEST_F(PollChain, RefusedAddressesSendNothingAndTakeNoLine) {
    // The address A and an empty address are each refused after Begin, each with its own message,
    // in this order.
    for (const QString address : {"A", ""}) {
        ASSERT_TRUE(poll.Begin());
        EXPECT_EQ(poll.Start(address), address.isEmpty() ? PollStart::EmptyAddress : PollStart::OddAddress);
    }
    EXPECT_EQ(dialogs.messages(), (QStringList{"Некорректный ввод данных!", "Поле Адрес пусто!"}));
    EXPECT_TRUE(sender.frames.empty());
    EXPECT_FALSE(sender.line.Held());
    // Another operation on the line refuses the poll before it arms anything.
    poll.WindowClosed();
    timeOut.SetEnabled(false);
    sender.line.Take(LineUser::Scan);
    EXPECT_FALSE(poll.Begin());
    EXPECT_FALSE(state.PollActive || timeOut.Enabled());
}

} // namespace
