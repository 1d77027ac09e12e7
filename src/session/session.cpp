/*
 * Builds one port's objects in the order they depend on each other: port, exchange, timer, poll,
 * decoder, writes, serial writer, upload. It wires the exchange's hooks so that every answer
 * reaches the register before the decoder. The register link is optional and UseRegister replaces
 * it. Each hook that asks the register then calls RegisterAsked, which logs the register's notes
 * and emits registerInDoubtChanged only when the numbers in doubt differ from those last told.
 */
#include "session/session.h"

#include "firmware/firmware_upload.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/error_explanation_rules.h"
#include "platform/serial_transport.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/device_writes.h"
#include "protocol/poll.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_write.h"
#include "register/register_link.h"

#include <QDir>

Session::Session(Dialogs& dialogs, std::unique_ptr<SerialTransport> transport, QObject* parent)
    : QObject(parent), Comm32(new TComm32(std::move(transport), this)),
      Exchange(new ExchangeCycle(*Comm32, State, dialogs, this)), Pause100(new TTimer(this, 100, false)),
      Poller(std::make_unique<Poll>(State, *Exchange, *Exchange->TimeOut(), dialogs)),
      Decoder(std::make_unique<AnswerDecoder>(State, *Poller)),
      Writes(std::make_unique<DeviceWrites>(*Exchange, *Exchange->TimeOut(), *Pause100, dialogs)),
      SerialWriter(std::make_unique<SerialNumberWrite>(*Exchange, *Exchange->TimeOut(), dialogs)),
      FirmwareUpdate(new FirmwareUpload(*Exchange, *Comm32, dialogs, this)) {
    Comm32->setObjectName("Comm32");
    Pause100->setObjectName("Pause100");
    // Each answer is first heard by the register, with its address as a number and the first two
    // characters of its data, and its notes are logged; only then is it decoded.
    Exchange->DecodeAnswer = [this](const QString& address, const QString& function, const QString& data) {
        if (register_) {
            register_->AnswerHeard(HexToInt(address), function, data.left(2));
            RegisterAsked();
        }
        Decoder->DecodeAnswer(address, function, data);
    };
    // A serial number read back resolves this station's numbers in doubt at that address; what
    // changed is a line of the log.
    connect(Decoder.get(), &AnswerDecoder::decoded, this, [this](const DecodedAnswer& answer) {
        // There is nothing to resolve without a register, a device in the answer, or a full-length
        // answer. The type comes from the serial list file's name, and an empty type means nothing
        // to look up.
        if (!register_ || !answer.device || answer.tooShort)
            return;
        const QString typeCode = SerialListTypeCode(State.SerialListFileName);
        if (typeCode.isEmpty())
            return;
        for (const QString& change : register_->ReadBack(typeCode, HexToInt(answer.address), answer.device->serialNumber))
            Exchange->LogNote(change);
        RegisterAsked();
    });
    SerialWriter->OnNote = [this](const QString& note) { Exchange->LogNote(note); };
    SerialWriter->OnRegisterAsked = [this] { RegisterAsked(); };
    // The register is told of a closed window before the poll is.
    connect(Exchange, &ExchangeCycle::windowClosed, this, [this] {
        if (register_) {
            if (const QString note = register_->WindowClosed(); !note.isEmpty())
                Exchange->LogNote(note);
            RegisterAsked();
        }
        Poller->WindowClosed();
    });
    // A line lost under an upload ends it with its own message; otherwise the system's text is
    // shown, and after it what to do on this port.
    Comm32->OnLineFailure = [this, &dialogs](const QString& text) {
        // LineFailed returning true means the upload took the failure and showed its own message.
        if (!FirmwareUpdate->LineFailed(text))
            dialogs.showError(text + u'\n' + PortFailureAdvice(Comm32->CommPort(), text));
    };
}

Session::~Session() = default;

void Session::UseRegister(const RegisterSettings& settings, const RegisterClaim& claim) {
    // The writer lets go of the old link first. earlier keeps that link alive to the end of the
    // call, so a new link for the same server can take its state with CarryFrom. A settings
    // without a server leaves register_ empty.
    SerialWriter->SetRegister(nullptr);
    std::unique_ptr<RegisterLink> earlier = std::move(register_);
    if (settings.Configured()) {
        register_ = std::make_unique<RegisterLink>(settings, claim);
        register_->SetBacklog(QDir(State.ProgramDir).filePath(QStringLiteral("register_backlog.txt")));
        if (earlier && earlier->Settings().ServerName() == settings.ServerName())
            register_->CarryFrom(*earlier);
        SerialWriter->SetRegister(register_.get());
    }
    // Runs in every case, so removing the register tells that no numbers are in doubt any more, if
    // some were.
    noteInDoubt();
}

void Session::logRegisterNotes() {
    if (!register_)
        return;
    // Ordinary notes are emitted with problem false, then the last problem, if any, with problem
    // true.
    for (const QString& note : register_->TakeNotes()) {
        Exchange->LogNote(note);
        emit registerNoted(note, false);
    }
    if (const QString problem = register_->TakeLastProblem(); !problem.isEmpty()) {
        Exchange->LogNote(problem);
        emit registerNoted(problem, true);
    }
}

void Session::noteInDoubt() {
    QList<std::pair<QString, int>> now;
    if (register_)
        for (const RegisterEntry& entry : register_->InDoubt())
            now.append({entry.typeCode, entry.number});
    // The lists are compared in order as type and number pairs, so a change of order alone also
    // counts as a change.
    if (now == inDoubtTold_)
        return;
    inDoubtTold_ = now;
    emit registerInDoubtChanged();
}
