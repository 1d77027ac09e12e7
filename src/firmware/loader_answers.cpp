/*
 * Judges the loader's answers from the contiguous hex text of the first received bytes. Each judge
 * compares the address byte, and for the start answer also the loader function byte, then reads
 * the letter byte that follows and maps it to a result.
 */
#include "firmware/loader_answers.h"

#include "link/function_codes.h"

namespace {

QString byteAt(const QString& rxHex, int index) {
    // Byte n is digits 2n and 2n+1. Past the end of the text, mid gives fewer than two digits,
    // which match no two-digit value, so a byte that has not arrived never matches.
    return rxHex.mid(index * 2, 2);
}

} // namespace

StartAnswer JudgeStartAnswer(const QString& rxHex, const QString& address) {
    if (rxHex.isEmpty())
        return StartAnswer::None;
    if (byteAt(rxHex, 0) != address || byteAt(rxHex, 1) != Fn::Text(Fn::Loader))
        return StartAnswer::Other;
    const QString letter = byteAt(rxHex, 2);
    if (letter == "53")
        return StartAnswer::Accepted;
    if (letter == "45")
        return StartAnswer::Error;
    return StartAnswer::Other;
}

LineAnswer JudgeLineAnswer(const QString& rxHex, const QString& address) {
    if (rxHex.isEmpty())
        return LineAnswer::None;
    // An answer from another device, or a letter the loader does not use, lets the next line go.
    if (byteAt(rxHex, 0) != address)
        return LineAnswer::Next;
    const QString letter = byteAt(rxHex, 1);
    if (letter == "52")
        return LineAnswer::Repeat;
    if (letter == "45")
        return LineAnswer::Error;
    if (letter == "46" || letter == "4F")
        return LineAnswer::Finished;
    return LineAnswer::Next;
}
