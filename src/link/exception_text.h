#pragma once
// What an exception answer (function code with bit 7 set) means, for the exchange log.
#include <QByteArray>
#include <QString>

// The meaning of an exception code: 01 to 04 by name, any other by its number.
QString ExceptionMeaning(uint8_t code);
// For an answer of at least address, function and code whose function has bit 7 set: the
// annotation to put after its bytes in the log; empty for any other answer.
QString ExceptionAnnotation(const QByteArray& answer);
