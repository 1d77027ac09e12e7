// The answer path from raw line bytes: checksum, split into address, function and data, and the
// decoding of every layout. The first byte picks the state the program could be in.
#include "link/answer_split.h"
#include "link/frame.h"
#include "protocol/answer_layouts.h"
#include "platform/errors.h"
#include "protocol/identification.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t state = data[0];
    const QByteArray answer(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const QString starts[] = {"0001", "0002", "", "00FF"};
    const QString lastReadStart = starts[state >> 1 & 3];
    const QString lastReadCount = state & 8 ? "0002" : "0001";

    (void)SpacedText(answer);
    (void)AnswerChecksumOk(answer);
    const AnswerParts parts = SplitAnswer(answer, state & 1);
    // The split keeps every digit: nothing of the answer is lost or made up.
    const qsizetype functionDigits = (state & 1) ? 0 : parts.function.size();
    if (parts.address.size() + functionDigits + parts.data.size() != answer.size() * 2)
        std::abort();

    switch (AnswerKindOf(parts.function)) {
    case AnswerKind::RegisterRead: {
        const RegisterDisplay shown = DecodeRegisterReadAnswer(parts.data, lastReadStart, lastReadCount);
        if (shown.speedIndex && (*shown.speedIndex < 0 || *shown.speedIndex > 7))
            std::abort();
        break;
    }
    case AnswerKind::Identification: {
        const Identification ident = DecodeIdentificationAnswer(parts.data);
        if (!ident.tooShort && (ident.serialNumber < 0 || ident.serialNumber > 0xFFFFFF))
            std::abort();
        (void)SerialKey(ident.serialNumber);
        break;
    }
    case AnswerKind::Clock:
        (void)DecodeClockAnswer(parts.data);
        break;
    case AnswerKind::Date:
        // An impossible date is reported to the user as a conversion error, by design.
        try {
            (void)DecodeDateAnswer(parts.data);
        } catch (const EConvertError&) {
        }
        break;
    case AnswerKind::Other:
        break;
    }
    return 0;
}
