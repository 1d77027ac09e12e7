/*
 * Wires the firmware panel to the upload. The upload's signals drive the panel's Show methods
 * directly, while the menu command and the two buttons run through this handler. Choosing a file
 * opens the file dialog, checks the file with the upload and reports any refusal. The main
 * button's caption decides whether a press aborts, starts or only resets. The menu command and the
 * main button run inside Guarded with the dialogs, and a start must first get the line from
 * LineUse.
 */
#include "firmware/ui/firmware_panel_handler.h"

#include "firmware/firmware_upload.h"
#include "firmware/ui/firmware_panel.h"
#include "link/line_use.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QPushButton>

FirmwarePanelHandler::FirmwarePanelHandler(FirmwarePanel& panel, FirmwareUpload& upload, Dialogs& dialogs,
                                           LineUse& line,
                                           std::function<std::optional<QString>()> readAddressHex,
                                           QWidget* addressField, QAction* choose, QObject* parent)
    : QObject(parent), panel_(panel), upload_(upload), dialogs_(dialogs), line_(line),
      readAddressHex_(std::move(readAddressHex)), addressField_(addressField) {
    connect(&upload_, &FirmwareUpload::began, &panel_, &FirmwarePanel::ShowRunning);
    connect(&upload_, &FirmwareUpload::progressed, &panel_, &FirmwarePanel::ShowProgress);
    connect(&upload_, &FirmwareUpload::progressTextChanged, &panel_, &FirmwarePanel::ShowProgressText);
    connect(&upload_, &FirmwareUpload::ready, &panel_, &FirmwarePanel::ShowReady);
    connect(&upload_, &FirmwareUpload::dismissed, &panel_, &FirmwarePanel::ShowDismissed);
    connect(&upload_, &FirmwareUpload::succeeded, &panel_, &FirmwarePanel::ShowSucceeded);
    connect(&upload_, &FirmwareUpload::ended, &panel_, &FirmwarePanel::ShowEnded);

    // Without a menu command this handler offers no way to choose a file.
    if (choose)
        connect(choose, &QAction::triggered, this, [this] { Guarded(dialogs_, [this] { N7Click(); }); });
    connect(panel_.BitBtnFW, &QPushButton::clicked, this, [this] {
        // The press that aborts an upload always passes; a start waits for a free line.
        if (upload_.Running() || !line_.Refuse(LineUser::Upload))
            Guarded(dialogs_, [this] { BitBtnFWClick(); });
    });
    connect(panel_.BitBtnFWCancel, &QPushButton::clicked, this, [this] { BitBtnFWCancelClick(); });
}

void FirmwarePanelHandler::N7Click() {
    if (upload_.Running())
        return;
    upload_.BeginChoice();
    // The dialog opens on the last chosen name. An empty result counts as a cancel and leaves that
    // name unchanged.
    const QString path = dialogs_.openFile(FileDialogRequest{{}, {}, {}, dialogFileName_});
    if (path.isEmpty()) {
        panel_.ShowNoChoice();
        return;
    }
    dialogFileName_ = path;
    const FirmwareFileCheck check = upload_.Choose(path);
    // The caption and path are set before any message. A refused file leaves the caption at
    // UpdateCaption, so a later press only resets.
    panel_.ShowChosen(path, check.accepted());
    if (!check.accepted())
        dialogs_.showMessage(check.kind == FirmwareFileCheck::Kind::NotIntelHex
                                 ? FirmwareUpload::NotIntelHexMessage
                                 : BadFirmwareLineMessage(check));
    panel_.ShowChoiceDone(path);
}

void FirmwarePanelHandler::BitBtnFWClick() {
    // The caption is read once, before any dialog, so the choice below follows the state at the
    // moment of the press.
    const QString caption = panel_.BitBtnFW->text();
    if (caption == FirmwarePanel::AbortCaption) {
        upload_.Abort();
        return;
    }
    // After an abort the panel is ready again while the upload still unwinds beneath this press.
    if (upload_.Running())
        return;
    const std::optional<QString> address = readAddressHex_();
    // No value means the address field has already refused its text, so nothing more is said here.
    if (!address)
        return;
    // An empty address resets the upload as well as warning. An address like "123", three digits,
    // only warns and leaves the upload as it was. "1A" passes.
    if (address->isEmpty()) {
        dialogs_.showMessage(FirmwareUpload::AddressEmptyMessage);
        upload_.Reset();
        focusAddress();
        return;
    }
    if (address->size() > 2) {
        dialogs_.showMessage(FirmwareUpload::AddressInvalidMessage);
        focusAddress();
        return;
    }
    // Any caption other than StartCaption, or no accepted file, resets the upload instead of
    // starting it.
    if (caption != FirmwarePanel::StartCaption || upload_.AcceptedPath().isEmpty()) {
        upload_.Reset();
        return;
    }
    // The path is taken from the field, trimmed, not from AcceptedPath.
    upload_.Start(*address, panel_.AlignEditFW->Text().trimmed());
}

void FirmwarePanelHandler::BitBtnFWCancelClick() {
    upload_.Cancel();
}

void FirmwarePanelHandler::focusAddress() {
    if (addressField_)
        addressField_->setFocus();
}
