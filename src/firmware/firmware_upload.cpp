#include "firmware/firmware_upload.h"

#include "firmware/firmware_file.h"
#include "firmware/firmware_frame.h"
#include "firmware/loader_answers.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_timing.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/error_explanation_rules.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/ttimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <exception>

const QString FirmwareUpload::NotIntelHexMessage = QStringLiteral("Формат файла не Intel HEX!");
const QString FirmwareUpload::AddressEmptyMessage = QStringLiteral("Поле Адрес пусто!");
const QString FirmwareUpload::AddressInvalidMessage = QStringLiteral("Некорректный ввод данных!");
const QString FirmwareUpload::CancelledMessage = QStringLiteral(" Загрузка прошивки отменена.");
const QString FirmwareUpload::NoStartAnswerMessage =
    QStringLiteral(" Датчик не ответил на запрос начать прошивку.");
const QString FirmwareUpload::DeviceErrorMessage = QStringLiteral(" Датчик сообщил об ошибке.");
const QString FirmwareUpload::DeviceSilentMessage = QStringLiteral("Датчик не отвечает.");
const QString FirmwareUpload::FinishedMessage = QStringLiteral(" Загрузка успешно завершена.");
const QString FirmwareUpload::FileSentMessage =
    QStringLiteral("Файл полностью передан. Загрузка успешно завершена.");
const QString FirmwareUpload::BroadcastSentMessage =
    QStringLiteral("Файл полностью передан. Загрузка завершена.");
const QString FirmwareUpload::UnexpectedErrorMessage =
    QStringLiteral("Непредвиденная ошибка. Загрузка прошивки прервана.");

QString FirmwareUpload::LineLostMessage(int fileLine) {
    if (fileLine == 0)
        return QStringLiteral("Линия связи потеряна при запросе начать прошивку. Загрузка прервана.");
    return QStringLiteral("Линия связи потеряна на строке %1 файла прошивки. Загрузка прервана.")
        .arg(fileLine);
}

namespace {

constexpr int TimeOutDuringUploadMs = 5000;
constexpr int TimeOutAfterUploadMs = 2000;
constexpr int DelayDuringUploadMs = 1;
constexpr int DelayAfterUploadMs = 100;
constexpr int CancelledAttempt = 5;

void waitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString minutesAndSeconds(qint64 ms) {
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FirmwareUpload::ProgressText(int sent, int total, qint64 elapsedMs) {
    const QString left = sent > 0 && total >= sent ? minutesAndSeconds(elapsedMs * (total - sent) / sent)
                                                   : QStringLiteral("--:--");
    return QStringLiteral("Строк %1 из %2, прошло %3, осталось %4")
        .arg(sent)
        .arg(total)
        .arg(minutesAndSeconds(elapsedMs), left);
}

FirmwareUpload::FirmwareUpload(ExchangeCycle& exchange, TComm32& comm, Dialogs& dialogs, QObject* parent)
    : QObject(parent), exchange_(exchange), comm_(comm), dialogs_(dialogs),
      timerFW_(new TTimer(this, 5000, true)), wake_(new QTimer(this)) {
    setObjectName("FirmwareUpload");
    timerFW_->setObjectName("TimerFW");
    timerFW_->OnTimer = [this] { timerFWTimer(); };
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
}

void FirmwareUpload::BeginChoice() {
    if (running_)
        return;
    exchange_.SetWindowMs(TimeOutDuringUploadMs);
    exchange_.OpenWindow();
}

FirmwareFileCheck FirmwareUpload::Choose(const QString& path) {
    const FirmwareFileCheck check = CheckFirmwareFile(ReadFirmwareFile(path));
    if (running_)
        return check;
    if (check.accepted()) {
        acceptedPath_ = path;
        fwLineCount_ = check.lineCount;
    } else {
        acceptedPath_.clear();
    }
    return check;
}

void FirmwareUpload::Start(const QString& address, const QString& path) {
    const std::optional<QString> loaderAddress = LoaderAddress(address);
    if (running_ || !loaderAddress)
        return;
    run(*loaderAddress, path);
}

// Every way out of an upload passes here: the window is unlocked and no error leaves the call.
void FirmwareUpload::run(const QString& address, const QString& path) {
    running_ = true;
    closing_ = false;
    ending_.reset();
    lineLost_.reset();
    fileLine_ = 0;
    // The upload holds the line from start to end: nothing else sends meanwhile.
    exchange_.Line().Take(LineUser::Upload);
    try {
        emit runningChanged(true);
        upload(address, path);
    } catch (const ECommsError& e) {
        // The port would not open or was lost under the upload: the line's ending, with the box.
        reach(Ending::LineLost);
        fail(e.text());
    } catch (const PlatformError& e) {
        fail(e.text());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(UnexpectedErrorMessage);
    }
    running_ = false;
    emit ended(ending_.value_or(Ending::Failed));
    exchange_.Line().Give(LineUser::Upload);
    emit runningChanged(false);
}

void FirmwareUpload::upload(const QString& address, const QString& path) {
    prepare();
    if (HexToInt(address) == 0)
        broadcastUpload(path);
    else
        addressedUpload(address, path);
}

void FirmwareUpload::fail(const QString& text) {
    reach(Ending::Failed);
    // The box itself may fail as well; the upload is over either way.
    try {
        fwFile_.close();
        Reset();
        dialogs_.showError(text);
    } catch (...) {
    }
}

void FirmwareUpload::prepare() {
    exchange_.SetWindowMs(TimeOutDuringUploadMs);
    exchange_.OpenWindow();
    exchange_.SetAnswerQuietMs(DelayDuringUploadMs);
    fwAborted_ = false;
    progressMaximum_ = fwLineCount_;
    emit began(progressMaximum_);
    fwLineCount_ = 0;
    uploadClock_.start();
    progressClock_.invalidate();
    showProgressText(true);
}

void FirmwareUpload::addressedUpload(const QString& address, const QString& path) {
    fwAttempt_ = 0;
    StartAnswer started = StartAnswer::None;
    while (started == StartAnswer::None) {
        ++fwAttempt_;
        if (!sendExpectingAnswer(address, StartRequestText))
            return endAtRefusal();
        restartTimerFW(StartAnswerWaitMs);
        waitForAnswer(StartAnswerJudgedDigits);
        if (lineLost_)
            return end(Ending::LineLost);
        started = JudgeStartAnswer(exchange_.ReceivedHex(), address);
        takeRestOfAnswer(StartAnswerDigits);
        if (started != StartAnswer::None)
            break;
        if (fwAborted_ || fwAttempt_ == CancelledAttempt)
            return end(Ending::Cancelled);
        if (fwAttempt_ >= StartAttempts)
            return end(Ending::NoStartAnswer);
    }
    if (started == StartAnswer::Error)
        return end(Ending::DeviceError);
    if (started == StartAnswer::Other)
        return end(Ending::OtherStartAnswer);

    OpenFirmwareFile(fwFile_, path);
    for (;;) {
        if (fwAborted_)
            return end(Ending::Cancelled);
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return end(Ending::FileSent);
        if (!checkLine(*line, fileLine_))
            return;
        countLine();
        fwAttempt_ = 0;
        for (;;) {
            ++fwAttempt_;
            if (!sendExpectingAnswer(address, *line))
                return endAtRefusal();
            timerFW_->SetInterval(LineAnswerWaitMs);
            timerFW_->SetEnabled(true);
            ProcessMessages();
            waitForAnswer(LineAnswerJudgedDigits);
            if (lineLost_)
                return end(Ending::LineLost);
            const LineAnswer answer = JudgeLineAnswer(exchange_.ReceivedHex(), address);
            takeRestOfAnswer(LineAnswerDigits);
            if (answer == LineAnswer::None)
                return end(fwAborted_ ? Ending::Cancelled : Ending::DeviceSilent);
            if (answer == LineAnswer::Error)
                return end(Ending::DeviceError);
            if (answer == LineAnswer::Finished)
                return end(Ending::Finished);
            if (answer == LineAnswer::Next)
                break;
            if (fwAttempt_ >= LineSends)
                return end(Ending::DeviceSilent);
        }
    }
}

void FirmwareUpload::broadcastUpload(const QString& path) {
    const QString all = QStringLiteral("00");
    exchange_.EndAnswer();
    if (!SendFirmwareFrame(all, LoaderFunction, StartRequestText))
        return endAtRefusal();
    pauseAfterFrame(BroadcastSettleMs);

    OpenFirmwareFile(fwFile_, path);
    for (;;) {
        if (lineLost_)
            return end(Ending::LineLost);
        if (fwAborted_)
            return end(Ending::Cancelled);
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return end(Ending::BroadcastSent);
        if (!checkLine(*line, fileLine_))
            return;
        countLine();
        // No device answers a broadcast: nothing is gathered, logged or decoded for it.
        exchange_.ClearReceived();
        if (!SendFirmwareFrame(all, LoaderFunction, *line))
            return endAtRefusal();
        pauseAfterFrame(BroadcastLinePauseMs);
    }
}

// Devices tell broadcast frames apart by the silence between them, and an echoing adapter hands
// a frame back only as it leaves: the pause begins once the frame is on the wire, not when queued.
void FirmwareUpload::pauseAfterFrame(int pauseMs) {
    // The bytes are handed to the system while the pending events are handled.
    ProcessMessages();
    const double wireMs = WireMs(comm_.Settings(), lastFrameBytes_);
    restartTimerFW(pauseMs + static_cast<int>(std::ceil(wireMs)));
    ProcessMessages();
    pause();
}

void FirmwareUpload::endAtRefusal() {
    if (lineLost_)
        return end(Ending::LineLost);
    reach(Ending::NotSent);
    fwFile_.close();
    Reset();
}

std::optional<QByteArray> FirmwareUpload::nextLine() {
    for (;;) {
        std::optional<QByteArray> line = ReadFirmwareLine(fwFile_);
        if (!line)
            return std::nullopt;
        ++fileLine_;
        if (!IsBlankFirmwareLine(*line))
            return line;
    }
}

// The file was checked when it was chosen, but it may have changed on disk since.
bool FirmwareUpload::checkLine(const QByteArray& line, int lineNumber) {
    const FirmwareLineVerdict verdict = CheckFirmwareLine(line);
    if (verdict.good())
        return true;
    reach(Ending::BadLine);
    fwFile_.close();
    Reset();
    dialogs_.showMessage(BadFirmwareLineMessage(verdict.kind, lineNumber));
    return false;
}

void FirmwareUpload::countLine() {
    ++fwLineCount_;
    emit progressed(fwLineCount_);
    showProgressText(false);
    ProcessMessages();
}

bool FirmwareUpload::sendExpectingAnswer(const QString& address, const QByteArray& text) {
    // What is left of the last answer is taken in first, so it never counts for this frame.
    exchange_.EndAnswer();
    exchange_.ClearReceived();
    if (!SendFirmwareFrame(address, LoaderFunction, text))
        return false;
    ProcessMessages();
    return true;
}

bool FirmwareUpload::SendFirmwareFrame(const QString& address, const QString& function,
                                       const QByteArray& text) {
    exchange_.RestartWindow(TimeOutDuringUploadMs);

    const std::optional<FirmwareFrame> frame = BuildFirmwareFrame(address, function, text);
    if (!frame)
        throw ERangeError(BadFirmwareLineMessage(CheckFirmwareLine(text).kind, fileLine_));
    // A lost line is not opened again under the upload that lost it.
    if (lineLost_)
        return false;
    // An open port shows that the system has one; asking the system for its ports takes longer
    // than a record's whole exchange, so it is asked only when the port has to be opened.
    if (!comm_.Connected()) {
        // A port closed by a failure has its report queued already: taken in before the port is
        // opened again, so a lost line is never reopened under the upload.
        ProcessMessages();
        if (lineLost_)
            return false;
        if (!exchange_.OpenIfNeeded())
            return false;
        WaitMs(100);
    }
    ProcessMessages();
    // Every frame is logged, so the log shows the whole upload.
    if (!exchange_.Transmit(frame->bytes, frame->logText)) {
        // The port refused the bytes and closed; its failure report is queued: taken in now.
        ProcessMessages();
        return false;
    }
    lastFrameBytes_ = static_cast<int>(frame->bytes.size());
    exchange_.ResetAnswerEnded();
    return true;
}

// Ends once enough of the answer is in to judge it, when TimerFW has stopped, at an abort, or when
// the line is lost (a loss reported before TimerFW was started for this wait does not stop it).
void FirmwareUpload::waitForAnswer(int judgedDigits) {
    while (exchange_.ReceivedHex().size() < judgedDigits && timerFW_->Enabled() && !fwAborted_ && !lineLost_)
        waitForEvents();
    timerFW_->SetEnabled(false);
    timerFW_->SetEnabled(true);
}

// The answer was judged by its first bytes; its checksum follows at once. It is let in before the
// next frame, or it would be read as the first bytes of the next answer.
void FirmwareUpload::takeRestOfAnswer(int wholeDigits) {
    if (exchange_.ReceivedHex().isEmpty())
        return;
    QElapsedTimer quiet;
    quiet.start();
    qsizetype seen = exchange_.ReceivedHex().size();
    while (exchange_.ReceivedHex().size() < wholeDigits) {
        if (exchange_.ReceivedHex().size() != seen) {
            seen = exchange_.ReceivedHex().size();
            quiet.restart();
        }
        const qint64 left = AnswerTailQuietMs - quiet.elapsed();
        if (left <= 0)
            break;
        wake_->start(static_cast<int>(left));
        waitForEvents();
    }
    wake_->stop();
    exchange_.EndAnswer();
}

void FirmwareUpload::pause() {
    while (timerFW_->Enabled() && !lineLost_)
        waitForEvents();
}

void FirmwareUpload::restartTimerFW(int intervalMs) {
    timerFW_->SetEnabled(false);
    timerFW_->SetInterval(intervalMs);
    timerFW_->SetEnabled(true);
}

void FirmwareUpload::timerFWTimer() {
    timerFW_->SetEnabled(false);
}

void FirmwareUpload::reach(Ending ending) {
    if (!ending_)
        ending_ = ending;
}

void FirmwareUpload::end(Ending ending) {
    reach(ending);
    fwFile_.close();
    switch (ending) {
    case Ending::LineLost: {
        const QString text = LineLostMessage(fileLine_);
        exchange_.LogNote(QStringLiteral("%1 (%2)").arg(text, *lineLost_));
        // The box says after it what to do on this port.
        return endWithMessage(text + u'\n' + PortFailureAdvice(exchange_.Port().CommPort(), *lineLost_));
    }
    case Ending::Cancelled:
        Reset();
        if (!closing_)
            dialogs_.showMessage(CancelledMessage);
        return;
    case Ending::NoStartAnswer:
        return endWithMessage(NoStartAnswerMessage);
    case Ending::DeviceError:
        return endWithMessage(DeviceErrorMessage);
    case Ending::DeviceSilent:
        return endWithMessage(DeviceSilentMessage);
    case Ending::Finished:
        showProgressText(true);
        emit succeeded();
        dialogs_.showMessage(FinishedMessage);
        Reset();
        return;
    case Ending::FileSent:
    case Ending::BroadcastSent:
        showProgressText(true);
        emit succeeded();
        dialogs_.showMessage(ending == Ending::FileSent ? FileSentMessage : BroadcastSentMessage);
        WaitMs(SentPauseMs);
        Reset();
        return;
    case Ending::OtherStartAnswer:
    case Ending::NotSent:
    case Ending::BadLine:
    case Ending::Failed:
        Reset();
        return;
    }
}

void FirmwareUpload::endWithMessage(const QString& text) {
    Reset();
    dialogs_.showMessage(text);
}

void FirmwareUpload::Abort() {
    fwAborted_ = true;
    Reset();
    Cancel();
    Reset();
}

bool FirmwareUpload::LineFailed(const QString& systemText) {
    if (!running_ || ending_)
        return false;
    if (!lineLost_)
        lineLost_ = systemText;
    // The wait under way ends at once.
    timerFW_->SetEnabled(false);
    return true;
}

void FirmwareUpload::AbortForClose() {
    if (!running_)
        return;
    closing_ = true;
    Abort();
}

void FirmwareUpload::Cancel() {
    restoreExchangeIntervals();
    emit dismissed();
    ProcessMessages();
    fwAttempt_ = CancelledAttempt;
    timerFW_->SetEnabled(false);
}

void FirmwareUpload::Reset() {
    emit ready(acceptedPath_);
    restoreExchangeIntervals();
    fwAttempt_ = CancelledAttempt;
}

// Both resets leave these for every later exchange, not only for the upload's.
void FirmwareUpload::restoreExchangeIntervals() {
    exchange_.SetWindowMs(TimeOutAfterUploadMs);
    exchange_.SetAnswerQuietMs(DelayAfterUploadMs);
}

void FirmwareUpload::showProgressText(bool now) {
    if (!now && progressClock_.isValid() && progressClock_.elapsed() < ProgressTextPeriodMs)
        return;
    progressClock_.start();
    const qint64 elapsed = uploadClock_.isValid() ? uploadClock_.elapsed() : 0;
    emit progressTextChanged(ProgressText(fwLineCount_, progressMaximum_, elapsed));
}
