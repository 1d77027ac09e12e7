#pragma once
// Turns each received answer into the values it shows and hands them on: the answer panel shows
// them, the poll takes its next step from them. Clock and date answers are read only while a
// poll runs.
#include "protocol/answer_layouts.h"
#include "protocol/device_types.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class Poll;
struct SharedState;

// What an identification answer tells about the device.
struct DeviceIdentity {
    QString typeText; // model name, " ver. ", version
    BitNames bitNames;
    int serialNumber = 0;
    // Whether the number may be written over; empty when the serial-number list could not be read.
    std::optional<bool> serialWritable;
};

struct DecodedAnswer {
    QString address; // the answer's bus address as two hex digits
    // Other as well for a clock or date answer outside a poll: nothing of it is read.
    AnswerKind kind = AnswerKind::Other;
    // Shorter than its layout: nothing of it is shown.
    bool tooShort = false;
    RegisterDisplay registers;            // a register read
    std::optional<DeviceIdentity> device; // an identification
    std::optional<QString> timeText;      // a clock answer with decimal digits
    std::optional<QDate> date;            // a date answer
};

class AnswerDecoder : public QObject {
    Q_OBJECT
public:
    AnswerDecoder(SharedState& state, Poll& poll, QObject* parent = nullptr);

    // The address, function ("BadVersion2B" while an identification answer is awaited) and data
    // text of one answer, checksum digits included. Raises the errors of the table files and of
    // an impossible date; neither the poll's step nor the ending then follows.
    void DecodeAnswer(const QString& address, const QString& function, const QString& data);

signals:
    // The values of one answer, before the poll sends its next request.
    void decoded(const DecodedAnswer& answer);
    // Every answer decoded without an error ends here, after the poll's step.
    void ended();

private:
    void identify(DecodedAnswer& answer, const QString& data);

    SharedState& state_;
    Poll& poll_;
};
