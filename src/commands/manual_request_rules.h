#pragma once
// The rules of a request composed by hand: how the address and function code fields turn into the
// bytes of a frame, and what keeps a request from being sent.
#include "commands/request_field_rules.h"

#include <QString>
#include <optional>
#include <variant>

struct ManualRequestTexts {
    static const QString AddressTooBigMessage;
    static const QString CommandTooBigMessage;
    static const QString OddLengthMessage;
    static const QString AddressEmptyMessage;
    static const QString CommandEmptyMessage;
};

// The fields as typed, each byte field with its HEX box.
struct ManualRequestFields {
    QString address;
    bool addressHex = false;
    QString command;
    bool commandHex = false;
    QString data;
};

// A request ready for the frame: address, function code and data as hex text.
struct ManualRequest {
    QString address;
    QString command;
    QString data;

    bool operator==(const ManualRequest&) const = default;
};

// Why a request is not sent: the message to show, and the field that takes the focus, if any.
struct ManualRequestRefusal {
    QString message;
    std::optional<RequestField> focus;

    bool operator==(const ManualRequestRefusal&) const = default;
};

// A byte field as hex text: hex text as it is (possibly empty), decimal text as at least two hex
// digits; nothing for a decimal value above 255. Raises EConvertError for decimal text that is
// not a number.
std::optional<QString> RequestByteHex(const QString& text, bool hex);

// The request, or the first check it fails: the address, then the function code are read (a
// conversion error raised there ends it), then the length must be even and neither byte empty.
std::variant<ManualRequest, ManualRequestRefusal> BuildManualRequest(const ManualRequestFields& fields);
