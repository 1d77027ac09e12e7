#pragma once
// How a received answer is handed to the decoder: address, function and data text.
#include <QByteArray>
#include <QString>

struct AnswerParts {
    QString address;
    // "BadVersion2B" while an identification answer is awaited: that answer is split without a
    // function, so the data text keeps its function digits.
    QString function;
    // The data digits followed by the answer's four checksum digits.
    QString data;
};

AnswerParts SplitAnswer(const QByteArray& answer, bool awaitingIdent);
