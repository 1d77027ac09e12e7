#include "firmware/firmware_upload.h"

#include "firmware/firmware_file.h"
#include "firmware/firmware_file_check.h"
#include "firmware/firmware_frame.h"
#include "firmware/ui/firmware_panel.h"
#include "firmware/loader_answers.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_timing.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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
const QString FirmwareUpload::StartCaption = QStringLiteral("Старт");
const QString FirmwareUpload::AbortCaption = QStringLiteral("Прервать");
const QString FirmwareUpload::UpdateCaption = QStringLiteral("Обновить прошивку");
const QString FirmwareUpload::SuccessCaption = QStringLiteral("OK !");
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

FirmwareUpload::FirmwareUpload(FirmwarePanel& panel, TExchange& exchange, TComm32& comm, Dialogs& dialogs,
                               std::function<std::optional<QString>()> readAddressHex, QWidget* addressField,
                               QObject* parent)
    : QObject(parent), TimerFW(new TTimer(this, 5000, true)), panel_(panel), exchange_(exchange), comm_(comm),
      dialogs_(dialogs), readAddressHex_(std::move(readAddressHex)), addressField_(addressField),
      wake_(new QTimer(this)) {
    TimerFW->setObjectName("TimerFW");
    TimerFW->OnTimer = [this] { TimerFWTimer(); };
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
}

void FirmwareUpload::N7Click() {
    if (running_)
        return;
    exchange_.TimeOut()->SetInterval(TimeOutDuringUploadMs);
    exchange_.TimeOut()->SetEnabled(true);

    const QString path = dialogs_.openFile(FileDialogRequest{{}, {}, {}, OpenDialogFWFileName});
    if (path.isEmpty()) {
        panel_.LabelFW->hide();
        panel_.BitBtnFW->hide();
        panel_.BitBtnFWCancel->hide();
        panel_.AlignEditFW->hide();
        return;
    }
    OpenDialogFWFileName = path;

    const FirmwareFileCheck check = CheckFirmwareFile(ReadFirmwareFile(path));
    if (check.accepted()) {
        acceptedPath_ = path;
        panel_.AlignEditFW->SetText(path);
        panel_.BitBtnFW->setText(StartCaption);
        panel_.BitBtnFWCancel->show();
        panel_.ProgressBarFW1->hide();
        panel_.ProgressBarFW1->setValue(0);
        FwLineCount = check.lineCount;
    } else {
        // A refused file is shown but never offered for upload; the count of the last good one stays.
        acceptedPath_.clear();
        panel_.BitBtnFW->setText(UpdateCaption);
        panel_.BitBtnFWCancel->show();
        panel_.ProgressBarFW1->hide();
        dialogs_.showMessage(check.kind == FirmwareFileCheck::Kind::NotIntelHex
                                 ? NotIntelHexMessage
                                 : BadFirmwareLineMessage(check));
    }
    panel_.LabelFW->show();
    panel_.BitBtnFW->show();
    panel_.AlignEditFW->show();
    panel_.AlignEditFW->SetText(path);
}

void FirmwareUpload::BitBtnFWClick() {
    const QString caption = panel_.BitBtnFW->text();
    if (caption == AbortCaption) {
        abort();
        return;
    }
    // After an abort the panel is ready again while the upload still unwinds beneath this press.
    if (running_)
        return;
    std::optional<QString> address = readAddressHex_();
    if (!address)
        return;
    if (address->isEmpty()) {
        dialogs_.showMessage(AddressEmptyMessage);
        FWDefaultRepeat();
        if (addressField_)
            addressField_->setFocus();
        return;
    }
    if (address->size() > 2) {
        dialogs_.showMessage(AddressInvalidMessage);
        if (addressField_)
            addressField_->setFocus();
        return;
    }
    if (caption != StartCaption || acceptedPath_.isEmpty()) {
        FWDefaultRepeat();
        return;
    }
    // The device answers with its address as one byte: a single digit is that byte's low digit.
    if (address->size() == 1)
        address->prepend('0');
    run(address->toUpper());
}

// Every way out of an upload passes here: the window is unlocked and no error leaves the press.
void FirmwareUpload::run(const QString& address) {
    running_ = true;
    closing_ = false;
    ended_ = false;
    lineLost_.reset();
    fileLine_ = 0;
    try {
        if (OnRunningChanged)
            OnRunningChanged(true);
        upload(address);
    } catch (const PlatformError& e) {
        fail(e.text());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(UnexpectedErrorMessage);
    }
    panel_.LabelFWProgress->hide();
    running_ = false;
    if (OnRunningChanged)
        OnRunningChanged(false);
}

void FirmwareUpload::upload(const QString& address) {
    prepare();
    if (HexToInt(address) == 0)
        broadcastUpload();
    else
        addressedUpload(address);
}

void FirmwareUpload::fail(const QString& text) {
    ended_ = true;
    // The box itself may fail as well; the upload is over either way.
    try {
        FwFile.close();
        FWDefaultRepeat();
        dialogs_.showError(text);
    } catch (...) {
    }
}

void FirmwareUpload::prepare() {
    exchange_.TimeOut()->SetInterval(TimeOutDuringUploadMs);
    exchange_.TimeOut()->SetEnabled(true);
    exchange_.Delay()->SetInterval(DelayDuringUploadMs);
    FwAborted = false;
    panel_.BitBtnFW->setText(AbortCaption);
    panel_.BitBtnFWCancel->hide();
    panel_.ProgressBarFW1->setValue(0);
    panel_.ProgressBarFW1->setMaximum(FwLineCount);
    panel_.ProgressBarFW1->show();
    uploadClock_.start();
    progressClock_.invalidate();
    showProgressText(true);
    panel_.LabelFWProgress->show();
    FwLineCount = 0;
}

void FirmwareUpload::addressedUpload(const QString& address) {
    FwAttempt = 0;
    StartAnswer started = StartAnswer::None;
    while (started == StartAnswer::None) {
        ++FwAttempt;
        if (!sendExpectingAnswer(address, StartRequestText))
            return endAtRefusal();
        restartTimerFW(StartAnswerWaitMs);
        waitForAnswer(StartAnswerJudgedDigits);
        if (lineLost_)
            return end(Ending::LineLost);
        started = JudgeStartAnswer(exchange_.RxHex, address);
        takeRestOfAnswer(StartAnswerDigits);
        if (started != StartAnswer::None)
            break;
        if (FwAborted || FwAttempt == CancelledAttempt)
            return end(Ending::Cancelled);
        if (FwAttempt >= StartAttempts)
            return end(Ending::NoStartAnswer);
    }
    if (started == StartAnswer::Error)
        return end(Ending::DeviceError);
    if (started == StartAnswer::Other) {
        FwFile.close();
        FWDefaultRepeat();
        return;
    }

    OpenFirmwareFile(FwFile, panel_.AlignEditFW->Text().trimmed());
    for (;;) {
        if (FwAborted)
            return end(Ending::Cancelled);
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return end(Ending::FileSent);
        if (!checkLine(*line, fileLine_))
            return;
        countLine();
        FwAttempt = 0;
        for (;;) {
            ++FwAttempt;
            if (!sendExpectingAnswer(address, *line))
                return endAtRefusal();
            TimerFW->SetInterval(LineAnswerWaitMs);
            TimerFW->SetEnabled(true);
            ProcessMessages();
            waitForAnswer(LineAnswerJudgedDigits);
            if (lineLost_)
                return end(Ending::LineLost);
            const LineAnswer answer = JudgeLineAnswer(exchange_.RxHex, address);
            takeRestOfAnswer(LineAnswerDigits);
            if (answer == LineAnswer::None)
                return end(FwAborted ? Ending::Cancelled : Ending::DeviceSilent);
            if (answer == LineAnswer::Error)
                return end(Ending::DeviceError);
            if (answer == LineAnswer::Finished)
                return end(Ending::Finished);
            if (answer == LineAnswer::Next)
                break;
            if (FwAttempt >= LineSends)
                return end(Ending::DeviceSilent);
        }
    }
}

void FirmwareUpload::broadcastUpload() {
    const QString all = QStringLiteral("00");
    exchange_.EndAnswer();
    if (!SendFirmwareFrame(all, LoaderFunction, StartRequestText))
        return endAtRefusal();
    pauseAfterFrame(BroadcastSettleMs);

    OpenFirmwareFile(FwFile, panel_.AlignEditFW->Text().trimmed());
    for (;;) {
        if (lineLost_)
            return end(Ending::LineLost);
        if (FwAborted)
            return end(Ending::Cancelled);
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return end(Ending::BroadcastSent);
        if (!checkLine(*line, fileLine_))
            return;
        countLine();
        // No device answers a broadcast: nothing is gathered, logged or decoded for it.
        exchange_.RxHex.clear();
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
    ended_ = true;
    FwFile.close();
    FWDefaultRepeat();
}

std::optional<QByteArray> FirmwareUpload::nextLine() {
    for (;;) {
        std::optional<QByteArray> line = ReadFirmwareLine(FwFile);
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
    ended_ = true;
    FwFile.close();
    FWDefaultRepeat();
    dialogs_.showMessage(BadFirmwareLineMessage(verdict.kind, lineNumber));
    return false;
}

void FirmwareUpload::countLine() {
    ++FwLineCount;
    panel_.ProgressBarFW1->setValue(FwLineCount);
    panel_.ProgressBarFW1->show();
    showProgressText(false);
    ProcessMessages();
}

bool FirmwareUpload::sendExpectingAnswer(const QString& address, const QByteArray& text) {
    // What is left of the last answer is taken in first, so it never counts for this frame.
    exchange_.EndAnswer();
    exchange_.RxHex.clear();
    if (!SendFirmwareFrame(address, LoaderFunction, text))
        return false;
    ProcessMessages();
    return true;
}

bool FirmwareUpload::SendFirmwareFrame(const QString& address, const QString& function,
                                       const QByteArray& text) {
    TTimer& timeOut = *exchange_.TimeOut();
    timeOut.SetEnabled(false);
    timeOut.SetInterval(TimeOutDuringUploadMs);
    timeOut.SetEnabled(true);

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
    exchange_.AnswerReceived = 0;
    return true;
}

// Ends once enough of the answer is in to judge it, when TimerFW has stopped, at an abort, or when
// the line is lost (a loss reported before TimerFW was started for this wait does not stop it).
void FirmwareUpload::waitForAnswer(int judgedDigits) {
    while (exchange_.RxHex.size() < judgedDigits && TimerFW->Enabled() && !FwAborted && !lineLost_)
        waitForEvents();
    TimerFW->SetEnabled(false);
    TimerFW->SetEnabled(true);
}

// The answer was judged by its first bytes; its checksum follows at once. It is let in before the
// next frame, or it would be read as the first bytes of the next answer.
void FirmwareUpload::takeRestOfAnswer(int wholeDigits) {
    if (exchange_.RxHex.isEmpty())
        return;
    QElapsedTimer quiet;
    quiet.start();
    qsizetype seen = exchange_.RxHex.size();
    while (exchange_.RxHex.size() < wholeDigits) {
        if (exchange_.RxHex.size() != seen) {
            seen = exchange_.RxHex.size();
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
    while (TimerFW->Enabled() && !lineLost_)
        waitForEvents();
}

void FirmwareUpload::restartTimerFW(int intervalMs) {
    TimerFW->SetEnabled(false);
    TimerFW->SetInterval(intervalMs);
    TimerFW->SetEnabled(true);
}

void FirmwareUpload::end(Ending ending) {
    ended_ = true;
    FwFile.close();
    switch (ending) {
    case Ending::LineLost: {
        const QString text = LineLostMessage(fileLine_);
        exchange_.LogNote(QStringLiteral("%1 (%2)").arg(text, *lineLost_));
        return endWithMessage(text);
    }
    case Ending::Cancelled:
        FWDefaultRepeat();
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
        panel_.BitBtnFW->setText(SuccessCaption);
        dialogs_.showMessage(FinishedMessage);
        FWDefaultRepeat();
        return;
    case Ending::FileSent:
    case Ending::BroadcastSent:
        showProgressText(true);
        panel_.BitBtnFW->setText(SuccessCaption);
        dialogs_.showMessage(ending == Ending::FileSent ? FileSentMessage : BroadcastSentMessage);
        WaitMs(SentPauseMs);
        FWDefaultRepeat();
        return;
    }
}

void FirmwareUpload::endWithMessage(const QString& text) {
    FWDefaultRepeat();
    dialogs_.showMessage(text);
}

void FirmwareUpload::abort() {
    FwAborted = true;
    FWDefaultRepeat();
    BitBtnFWCancelClick();
    FWDefaultRepeat();
}

bool FirmwareUpload::LineFailed(const QString& systemText) {
    if (!running_ || ended_)
        return false;
    if (!lineLost_)
        lineLost_ = systemText;
    // The wait under way ends at once.
    TimerFW->SetEnabled(false);
    return true;
}

void FirmwareUpload::AbortForClose() {
    if (!running_)
        return;
    closing_ = true;
    abort();
}

void FirmwareUpload::BitBtnFWCancelClick() {
    FWDefault();
    panel_.BitBtnFWCancel->hide();
    ProcessMessages();
    FwAttempt = CancelledAttempt;
    TimerFW->SetEnabled(false);
}

void FirmwareUpload::TimerFWTimer() {
    TimerFW->SetEnabled(false);
}

void FirmwareUpload::FWDefaultRepeat() {
    panel_.LabelFW->show();
    panel_.AlignEditFW->SetText(acceptedPath_);
    panel_.AlignEditFW->show();
    panel_.BitBtnFW->setText(acceptedPath_.isEmpty() ? UpdateCaption : StartCaption);
    panel_.BitBtnFW->show();
    panel_.BitBtnFWCancel->show();
    panel_.ProgressBarFW1->setValue(0);
    panel_.ProgressBarFW1->show();
    exchange_.TimeOut()->SetInterval(TimeOutAfterUploadMs);
    exchange_.Delay()->SetInterval(DelayAfterUploadMs);
    FwAttempt = CancelledAttempt;
}

void FirmwareUpload::FWDefault() {
    panel_.BitBtnFW->setText(UpdateCaption);
    panel_.BitBtnFW->hide();
    panel_.LabelFW->hide();
    panel_.AlignEditFW->hide();
    panel_.AlignEditFW->SetText(QString());
    panel_.BitBtnFWCancel->show();
    panel_.ProgressBarFW1->hide();
    panel_.ProgressBarFW1->setValue(0);
    exchange_.TimeOut()->SetInterval(TimeOutAfterUploadMs);
    exchange_.Delay()->SetInterval(DelayAfterUploadMs);
}

// Lines sent of the lines in the file, the time so far and the time left at the pace so far.
void FirmwareUpload::showProgressText(bool now) {
    if (!now && progressClock_.isValid() && progressClock_.elapsed() < ProgressTextPeriodMs)
        return;
    progressClock_.start();
    const int total = panel_.ProgressBarFW1->maximum();
    const int sent = panel_.ProgressBarFW1->value();
    const qint64 elapsed = uploadClock_.isValid() ? uploadClock_.elapsed() : 0;
    const QString left = sent > 0 && total >= sent ? minutesAndSeconds(elapsed * (total - sent) / sent)
                                                   : QStringLiteral("--:--");
    panel_.LabelFWProgress->setText(QStringLiteral("Строк %1 из %2, прошло %3, осталось %4")
                                        .arg(sent)
                                        .arg(total)
                                        .arg(minutesAndSeconds(elapsed), left));
}
