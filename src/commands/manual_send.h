#pragma once
// Sending a request composed by hand, with what the answer decoder needs to know about it.
#include "commands/manual_request_rules.h"

class FrameSender;
struct SharedState;

// A read of input registers notes its start register and count for the decoder; an
// identification request that went out is awaited. Returns whether the frame went out; raises
// what FrameSender::SendFrame raises.
bool SendManualRequest(FrameSender& sender, SharedState& state, const ManualRequest& request);
