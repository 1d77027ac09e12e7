// A request composed by hand, without a window: the fields' rules and the send with the notes it
// leaves for the answer decoder.
#include "commands/manual_send.h"
#include "link/exchange.h"
#include "link/line_use.h"
#include "link/shared_state.h"
#include "platform/errors.h"

#include <gtest/gtest.h>
#include <variant>

namespace {

using Built = std::variant<ManualRequest, ManualRequestRefusal>;

ManualRequestRefusal refusal(const QString& message, std::optional<RequestField> focus = std::nullopt) {
    return {message, focus};
}

class RecordingSender : public FrameSender {
public:
    bool SendFrame(const QString& address, const QString& function, const QString& data) override {
        sent.push_back({address, function, data});
        return goesOut;
    }
    LineUse& Line() override { return line; }

    bool goesOut = true;
    std::vector<ManualRequest> sent;
    LineUse line;
};

} // namespace

TEST(ManualRequest, FieldsTurnIntoHexBytesOrTheFirstRefusal) {
    const struct {
        ManualRequestFields fields;
        Built built;
    } cases[] = {
        {{"17", false, "4", false, "00010002"}, ManualRequest{"11", "04", "00010002"}},
        {{"0A", true, "2B", true, ""}, ManualRequest{"0A", "2B", ""}},
        {{"255", false, "255", false, ""}, ManualRequest{"FF", "FF", ""}},
        // Decimal values above a byte, the address first.
        {{"256", false, "300", false, "0"}, refusal(ManualRequestTexts::AddressTooBigMessage)},
        {{"1", false, "300", false, "0"}, refusal(ManualRequestTexts::CommandTooBigMessage)},
        // Hex text is taken as typed: a lone digit makes the length odd.
        {{"A", true, "04", true, ""}, refusal(ManualRequestTexts::OddLengthMessage)},
        {{"11", true, "04", true, "001"}, refusal(ManualRequestTexts::OddLengthMessage)},
        // The length is checked before the empty fields: one byte alone is still even.
        {{"", false, "4", false, ""},
         refusal(ManualRequestTexts::AddressEmptyMessage, RequestField::Address)},
        {{"17", false, "", false, ""},
         refusal(ManualRequestTexts::CommandEmptyMessage, RequestField::Command)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildManualRequest(c.fields), c.built)
            << c.fields.address.toStdString() << " " << c.fields.command.toStdString();
}

TEST(ManualRequest, DecimalTextThatIsNoNumberRaisesBeforeTheOtherField) {
    EXPECT_THROW(BuildManualRequest({"1x", false, "300", false, ""}), EConvertError);
    EXPECT_THROW(BuildManualRequest({"17", false, "4 ", false, ""}), EConvertError);
    EXPECT_EQ(RequestByteHex("7", false), std::optional<QString>("07"));
    EXPECT_EQ(RequestByteHex("", false), std::optional<QString>(""));
}

TEST(ManualSend, NotesAReadForTheDecoderAndAwaitsAnIdentificationThatWentOut) {
    RecordingSender sender;
    SharedState state;
    state.LastReadStart = "FFFF";
    state.LastReadCount = "FFFF";
    ASSERT_TRUE(SendManualRequest(sender, state, {"11", "04", "00010002"}));
    EXPECT_EQ(sender.sent, (std::vector<ManualRequest>{{"11", "04", "00010002"}}));
    EXPECT_EQ(state.LastReadStart, "0001");
    EXPECT_EQ(state.LastReadCount, "0002");
    EXPECT_FALSE(state.AwaitingIdent);

    // A short read names its start only; any other function clears both.
    SendManualRequest(sender, state, {"11", "04", "000"});
    EXPECT_EQ(state.LastReadStart, "000");
    EXPECT_EQ(state.LastReadCount, "");
    SendManualRequest(sender, state, {"11", "06", "00010002"});
    EXPECT_EQ(state.LastReadStart, "");

    sender.goesOut = false;
    EXPECT_FALSE(SendManualRequest(sender, state, {"11", "2B", ""}));
    EXPECT_FALSE(state.AwaitingIdent);
    sender.goesOut = true;
    state.ChainIdentRequest = true;
    EXPECT_TRUE(SendManualRequest(sender, state, {"11", "2B", ""}));
    EXPECT_TRUE(state.AwaitingIdent);
    EXPECT_FALSE(state.ChainIdentRequest);
}
