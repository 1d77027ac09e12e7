#pragma once
// The loader's answers as the upload reads them from the first received bytes (contiguous hex
// text): to the start request address, EA, a letter; to a record line address, a letter.
#include <QString>

// Received digits enough to judge an answer; the rest of an answer is its checksum.
constexpr int StartAnswerJudgedDigits = 6;
constexpr int LineAnswerJudgedDigits = 4;
// Whole answers: address, EA, letter, CRC; address, letter, CRC.
constexpr int StartAnswerDigits = 12;
constexpr int LineAnswerDigits = 8;

enum class StartAnswer { None, Accepted, Error, Other };
enum class LineAnswer { None, Next, Repeat, Error, Finished };

// address: the bus address as two hex digits. A byte that has not arrived matches nothing.
StartAnswer JudgeStartAnswer(const QString& rxHex, const QString& address);
LineAnswer JudgeLineAnswer(const QString& rxHex, const QString& address);
