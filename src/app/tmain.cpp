#include "app/tmain.h"

#include "app/help_topics.h"
#include "app/tlogo.h"
#include "app/window_place.h"
#include "commands/ui/command_library.h"
#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "firmware/ui/firmware_panel.h"
#include "firmware/ui/firmware_panel_handler.h"
#include "firmware/firmware_upload.h"
#include "link/ui/config_form.h"
#include "link/exchange.h"
#include "link/line_use.h"
#include "link/port_settings.h"
#include "link/port_status.h"
#include "link/settings_file.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"
#include "platform/ui/log_list_box.h"
#include "platform/program_dir.h"
#include "platform/remembering_dialogs.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/device_writes.h"
#include "protocol/poll.h"
#include "protocol/serial_number_write.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/ui/protocol_handlers.h"
#include "register/register_link.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QSysInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QTime>
#include <QTimer>

// The pictures live in the library the program and the tests share: register them once.
static void initResources() { Q_INIT_RESOURCE(resources); }

const QString TMain::Caption = "Конфигуратор  Версия:  1.0.2 ( build 012 )";

TMain::TMain(Dialogs& dialogs_, std::unique_ptr<SerialTransport> transport, TMainOptions options, QWidget* parent)
    : QMainWindow(parent), rememberingDialogs_(std::make_unique<RememberingDialogs>(dialogs_)),
      dialogs(*rememberingDialogs_), options_(std::move(options)) {
    initResources();
    setObjectName("Main");
    setWindowTitle(Caption);
    // The design position; the window is centred when it is first shown.
    setGeometry(306, 182, 992, 725);

    session_ = new Session(dialogs, std::move(transport), this);
    session_->setObjectName("Session");

    ListBox1 = new LogListBox;
    ListBox1->setObjectName("ListBox1");
    connect(session_->Exchange, &ExchangeCycle::lineLogged, ListBox1, &LogListBox::Add);
    connect(session_->Exchange, &ExchangeCycle::answerEnded, ListBox1, &LogListBox::ScrollToEnd);

    buildLeftPanel();
    buildRightPanel();
    buildMenu();
    buildStatusBar();

    connect(session_->Exchange, &ExchangeCycle::portsListed, ListBox0, [this](const QStringList& ports) {
        ListBox0->clear();
        ListBox0->addItems(ports);
    });
    connect(session_->Exchange, &ExchangeCycle::readyForSend, Fields->SpeedButton1, &QWidget::setEnabled);
    wireProtocol();
    wireCommands();
    wireFirmware();
    wireLine();
    wireFeedback();

    TimerStatus = new TTimer(this, 500, true);
    TimerStatus->setObjectName("TimerStatus");
    TimerStatus->OnTimer = [this] { TimerStatusTimer(); };

    qApp->installEventFilter(this);
    FormCreate();
}

TMain::~TMain() { qApp->removeEventFilter(this); }

void TMain::wireProtocol() {
    Protocol = std::make_unique<ProtocolHandlers>(
        *Answer, *BtnAdrSend,
        AddressControls{[this] { return Fields->ReadAddressHex(); }, Fields->EditAdres, Fields->CheckBoxHEXAdr},
        ProtocolOperations{*session_->Poller, *session_->Decoder, *session_->Writes, *session_->SerialWriter},
        session_->State, dialogs, this);
}

void TMain::wireLine() {
    // The controls that start an operation on the line are off while another one holds it; the
    // rest refuse in their handlers, and the status bar says why.
    connect(&session_->Exchange->Line(), &LineUse::heldChanged, this, [this](bool held) {
        BtnAdrSend->setEnabled(!held);
        Fields->SpeedButton1->setEnabled(!held);
        MMO_Scan->setEnabled(!held);
        MMO_Port->setEnabled(!held);
    });
    connect(&session_->Exchange->Line(), &LineUse::refused, this,
            [this](LineUser holder) { StatusBar1->showMessage(LineUse::BusyText(holder), LineBusyMessageMs); });
}

void TMain::wireCommands() {
    Library = new CommandLibrary(*Commands, *Fields, session_->State, dialogs, this);
    const auto run = [this](QAction* action, void (CommandLibrary::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(dialogs, [this, handler] { (Library->*handler)(); }); });
    };
    run(MM_cmdfile, &CommandLibrary::MM_cmdfileClick);
    run(N5, &CommandLibrary::N5Click);
    run(N4, &CommandLibrary::N4Click);
    run(MM_AddCommand, &CommandLibrary::MM_AddCommandClick);
}

void TMain::wireFirmware() {
    TimerFW = session_->FirmwareUpdate->TimerFW();
    new FirmwarePanelHandler(*Firmware, *session_->FirmwareUpdate, dialogs, session_->Exchange->Line(),
                             [this] { return Fields->ReadAddressHex(); }, Fields->EditAdres, N7, this);
    connect(session_->FirmwareUpdate, &FirmwareUpload::runningChanged, this, &TMain::LockForUpload);
    uploadLogPaint_ = new QTimer(this);
    uploadLogPaint_->setInterval(UploadLogPaintMs);
    connect(uploadLogPaint_, &QTimer::timeout, this, [this] {
        ListBox1->setUpdatesEnabled(true);
        ListBox1->repaint();
        ListBox1->setUpdatesEnabled(false);
    });
}

void TMain::LockForUpload(bool locked) {
    // Beside the line, which the upload holds itself, it keeps the request and the files it was started with.
    for (QWidget* w : {static_cast<QWidget*>(grp1), static_cast<QWidget*>(Commands),
                       static_cast<QWidget*>(Fields->ComboboxCommand), static_cast<QWidget*>(Fields->CheckBoxHEXCommand),
                       static_cast<QWidget*>(Fields->EditData), static_cast<QWidget*>(Panel3)})
        w->setEnabled(!locked);
    for (QAction* a : {MM_cmdfile, N5, N4, N7, MM_AddCommand})
        a->setEnabled(!locked);
    // Painting the log after every frame and answer would take longer than the frames themselves.
    ListBox1->setUpdatesEnabled(!locked);
    if (locked)
        uploadLogPaint_->start();
    else
        uploadLogPaint_->stop();
    if (!locked && closeAfterUpload_)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TMain::FormCreate() {
    session_->State.ProgramDir = options_.programDir;
    if (session_->State.ProgramDir.isEmpty()) {
        // An installed program keeps its files in the per-user data folder, made on first start.
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        session_->State.ProgramDir = ResolveProgramDir(executableDir(), dataDir);
        if (!PrepareProgramDir(session_->State.ProgramDir, InstalledDataDir(executableDir())))
            dialogs.showError("Не удалось создать папку " + QDir::toNativeSeparators(session_->State.ProgramDir));
    }
    if (!session_->State.ProgramDir.endsWith('/'))
        session_->State.ProgramDir += '/';
    rememberingDialogs_->SetProgramDir(session_->State.ProgramDir);
    ApplicationHelpFile = session_->State.ProgramDir + "helpme.chm";

    // First start: the port is chosen before anything else. The window is not placed yet and
    // still stands at its design position, so the dialog comes up at left 496, top 182.
    if (!SettingsFile(session_->State.ProgramDir).Exists())
        MMO_PortClick();
    ApplyPortSettings();
    ShowExchangeOptions();
    // A line's serial-number register, when settings.ini names one: the bench's reservations
    // carry the host name and no slot or job.
    session_->UseRegister(SettingsFile(session_->State.ProgramDir).ReadRegisterSettings(),
                          {QSysInfo::machineHostName(), {}, 0, {}});

    session_->State.CommandFileName = "lqazswistcommand.txt";
    session_->State.DeviceTypeFileName = "tip_device.txt";
    session_->State.SerialListFileName = "sn_device.txt";

    Answer->AnswerSpeed->clear();
    Answer->AnswerSpeed->addItems(AnswerPanel::SpeedEntries);
    Answer->AnswerSpeed->setCurrentIndex(-1);

    EditTime = new TMyMaskEdit;
    Answer->PlaceEditTime(EditTime);
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
        ShowPendingFeedback();
    }
}

void TMain::FormShow() {
    if (options_.showSplash) {
        Tlogo logo(this);
        logo.exec();
    }
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    // Left and top of the outer frame, as the toolkit counts them.
    move(screen.width() / 2 - frameGeometry().width() / 2, 10);
    // Where it was last closed, when that is on a screen; the place above on a first run.
    RestoreWindowPlace(*this, session_->State.ProgramDir);
}

bool TMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_)
        FormActivate();
    return handled;
}

void TMain::FormActivate() {
    if (activated_)
        return;
    activated_ = true;
    Fields->EditData->SetText("");
    Fields->EditAdres->SetText("");
    Fields->ComboboxCommand->SetText("");
    Answer->EditAnswerAdr->SetText("");
    Answer->EditTypeDevice->SetText("");
    Answer->EditSN->SetText("");
    Answer->DateTimePicker1->setDate(QDate::currentDate());
    EditTime->SetText(QTime::currentTime().toString("HH:mm"));
    Answer->EditTypeDevice->setEnabled(false);
    Answer->EditSN->setEnabled(false);
    Fields->CheckBoxHEXAdr->setChecked(false);
    Fields->CheckBoxHEXCommand->setChecked(false);
    Commands->BtnEdit->setEnabled(false);
    Commands->BtnDel->setEnabled(false);
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // The data field follows the left panel from its first layout on, not only while the
    // splitter is dragged.
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Splitter1Paint();
    // The window sees every key release before its controls, so F1 works in any field.
    if (event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key event goes first to the focused field, then up its parents: act on that first one.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget && widget == first && widget->window() == this && !key->isAutoRepeat())
            FormKeyUp(key->key());
        // F1 in one of the window's dialogs shows that dialog's page.
        if (widget && widget == first && widget->window() != this && key->key() == Qt::Key_F1 &&
            !key->isAutoRepeat()) {
            const QString topic = HelpTopicFor(QStringList{widget->window()->objectName()});
            if (!topic.isEmpty())
                ShowHelp(topic, QApplication::activeModalWidget() != nullptr);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain::FormKeyUp(int key) {
    if (key == Qt::Key_F1) {
        helpTopic_ = HelpTopicFor(QApplication::focusWidget());
        N3->trigger();
    }
}

void TMain::closeEvent(QCloseEvent* event) {
    // The upload runs beneath this event: it is ended first, and the window closes once it is over.
    if (session_->FirmwareUpdate->Running()) {
        closeAfterUpload_ = true;
        session_->FirmwareUpdate->AbortForClose();
        event->ignore();
        return;
    }
    KeepWindowPlace(*this, session_->State.ProgramDir);
    FormClose();
    event->accept();
}

// A handler still running beneath the close (a write in its pause) sends nothing after it.
void TMain::FormClose() { session_->Exchange->Shut(); }

void TMain::MM_ExitClick() { close(); }

void TMain::Button1Click() { ListBox1->Clear(); }

void TMain::Splitter1Paint() { Fields->EditData->setFixedWidth(Panel1->width() - 20); }

void TMain::ApplyPortSettings(const PortChoice& settings) {
    Guarded(dialogs, [&] {
        QStringList ports;
        ::ApplyPortSettings(*session_->Comm32, settings, dialogs, ports);
        ShowPortFallback(settings.port, ports);
        CheckListBox1->clear();
        CheckListBox1->addItems(ports);
    });
}

void TMain::ApplyPortSettings() {
    ApplyPortSettings(SettingsFile(session_->State.ProgramDir).ReadPortChoice());
}

void TMain::MMO_PortClick() {
    SettingsFile settings(session_->State.ProgramDir);
    std::optional<PortChoice> stored;
    {
        const PortChoiceStore store{[&] { return settings.Exists(); },
                                    [&](const PortChoice& choice) { settings.WritePortChoice(choice); }};
        TConfigForm form(*session_->Comm32, settings.ReadPortChoice(), store, dialogs, this);
        form.move(x() + 190, y());
        dialogs.runDialog(form);
        stored = form.StoredChoice();
    }
    if (stored) {
        ApplyPortSettings(*stored);
        return;
    }
    // Closed without storing: what the file holds, as before the dialog, but at the speed the port
    // runs at, which a device chosen in the scan may have set apart from the file. A position
    // outside the list leaves the speed as it is.
    PortChoice unchanged = settings.ReadPortChoice();
    unchanged.SetPosition(PortList::BoudRate, -1);
    ApplyPortSettings(unchanged);
}

void TMain::TimerStatusTimer() { StatusPanel1->setText(PortStatusText(*session_->Comm32)); }
