#include "protocol/poll.h"

#include "link/exchange.h"
#include "link/function_codes.h"
#include "link/line_use.h"
#include "link/shared_state.h"
#include "platform/dialogs.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/write_messages.h"

Poll::Poll(SharedState& state, FrameSender& sender, TTimer& timeOut, Dialogs& dialogs)
    : state_(state), sender_(sender), timeOut_(timeOut), dialogs_(dialogs) {}

bool Poll::Begin() {
    // A second click while the chain runs would send a request into its answers.
    if (sender_.Line().Refuse())
        return false;
    state_.PollActive = true;
    timeOut_.SetEnabled(true);
    return true;
}

PollStart Poll::Start(const QString& addressHex) {
    if (addressHex.size() % 2 != 0) {
        dialogs_.showMessage(WriteMessage::BadInput);
        return PollStart::OddAddress;
    }
    if (addressHex.isEmpty()) {
        dialogs_.showMessage(WriteMessage::AddressFieldEmpty);
        return PollStart::EmptyAddress;
    }
    state_.LastReadStart = "0001";
    state_.LastReadCount = "0002";
    if (!sender_.SendFrame(addressHex, Fn::Text(Fn::ReadInput), "00010002"))
        return PollStart::NotSent;
    // The chain's requests follow from its answers: the line is the poll's until the date has
    // come or the window has closed.
    sender_.Line().Take(LineUser::Poll);
    state_.AwaitingIdent = false;
    state_.ChainIdentRequest = true;
    state_.ChainTimeRequest = true;
    return PollStart::Sent;
}

void Poll::AnswerDecoded(const DecodedAnswer& answer) {
    switch (answer.kind) {
    case AnswerKind::RegisterRead:
        // A short answer shows nothing, but the chain still goes on to its next request.
        if (state_.ChainIdentRequest && sender_.SendFrame(answer.address, Fn::Text(Fn::Identify), ""))
            state_.AwaitingIdent = true;
        break;
    case AnswerKind::Identification:
        state_.ChainIdentRequest = false;
        state_.AwaitingIdent = false;
        if (state_.ChainTimeRequest && sender_.SendFrame(answer.address, Fn::Text(Fn::ReadClock), "")) {
            state_.ChainTimeRequest = false;
            state_.ChainDateRequest = true;
        }
        break;
    case AnswerKind::Clock:
        if (state_.ChainDateRequest && sender_.SendFrame(answer.address, Fn::Text(Fn::ReadDate), ""))
            state_.ChainDateRequest = false;
        break;
    case AnswerKind::Date:
        // The date is the last answer of the chain.
        sender_.Line().Give(LineUser::Poll);
        break;
    case AnswerKind::Other:
        break;
    }
}

void Poll::WindowClosed() {
    state_.PollActive = false;
    state_.ChainIdentRequest = false;
    state_.ChainTimeRequest = false;
    state_.ChainDateRequest = false;
    state_.AwaitingIdent = false;
    sender_.Line().Give(LineUser::Poll);
}
