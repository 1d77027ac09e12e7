#pragma once
// The serial-number write of the answer panel: the number typed in the serial-number field goes
// into the device at the address field's bus address and into the serial-number list of the
// device type last identified; and the key handling of that field.
#include <QChar>
#include <QString>

class AnswerPanel;
class Dialogs;
class FrameSender;
class QCheckBox;
class QWidget;
class TAlignEdit;
class TTimer;
struct SharedState;

class SerialNumberWriter {
public:
    SerialNumberWriter(AnswerPanel& panel, SharedState& state, FrameSender& sender, TTimer& timeOut,
                       Dialogs& dialogs, TAlignEdit* editAdres, QCheckBox* hexAdr);

    // Every error from reading the number to the send ends in "Ошибка в серийном номере.".
    void BtnSNSendClick();

    void EditSNKeyPress(QChar& key);
    void EditSNKeyUp();

private:
    // Looks the number up, asks before writing a listed number again, records it and sends it.
    void writeNumber();
    void refuse(const QString& message, QWidget* focus);

    AnswerPanel& panel_;
    SharedState& state_;
    FrameSender& sender_;
    TTimer& timeOut_;
    Dialogs& dialogs_;
    TAlignEdit* editAdres_;
    QCheckBox* hexAdr_;
};
