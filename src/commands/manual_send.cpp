/*
 * Sends a hand-composed frame and notes in the shared state what decoding its answer needs: the
 * start and count texts of an input read, and whether an identification answer is now awaited.
 */
#include "commands/manual_send.h"

#include "link/exchange.h"
#include "link/function_codes.h"
#include "link/shared_state.h"

bool SendManualRequest(FrameSender& sender, SharedState& state, const ManualRequest& request) {
    // Both texts are cleared for every request, so a read's start and count never carry over to a
    // later request of another function.
    state.LastReadStart.clear();
    state.LastReadCount.clear();
    if (request.command == Fn::Text(Fn::ReadInput)) {
        state.LastReadStart = request.data.left(4);
        // For example, data "000A0002" gives start "000A" and count "0002"; with fewer than eight
        // characters the count stays empty.
        if (request.data.size() >= 8)
            state.LastReadCount = request.data.mid(4, 4);
    }
    if (!sender.SendFrame(request.address, request.command, request.data))
        return false;
    if (request.command == Fn::Text(Fn::Identify)) {
        state.AwaitingIdent = true;
        state.ChainIdentRequest = false;
    }
    return true;
}
