#include "protocol/serial_number_writer.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "link/shared_state.h"
#include "platform/ui/colors.h"
#include "platform/dialogs.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/device_writes.h"
#include "protocol/serial_list_append.h"
#include "protocol/serial_number_write.h"
#include "protocol/write_messages.h"

#include <QCheckBox>
#include <QDate>
#include <QGuiApplication>
#include <exception>

SerialNumberWriter::SerialNumberWriter(AnswerPanel& panel, SharedState& state, FrameSender& sender,
                                       TTimer& timeOut, Dialogs& dialogs, TAlignEdit* editAdres,
                                       QCheckBox* hexAdr)
    : panel_(panel), state_(state), sender_(sender), timeOut_(timeOut), dialogs_(dialogs),
      editAdres_(editAdres), hexAdr_(hexAdr) {
    panel_.EditSN->OnKeyPress = [this](QChar& key) { EditSNKeyPress(key); };
    panel_.EditSN->OnKeyUp = [this](int) { EditSNKeyUp(); };
}

void SerialNumberWriter::refuse(const QString& message, QWidget* focus) {
    dialogs_.showMessage(message);
    if (focus)
        focus->setFocus();
}

void SerialNumberWriter::BtnSNSendClick() {
    if (sender_.Line().Refuse())
        return;
    // Armed before any check: a refused click still closes the port one window later.
    timeOut_.SetEnabled(true);
    if (editAdres_->Text().isEmpty())
        return refuse(WriteMessage::AddressFieldEmpty, editAdres_);
    if (panel_.EditSN->Text().isEmpty())
        return refuse(WriteMessage::SerialEmpty, panel_.EditSN);
    try {
        writeNumber();
    } catch (const std::exception&) {
        // Whatever reached the list before the error stays there.
        dialogs_.showMessage(WriteMessage::SerialError);
    }
}

void SerialNumberWriter::writeNumber() {
    const QString serialText = panel_.EditSN->Text();
    // A number above 16777215 would not fit the request's three bytes.
    const std::optional<int> number = SerialNumberToWrite(serialText);
    if (!number)
        return refuse(WriteMessage::SerialError, nullptr);

    const bool hex = hexAdr_->isChecked();
    if (!hex && StrToInt(editAdres_->Text()) > MaxBusAddress)
        return refuse(WriteMessage::CheckAddress, editAdres_);
    const QString address = DeviceAddressText(editAdres_->Text(), hex);
    // Checked before the list is touched: a number is recorded only when its frame can go out.
    if (address.size() % 2 != 0)
        return refuse(WriteMessage::BadInput, editAdres_);

    // Another station on the same list waits while this one looks up and records its number.
    const QString listPath = state_.SerialListFileName;
    SerialListLock lock(listPath);
    lock.Acquire();
    if (SerialListFileHolds(listPath, *number)) {
        // The user may take as long as he likes to answer: the other stations are not held up.
        lock.Release();
        const BoxResult answer = dialogs_.messageBox(WriteMessage::SerialExists(serialText),
                                                     QGuiApplication::applicationDisplayName(),
                                                     BoxKind::Error, BoxButtons::OkCancel);
        if (answer != BoxResult::Ok)
            return refuse(WriteMessage::WriteCancelled, nullptr);
        lock.Acquire();
    }
    RecordSerialEntry(listPath, SerialEntryLine(serialText, QDate::currentDate()), state_.ModelShortName);
    lock.Release();

    sender_.SendFrame(address, QStringLiteral("30"), SerialWriteData(*number));
}

void SerialNumberWriter::EditSNKeyPress(QChar& key) {
    key = FilterSerialKey(panel_.EditSN->Text(), key);
}

void SerialNumberWriter::EditSNKeyUp() {
    TAlignEdit* field = panel_.EditSN;
    // An empty field keeps whatever colour it had.
    if (field->Text().isEmpty())
        return;
    field->SetColor(SerialTextAcceptable(field->Text()) ? WindowColor() : ErrorColor());
}
