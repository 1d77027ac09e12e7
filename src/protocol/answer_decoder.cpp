/*
 * Picks the answer's layout by its function text and fills a DecodedAnswer. It emits that answer,
 * lets the poll take its step, then clears the stored read start and count and emits ended. A
 * register read is decoded against the start and count the last request left in the shared state.
 * An identification writes the model short name and serial-list path back into that state. When a
 * table lookup or the date conversion throws, the last-read fields stay set and neither the poll
 * step nor ended follows.
 */
#include "protocol/answer_decoder.h"

#include "link/shared_state.h"
#include "protocol/identification.h"
#include "protocol/poll.h"
#include "protocol/serial_list.h"

AnswerDecoder::AnswerDecoder(SharedState& state, Poll& poll, QObject* parent)
    : QObject(parent), state_(state), poll_(poll) {}

void AnswerDecoder::DecodeAnswer(const QString& address, const QString& function, const QString& data) {
    DecodedAnswer answer;
    answer.address = address;
    answer.kind = AnswerKindOf(function);
    switch (answer.kind) {
    case AnswerKind::RegisterRead:
        answer.registers = DecodeRegisterReadAnswer(data, state_.LastReadStart, state_.LastReadCount);
        answer.tooShort = answer.registers.tooShort;
        break;
    case AnswerKind::Identification:
        identify(answer, data);
        break;
    case AnswerKind::Clock:
        if (state_.PollActive) {
            const ClockReading reading = DecodeClockAnswer(data);
            answer.tooShort = reading.tooShort;
            answer.timeText = reading.timeText;
        } else {
            answer.kind = AnswerKind::Other;
        }
        break;
    case AnswerKind::Date:
        if (state_.PollActive) {
            const DateReading reading = DecodeDateAnswer(data);
            answer.tooShort = reading.tooShort;
            if (!reading.tooShort)
                answer.date = reading.date;
        } else {
            answer.kind = AnswerKind::Other;
        }
        break;
    case AnswerKind::Other:
        break;
    }
    emit decoded(answer);
    poll_.AnswerDecoded(answer);
    // Cleared after every answer so that a later register answer is never read against this
    // request's start and count.
    state_.LastReadStart.clear();
    state_.LastReadCount.clear();
    emit ended();
}

void AnswerDecoder::identify(DecodedAnswer& answer, const QString& data) {
    const Identification ident = DecodeIdentificationAnswer(data);
    // A short answer is still the awaited one: nothing of it is shown, the poll goes on.
    answer.tooShort = ident.tooShort;
    if (ident.tooShort)
        return;
    const DeviceTypeInfo type =
        LookupDeviceType(state_.ProgramDir, state_.DeviceTypeFileName, ident.typeCode);
    state_.ModelShortName = type.shortName;
    DeviceIdentity& device = answer.device.emplace();
    device.typeText = TypeDeviceText(type.modelName, ident.version);
    device.bitNames = type.bitNames;
    device.serialNumber = ident.serialNumber;
    // Stored before the list is read, so the path is kept even when SerialWritePermitted throws.
    state_.SerialListFileName = SerialListPath(state_.ProgramDir, ident.typeCode);
    try {
        device.serialWritable =
            SerialWritePermitted(state_.SerialListFileName, SerialKey(ident.serialNumber));
    } catch (...) {
        // The type is shown and the number kept from writing before the list's error is reported.
        emit decoded(answer);
        // Rethrown after the emit, so decoded fires but DecodeAnswer's poll step and ended do not.
        throw;
    }
}
