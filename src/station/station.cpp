/*
 * Drives the session's exchange, poller, writers and firmware upload without the window, one
 * operation per public call, and turns each into a StationOutcome with an exit code. Every
 * operation runs begin(), then its steps inside attempt(), then finish(). begin drains pending
 * events and clears what was heard; attempt maps thrown errors to exits; finish closes a running
 * window and gathers the shown messages. The constructor's hooks fill Heard with raw answers,
 * decoded answers, window closes, silent windows and line failures. The judge steps read Heard
 * after waitUntil has run an event loop until their condition holds. Run::end keeps only the first
 * verdict.
 */
#include "station/station.h"

#include "commands/manual_request_rules.h"
#include "firmware/firmware_file_check.h"
#include "link/com_ports.h"
#include "link/exception_text.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/function_codes.h"
#include "link/line_feedback_rules.h"
#include "link/line_use.h"
#include "platform/comm32.h"
#include "platform/errors.h"
#include "platform/serial_transport.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/device_types.h"
#include "protocol/device_writes.h"
#include "protocol/poll.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"
#include "protocol/serial_number_write.h"
#include "protocol/write_messages.h"
#include "register/register_link.h"
#include "session/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

// The station's own texts, where the window shows nothing (it greys a button out, or leaves an
// answer to its log).
const QString LineBusyMessage = QStringLiteral("Линия занята другой операцией.");
// Used when a poll or write ends without the answers it waited for.
const QString AnswerUnreadMessage = QStringLiteral("Ответ устройства не прочитан.");
// Names the function and the exception code in hex with its meaning.
QString DeviceExceptionMessage(const QString& function, uint8_t code) {
    return QStringLiteral("Устройство отклонило запрос %1: исключение %2, %3.")
        .arg(function, HexByte(code), ExceptionMeaning(code));
}
// Names the serial list's file, since a device that is missing from the list and a list that is
// not found end the same way.
QString SerialNotWritableMessage(const QString& listPath) {
    return QStringLiteral("Серийный номер этого устройства записывать нельзя: его нет в списке "
                          "серийных номеров или список %1 не найден.")
        .arg(listPath);
}

// A function code with the high bit set counts as an exception answer, except the loader's code.
// For example, "83" reads as 0x83 and counts. Text that is not hex is no exception.
bool isException(const QString& function) {
    bool ok = false;
    const int code = function.toInt(&ok, 16);
    return ok && (code & 0x80) && code != Fn::Loader;
}

} // namespace

// What the line delivered during the current operation. The constructor's hooks fill it, and
// begin() and writeSerial clear it.
struct Station::Heard {
    struct Answer {
        QString address;
        QString function;
        QString data;
    };
    // Raw answers, in arrival order, taken before decoding; judgeAnswers counts these against the
    // frames it expects.
    QList<Answer> answers;
    QList<DecodedAnswer> decoded;
    bool windowClosed = false;
    // Set when a window closed without an answer; its text becomes the NoAnswer message.
    std::optional<SilentWindow> silent;
    bool lineFailed = false;

    // Resets by assigning a fresh object, so any field is cleared with its default.
    void clear() { *this = Heard(); }
};

// One operation's timing and verdict, created by begin() and closed by finish().
struct Station::Run {
    QElapsedTimer clock;
    StationOutcome outcome;
    // Set once the outcome is known; finish() keeps it.
    bool judged = false;
    // Only the first call sets anything: a later end, including finish's Ok, leaves the exit and
    // message alone. An empty message here may be filled in by finish from the last shown message.
    void end(StationExit exit, const QString& message = {}) {
        if (judged)
            return;
        judged = true;
        outcome.exit = exit;
        if (!message.isEmpty())
            outcome.message = message;
    }
};

Station::Station(std::unique_ptr<SerialTransport> transport, const QString& programDir, ConfirmPolicy policy)
    : dialogs_(policy), session_(std::make_unique<Session>(dialogs_, std::move(transport))),
      heard_(std::make_unique<Heard>()) {
    SharedState& state = session_->State;
    // A trailing "/" is added so file names can be joined directly; an empty folder stays empty
    // rather than becoming "/".
    state.ProgramDir = programDir.endsWith(u'/') || programDir.isEmpty() ? programDir : programDir + u'/';
    ExchangeCycle& exchange = *session_->Exchange;
    // One port for the whole run, as an adapter in a fixture slot is: it is opened by the first
    // send and closed with the station (or by a failure, and opened again by the next send).
    exchange.HoldPortBetweenWindows(true);
    // Each message is a line of the exchange log too, where the window's log has none.
    dialogs_.OnRecorded = [&exchange](const QString& text) { exchange.LogNote(text); };
    // Every register note goes into the messages, and registerProblem_ keeps only the last problem
    // note.
    QObject::connect(session_.get(), &Session::registerNoted, session_.get(),
                     [this](const QString& note, bool problem) {
                         registerNotes_ << note;
                         if (problem)
                             registerProblem_ = note;
                     });
    // The answers are seen as they reach the decoder, so that an exception answer is told apart.
    exchange.DecodeAnswer = [this, decode = exchange.DecodeAnswer](
                                const QString& address, const QString& function, const QString& data) {
        // The raw answer is recorded before the earlier decoder runs, so it is in the list even if
        // decoding throws.
        heard_->answers.append({address, function, data});
        decode(address, function, data);
    };
    QObject::connect(session_->Decoder.get(), &AnswerDecoder::decoded, session_.get(),
                     [this](const DecodedAnswer& answer) { heard_->decoded.append(answer); });
    QObject::connect(&exchange, &ExchangeCycle::windowClosed, session_.get(),
                     [this] { heard_->windowClosed = true; });
    QObject::connect(&exchange, &ExchangeCycle::windowClosedSilent, session_.get(),
                     [this](const SilentWindow& window) { heard_->silent = window; });
    TComm32& comm = *session_->Comm32;
    // The earlier report is kept and called after the flag is set, so a line failure still reaches
    // it.
    comm.OnLineFailure = [this, report = comm.OnLineFailure](const QString& text) {
        heard_->lineFailed = true;
        report(text);
    };
}

Station::~Station() = default;

Session& Station::Core() {
    return *session_;
}

// If the condition already holds, no loop starts, which covers an answer that came in during the
// send. Otherwise the condition is checked again at each decoder end, window close and upload end;
// nothing else quits the loop.
void Station::waitUntil(const std::function<bool()>& done) {
    if (done())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(session_->Decoder.get(), &AnswerDecoder::ended, &loop, check);
    QObject::connect(session_->Exchange, &ExchangeCycle::windowClosed, &loop, check);
    QObject::connect(session_->FirmwareUpdate, &FirmwareUpload::ended, &loop, check);
    // An error raised by the decoder ends an answer without `ended`; the window's close follows.
    loop.exec();
}

StationOutcome Station::finish(Run& run) {
    // The next operation starts after the window has closed, as a click does: a window left
    // running would end under it.
    if (session_->Exchange->TimeOut()->Enabled())
        session_->Exchange->CloseWindowEarly();
    // Ok takes effect only when no earlier step has judged the run.
    run.end(StationExit::Ok);
    // The dialog messages come first, then the register notes.
    run.outcome.messages = dialogs_.Messages() + registerNotes_;
    run.outcome.registerProblem = registerProblem_;
    // An outcome without a message of its own takes the last one shown, such as a refusal's text.
    if (run.outcome.message.isEmpty() && !run.outcome.messages.isEmpty())
        run.outcome.message = run.outcome.messages.last();
    // The time counted since begin() started the clock, including any poll that writeSerial runs
    // first.
    run.outcome.durationMs = run.clock.elapsed();
    return run.outcome;
}

// Port errors give Port, conversion errors Refused, input/output errors the caller's fileExit, and
// other platform or standard errors Internal. Each text is also shown, so it is listed among the
// messages. fileExit is SerialList for writeSerial and FirmwareFile for the firmware check in
// Flash.
void Station::attempt(Run& run, StationExit fileExit, const std::function<void()>& step) {
    try {
        step();
    } catch (const ECommsError& e) {
        dialogs_.showError(e.text());
        run.end(StationExit::Port);
    } catch (const EConvertError& e) {
        dialogs_.showError(e.text());
        run.end(StationExit::Refused);
    } catch (const EInOutError& e) {
        dialogs_.showError(e.text());
        run.end(fileExit);
    } catch (const PlatformError& e) {
        dialogs_.showError(e.text());
        run.end(StationExit::Internal);
    } catch (const std::exception& e) {
        dialogs_.showError(QString::fromLocal8Bit(e.what()));
        run.end(StationExit::Internal);
    }
}

Station::Run Station::begin() {
    // What happened on the line since the last operation ended (a loss of the port reported from
    // the event queue, a late answer) belongs to no operation: it is handled before this one starts.
    QCoreApplication::processEvents();
    dialogs_.Clear();
    registerNotes_.clear();
    registerProblem_.clear();
    heard_->clear();
    Run run;
    run.clock.start();
    return run;
}

// lowest is 1 for polls and writes and 0 for Flash, which therefore accepts address 0. Address 0
// below lowest gets AddressZero, a number above MaxRequestByte gets AddressTooBig, and a negative
// number gets BadInput.
bool Station::refusedAddress(Run& run, int address, int lowest) {
    if (address >= lowest && address <= MaxRequestByte)
        return false;
    // The window's address field holds no such number: its own rules say so.
    const QString message = address > MaxRequestByte ? ManualRequestTexts::AddressTooBigMessage
                            : address == 0           ? WriteMessage::AddressZero
                                                     : WriteMessage::BadInput;
    dialogs_.showMessage(message);
    run.end(StationExit::Refused, message);
    return true;
}

// How a send that did not go out ended: the port, or a rule's refusal (its message is shown).
void Station::judgeNotSent(Run& run) {
    // A line failure or the no-port message gives Port. No message at all means the send was
    // refused without a word, counted as Internal with the busy text. Any other message is a
    // rule's refusal.
    const QStringList& shown = dialogs_.Messages();
    if (heard_->lineFailed || shown.contains(NoComPortMessage))
        run.end(StationExit::Port);
    else if (shown.isEmpty())
        run.end(StationExit::Internal, LineBusyMessage);
    else
        run.end(StationExit::Refused);
}

// Waits for frames raw answers or the window's close; the clock-and-date write expects two. An
// exception answer wins over everything else. After that, a line failure, a silent window and too
// few answers are checked in that order.
void Station::judgeAnswers(Run& run, int frames) {
    waitUntil([this, frames] { return heard_->answers.size() >= frames || heard_->windowClosed; });
    for (const Heard::Answer& answer : heard_->answers) {
        if (isException(answer.function)) {
            // The data is frame text, and its first two characters are the exception code byte;
            // empty data gives code 0.
            const QByteArray code = FrameTextToBytes(answer.data.left(2));
            run.end(StationExit::DeviceError,
                    DeviceExceptionMessage(answer.function, code.isEmpty() ? 0 : uint8_t(code[0])));
            return;
        }
    }
    if (heard_->lineFailed)
        run.end(StationExit::Port);
    else if (heard_->silent)
        run.end(StationExit::NoAnswer, SilentWindowText(*heard_->silent));
    else if (heard_->answers.size() < frames)
        run.end(StationExit::NoAnswer, AnswerUnreadMessage);
}

StationOutcome Station::Poll(int address) {
    Run run = begin();
    runPoll(address, run);
    return finish(run);
}

// Poller->Begin returning false means the line is held by another operation.
void Station::runPoll(int address, Run& run) {
    if (refusedAddress(run, address, 1))
        return;
    attempt(run, StationExit::Internal, [&] {
        if (!session_->Poller->Begin()) {
            run.end(StationExit::Internal, LineBusyMessage);
            return;
        }
        const std::optional<QString> hex = RequestByteHex(QString::number(address), false);
        if (!hex || session_->Poller->Start(*hex) != PollStart::Sent) {
            judgeNotSent(run);
            return;
        }
        // Waits until the window closes or the latest decoded answer is a date.
        waitUntil([this] {
            return heard_->windowClosed ||
                   (!heard_->decoded.isEmpty() && heard_->decoded.last().kind == AnswerKind::Date);
        });
    });
    PollReading reading;
    // The reading is built from every decoded answer even after a failed attempt, skipping answers
    // too short to decode. A later answer of the same kind overwrites an earlier one; only a date
    // marks it complete.
    for (const DecodedAnswer& answer : heard_->decoded) {
        if (answer.tooShort)
            continue;
        reading.address = answer.address;
        switch (answer.kind) {
        case AnswerKind::RegisterRead:
            reading.registers = answer.registers;
            break;
        case AnswerKind::Identification:
            if (answer.device) {
                reading.typeText = answer.device->typeText;
                reading.bitNames = answer.device->bitNames;
                reading.serialWritable = answer.device->serialWritable;
            }
            break;
        case AnswerKind::Clock:
            reading.timeText = answer.timeText;
            break;
        case AnswerKind::Date:
            reading.date = answer.date;
            reading.complete = true;
            break;
        case AnswerKind::Other:
            break;
        }
    }
    // The identification is decoded again from the raw data for its type code. A successful one
    // records this address as identified, even if the operation later ends badly, and writeSerial
    // then skips its own poll.
    for (const Heard::Answer& answer : heard_->answers) {
        if (AnswerKindOf(answer.function) != AnswerKind::Identification)
            continue;
        const Identification ident = DecodeIdentificationAnswer(answer.data);
        if (ident.tooShort)
            continue;
        reading.identification = ident;
        // A failed type lookup ends the run as Internal through attempt, while the identification
        // stays recorded.
        attempt(run, StationExit::Internal, [&] {
            reading.modelName = LookupDeviceType(session_->State.ProgramDir,
                                                 session_->State.DeviceTypeFileName, ident.typeCode)
                                    .modelName;
        });
        identifiedAddress_ = address;
        identifiedReading_ = reading;
    }
    // An earlier verdict (busy line, unsent poll, thrown error) leaves outcome.reading unset.
    if (run.judged)
        return;
    run.outcome.reading = reading;
    // Every exception answer is passed to end, but only the first one counts.
    for (const Heard::Answer& answer : heard_->answers) {
        if (isException(answer.function)) {
            const QByteArray code = FrameTextToBytes(answer.data.left(2));
            run.end(StationExit::DeviceError,
                    DeviceExceptionMessage(answer.function, code.isEmpty() ? 0 : uint8_t(code[0])));
        }
    }
    if (heard_->lineFailed)
        run.end(StationExit::Port);
    else if (heard_->silent)
        run.end(StationExit::NoAnswer, SilentWindowText(*heard_->silent));
    else if (!reading.complete)
        run.end(StationExit::NoAnswer, AnswerUnreadMessage);
}

StationOutcome Station::WriteAddressAndSpeed(int address, int newAddress, int speedItem) {
    Run run = begin();
    if (refusedAddress(run, address, 1))
        return finish(run);
    // The new-address field holds digits only, and the speed list its eight speeds.
    if (newAddress < 0) {
        dialogs_.showMessage(WriteMessage::CheckNewAddress);
        run.end(StationExit::Refused);
        return finish(run);
    }
    // speedItem is 0-based and speed codes start at 1, so item 3 is checked as code 4. A negative
    // item skips this check.
    if (speedItem >= 0 && !SpeedIndexOfCode(speedItem + 1)) {
        dialogs_.showMessage(WriteMessage::BadSpeed);
        run.end(StationExit::Refused);
        return finish(run);
    }
    attempt(run, StationExit::Internal, [&] {
        const WriteResult result = session_->Writes->WriteAddressAndSpeed(
            AddressField{QString::number(address), false}, QString::number(newAddress), speedItem);
        if (result.sent)
            judgeAnswers(run, 1);
        else
            judgeNotSent(run);
    });
    return finish(run);
}

StationOutcome Station::WriteRegisters(int address, const std::array<bool, 8>& status,
                                       const std::array<bool, 8>& control) {
    Run run = begin();
    if (refusedAddress(run, address, 1))
        return finish(run);
    attempt(run, StationExit::Internal, [&] {
        // The answer panel's address field, which the window checks only, holds the device's address.
        const QString field = QString::number(address);
        const WriteResult result =
            session_->Writes->WriteRegisters(AddressField{field, false}, field, status, control);
        if (result.sent)
            judgeAnswers(run, 1);
        else
            judgeNotSent(run);
    });
    return finish(run);
}

StationOutcome Station::WriteClockAndDate(int address, QTime time, QDate date) {
    Run run = begin();
    if (refusedAddress(run, address, 1))
        return finish(run);
    attempt(run, StationExit::Internal, [&] {
        // The time field as the window's mask fills it; an invalid time leaves it blank.
        const QString timeText =
            time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QStringLiteral("  :  ");
        const WriteResult result = session_->Writes->WriteClockAndDate(
            AddressField{QString::number(address), false}, timeText, date);
        // The clock-and-date write waits for two answers.
        if (result.sent)
            judgeAnswers(run, 2);
        else
            judgeNotSent(run);
    });
    return finish(run);
}

StationOutcome Station::WriteSerial(int address, int number) {
    return writeSerial(address, number);
}

StationOutcome Station::WriteSerialNext(int address) {
    return writeSerial(address, std::nullopt);
}

StationOutcome Station::writeSerial(int address, std::optional<int> number) {
    Run run = begin();
    if (refusedAddress(run, address, 1))
        return finish(run);
    // A given number is checked before any poll or port use.
    if (number && !SerialNumberToWrite(QString::number(*number))) {
        dialogs_.showMessage(WriteMessage::SerialError);
        run.end(StationExit::Refused);
        return finish(run);
    }
    // Polls first unless the last identification was at this address; any verdict from that poll
    // ends the write.
    if (identifiedAddress_ != address) {
        runPoll(address, run);
        if (run.judged)
            return finish(run);
        // The poll's window closed; the write opens its own.
        if (session_->Exchange->TimeOut()->Enabled())
            session_->Exchange->CloseWindowEarly();
        // Clears the poll's answers, so judgeAnswers counts only the write's.
        heard_->clear();
    }
    SharedState& state = session_->State;
    const std::optional<PollReading>& reading = identifiedReading_;
    if (reading && reading->serialWritable != true) {
        // The window greys the write out; a list that could not be read has said why already.
        run.end(StationExit::SerialList,
                reading->serialWritable ? SerialNotWritableMessage(state.SerialListFileName) : QString());
        return finish(run);
    }
    attempt(run, StationExit::SerialList, [&] {
        // The write takes a lost port for an error of the number: the port is opened first, so a
        // lost one says so and no number is reserved for a device that cannot be reached.
        if (!session_->Exchange->OpenIfNeeded()) {
            judgeNotSent(run);
            return;
        }
        if (!number) {
            // A line's register gives the number (never below the list's next), under the list's
            // lock, so the list records what the register holds; refused, the list is untouched.
            RegisterLink* shared = session_->Register();
            const QString list = state.SerialListFileName;
            QString takeover;
            // ReserveNextSerial passes the list's next number to the lambda. Without a register
            // link that number is used as it is. With one, the link's reserved number is used, and
            // a link error, thrown as EInOutError, ends the run as SerialList through attempt.
            number = ReserveNextSerial(
                list, QDate::currentDate(),
                [&](int next) {
                    if (!shared)
                        return next;
                    const RegisterResult reserved = shared->ReserveNext(SerialListTypeCode(list), next, address);
                    if (!reserved.ok())
                        throw EInOutError(reserved.error);
                    return *reserved.number;
                },
                &takeover);
            // Any takeover text from the reservation goes to the exchange log.
            if (!takeover.isEmpty())
                session_->Exchange->LogNote(takeover);
            if (shared)
                session_->RegisterAsked();
            // The list holds the reserved number now: its question is answered by this station.
            dialogs_.AllowOnce(WriteMessage::SerialExists(QString::number(*number)));
        }
        // Set before the write, so a write that fails still reports the number tried.
        run.outcome.serialNumber = number;
        const SerialNumberRequest request{AddressField{QString::number(address), false},
                                          QString::number(*number), state.SerialListFileName,
                                          state.ModelShortName};
        const WriteResult result = session_->SerialWriter->Write(request);
        if (result.sent) {
            judgeAnswers(run, 1);
            return;
        }
        // When the write did not go out, a serial error, a cancel or a register message as the
        // last shown message is a serial-list outcome; anything else is judged as an unsent send.
        const QStringList& shown = dialogs_.Messages();
        if (!shown.isEmpty() &&
            (shown.last() == WriteMessage::SerialError || shown.last() == WriteMessage::WriteCancelled ||
             shown.last().startsWith(RegisterMessagePrefix)))
            run.end(StationExit::SerialList);
        else
            judgeNotSent(run);
    });
    return finish(run);
}

StationOutcome Station::Flash(int address, const QString& path, const Progress& progress) {
    Run run = begin();
    if (refusedAddress(run, address, 0))
        return finish(run);
    FirmwareUpload& upload = *session_->FirmwareUpdate;
    attempt(run, StationExit::FirmwareFile, [&] {
        // The file is checked before the line is taken, so a rejected file never reaches the line.
        upload.BeginChoice();
        const FirmwareFileCheck check = upload.Choose(path);
        if (!check.accepted()) {
            const QString message = check.kind == FirmwareFileCheck::Kind::NotIntelHex
                                        ? FirmwareUpload::NotIntelHexMessage
                                        : BadFirmwareLineMessage(check);
            dialogs_.showMessage(message);
            run.end(StationExit::FirmwareFile);
        }
    });
    if (run.judged)
        return finish(run);
    // A true answer from Refuse ends the run as a busy line.
    if (session_->Exchange->Line().Refuse(LineUser::Upload)) {
        run.end(StationExit::Internal, LineBusyMessage);
        return finish(run);
    }
    // The connections belong to a local object, so they are dropped when Flash returns and never
    // outlive run or progress.
    QObject context;
    QObject::connect(&upload, &FirmwareUpload::ended, &context,
                     [&run](FirmwareUpload::Ending ending) { run.outcome.firmwareEnding = ending; });
    if (progress)
        QObject::connect(&upload, &FirmwareUpload::progressed, &context,
                         [&upload, &progress](int sent) { progress(sent, upload.ProgressMaximum()); });
    attempt(run, StationExit::Port, [&] {
        // The address has already passed refusedAddress with lowest 0, so it is within range here.
        upload.Start(*RequestByteHex(QString::number(address), false), path);
        waitUntil([&upload] { return !upload.Running(); });
    });
    if (run.judged)
        return finish(run);
    using E = FirmwareUpload::Ending;
    // If no ending was heard, the run counts as Failed and exits as Internal. Otherwise each
    // ending maps to its exit: for example, NoStartAnswer gives NoAnswer and LineLost gives Port.
    switch (run.outcome.firmwareEnding.value_or(E::Failed)) {
    case E::Finished:
    case E::FileSent:
    case E::BroadcastSent:
        run.end(StationExit::Ok);
        break;
    case E::NoStartAnswer:
        run.end(StationExit::NoAnswer);
        break;
    case E::DeviceError:
    case E::DeviceSilent:
    case E::OtherStartAnswer:
        run.end(StationExit::LoaderEnding);
        break;
    case E::LineLost:
    case E::NotSent:
        run.end(StationExit::Port);
        break;
    case E::BadLine:
        run.end(StationExit::FirmwareFile);
        break;
    case E::Cancelled:
    case E::Failed:
        run.end(StationExit::Internal);
        break;
    }
    return finish(run);
}
