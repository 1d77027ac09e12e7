#pragma once
// The window's side of the poll, the answer and the writes: the poll button and the answer panel's
// buttons are wired here. Each handler reads its controls, calls its operation and shows what it
// reported; the decoder's values go into the answer panel.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AnswerDecoder;
class AnswerPanel;
class DeviceWrites;
class Dialogs;
class Poll;
class QCheckBox;
class QPushButton;
class SerialNumberWrite;
class TAlignEdit;
enum class WriteFocus;
struct AddressField;
struct SharedState;

// The request fields the poll and the writes address: the address as hex text (nothing after the
// field showed its refusal), the field itself and its HEX box.
struct AddressControls {
    std::function<std::optional<QString>()> readAddressHex;
    TAlignEdit* editAdres = nullptr;
    QCheckBox* hexAdr = nullptr;
};

struct ProtocolOperations {
    Poll& poll;
    AnswerDecoder& decoder;
    DeviceWrites& writes;
    SerialNumberWrite& serialWrite;
};

class ProtocolHandlers : public QObject {
    Q_OBJECT
public:
    ProtocolHandlers(AnswerPanel& panel, QPushButton& pollButton, AddressControls address,
                     ProtocolOperations operations, const SharedState& state, Dialogs& dialogs,
                     QObject* parent = nullptr);

    // Each raises the errors of its operation; a click runs it with the error box.
    void BtnAdrSendClick();
    void BtnAnsSendClick();
    void BtnRegSendClick();
    void BtnTimeSendClick();
    void BtnSNSendClick();

protected:
    // Enter in the address field polls, as a click on the poll button does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AddressField addressField() const;
    void focus(WriteFocus field);
    void onClick(QPushButton* button, void (ProtocolHandlers::*handler)());

    AnswerPanel& panel_;
    QPushButton& pollButton_;
    AddressControls address_;
    ProtocolOperations operations_;
    const SharedState& state_;
    Dialogs& dialogs_;
};
