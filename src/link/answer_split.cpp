#include "link/answer_split.h"

#include "link/frame.h"

AnswerParts SplitAnswer(const QByteArray& answer, bool awaitingIdent) {
    const QString digits = ContiguousText(answer);
    AnswerParts parts;
    parts.address = digits.left(2);
    if (awaitingIdent) {
        parts.function = QStringLiteral("BadVersion2B");
        parts.data = digits.mid(2);
    } else {
        parts.function = digits.mid(2, 2);
        parts.data = digits.mid(4);
    }
    return parts;
}
