#pragma once
// The writes of the answer panel: the new bus address and line speed, the status and control
// registers, the clock and the date, each sent to the bus address of the address field; and the
// key handling of the new-address field.
#include <QChar>
#include <QString>

class AnswerPanel;
class Dialogs;
class FrameSender;
class QCheckBox;
class QWidget;
class TAlignEdit;
class TTimer;

class AnswerWrites {
public:
    // editAdres and hexAdr are the request fields' address and its HEX box; pause100 is the
    // window's 100 ms pause timer, whose ticks this class handles.
    AnswerWrites(AnswerPanel& panel, FrameSender& sender, TTimer& timeOut, TTimer& pause100, Dialogs& dialogs,
                 TAlignEdit* editAdres, QCheckBox* hexAdr);

    // Each raises the errors of the conversions and of the send (EConvertError, ECommsError).
    void BtnAnsSendClick();
    void BtnRegSendClick();
    void BtnTimeSendClick();

    void EditAnswerAdr1KeyPress(QChar& key);
    void EditAnswerAdr1KeyUp();
    void Pause100Timer();

private:
    bool hexAddress() const;
    // A decimal address above 255 has no two-digit form: refused with its message.
    bool refusedAsTooLarge();
    // An address that is no whole number of bytes ("12C" in HEX mode) is refused as the poll
    // refuses it, before anything is sent.
    bool refusedAsNoByte(const QString& address);
    void refuse(const QString& message, QWidget* focus);

    AnswerPanel& panel_;
    FrameSender& sender_;
    TTimer& timeOut_;
    TTimer& pause100_;
    Dialogs& dialogs_;
    TAlignEdit* editAdres_;
    QCheckBox* hexAdr_;
};
