/*
 * Splits an answer's contiguous hex text into two address digits, then two function digits unless
 * an identification answer is awaited, with everything after that left as data.
 */
#include "link/answer_split.h"

#include "link/frame.h"
#include "link/function_codes.h"

AnswerParts SplitAnswer(const QByteArray& answer, bool awaitingIdent) {
    const QString digits = ContiguousText(answer);
    AnswerParts parts;
    parts.address = digits.left(2);
    if (awaitingIdent) {
        parts.function = Fn::IdentifyWithoutFunction;
        parts.data = digits.mid(2);
    } else {
        parts.function = digits.mid(2, 2);
        parts.data = digits.mid(4);
    }
    return parts;
}
