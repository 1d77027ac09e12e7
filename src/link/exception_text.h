#pragma once
// What an exception answer (function code with bit 7 set) means, for the exchange log.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The meaning of an exception code: 01 to 04 by name, any other by its number.
QString ExceptionMeaning(uint8_t code);
// For an exception answer to a request of the given function (below 80 hex: the answer's function
// is the request's with bit 7 added, then the code): the annotation to put after its bytes in the
// log; empty for any other answer, and for any answer when no request is known.
QString ExceptionAnnotation(const QByteArray& answer, std::optional<uint8_t> requestFunction);
