#pragma once
// The main window: it builds the panels of every subsystem, wires them together, keeps the log and
// the status bar, and runs the start-up order. The device logic lives in the subsystems.
#include "link/shared_state.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class AnswerDecoder;
class AnswerPanel;
class CommandLibrary;
class DeviceWrites;
class CommandPanel;
class Dialogs;
class RememberingDialogs;
class FirmwarePanel;
class FirmwareUpload;
class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class Poll;
class ProtocolHandlers;
class QSplitter;
class QStatusBar;
class QTimer;
class SerialNumberWrite;
class Session;
class SerialTransport;
class TComm32;
class ExchangeCycle;
class LogListBox;
class TMyMaskEdit;
class RequestFields;
class TTimer;
class HelpWindow;
struct PortChoice;

struct TMainOptions {
    // The program's directory with a trailing separator; empty: beside the executable, or the
    // per-user data folder for an installed program.
    QString programDir;
    bool showSplash = true;
    // Where the executable lies; empty means its real folder. Tests stand in an installed layout.
    QString executableDir;
};

class TMain : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;

    TMain(Dialogs& dialogs, std::unique_ptr<SerialTransport> transport, TMainOptions options = {},
          QWidget* parent = nullptr);
    ~TMain() override;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormKeyUp(int key);
    void FormClose();
    void MM_ExitClick();
    void Button1Click();
    void Splitter1Paint();
    void TimerStatusTimer();
    void MMO_PortClick();
    // Sets up the port with the settings given, or with those the settings file holds.
    void ApplyPortSettings(const PortChoice& settings);
    void ApplyPortSettings();
    void N3Click();
    // The help at a topic's page (the contents for none), over a modal dialog when one is up.
    void ShowHelp(const QString& topic, bool overModalDialog);
    void N6Click();
    void MMO_ScanClick();
    void MMO_RegisterClick();
    void MM_SaveLogClick();
    // The log and line options of the settings file shown in the menu and given to the exchange.
    void ShowExchangeOptions();
    void ExchangeOptionClick();
    // The device chosen in the bus scan: its address into the address field, its speed to the port.
    void ChooseScannedDevice(int address, int baud);

    bool FieldsInitialised() const { return activated_; }
    TMainOptions& Options() { return options_; }
    // The core the window is a face of.
    Session& Core() { return *session_; }
    // The help file the program's directory may hold.
    const QString& HelpFileOfProgramDir() const { return ApplicationHelpFile; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The help file of the program's directory; the help command itself opens HelpFile.
    QString ApplicationHelpFile;
    const QString HelpFile = ".\\helpme.chm";
    // The dialogs given, with the file dialogs' folders remembered from run to run.
    std::unique_ptr<RememberingDialogs> rememberingDialogs_;
    Dialogs& dialogs;
    // The port, its line and the operations on it; the window shows them.
    Session* session_;
    // The poll's and the answer panel's handlers; made after the operations, gone before them
    // (a child of the window, found by its name, deleted here before the session).
    std::unique_ptr<ProtocolHandlers> Protocol;
    TTimer* TimerStatus;
    TTimer* TimerFW;

    QWidget* Panel1;
    QGroupBox* grp1;
    QLabel* Label3;
    QPushButton* BtnAdrSend;
    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label1;
    RequestFields* Fields;
    CommandPanel* Commands;
    CommandLibrary* Library;
    FirmwarePanel* Firmware;
    QListWidget* CheckListBox1;
    QListWidget* ListBox0;
    QSplitter* Splitter1;
    QWidget* Panel2;
    QWidget* Panel3;
    AnswerPanel* Answer;
    QWidget* Panel5;
    LogListBox* ListBox1;
    QWidget* Panel6;
    QWidget* Panel4;
    QPushButton* Button1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    // This station's serial numbers in doubt in the line's register; hidden while there are none.
    QLabel* LabelInDoubt;
    TMyMaskEdit* EditTime = nullptr;

    QMenu* MM_File;
    QAction* MM_cmdfile;
    QAction* N5;
    QAction* N4;
    QAction* N7;
    QAction* MM_SaveLog;
    QAction* MM_Exit;
    QMenu* MM_Options;
    QAction* MMO_Port;
    QAction* MMO_Scan;
    QAction* MMO_Register;
    QMenu* MMO_Log;
    QAction* MMO_LogTime;
    QAction* MMO_LogResponse;
    QAction* MMO_LogExceptions;
    QAction* MMO_Echo;
    QAction* MMO_LogNoAnswer;
    QMenu* BaseCommand;
    QAction* MM_AddCommand;
    QMenu* N1;
    QAction* N3;
    QMenu* BaseDevice;
    QAction* N6;
    // Our own help window, made on the first "Справка" without "helpme.chm"; it outlives the call.
    HelpWindow* HelpViewer = nullptr;
    // The page F1 asked for, taken by the "Справка" it triggers; the menu item asks for none.
    QString helpTopic_;


    void buildLeftPanel();
    void buildRightPanel();
    void buildMenu();
    void buildStatusBar();
    void wireProtocol();
    void wireFirmware();
    void wireLine();
    // The status bar's word on a silent device, an echoing adapter, a stored port not found.
    void wireFeedback();
    void ShowPortFallback(const QString& stored, const QStringList& listed);
    void ShowFeedback(const QString& text);
    void ShowPendingFeedback();
    // Keeps the rest of the window from sending or changing files while an upload runs.
    void LockForUpload(bool locked);
    void wireCommands();
    QString executableDir() const;

    TMainOptions options_;
    bool shown_ = false;
    bool activated_ = false;
    bool closeAfterUpload_ = false;
    // While an upload runs the log is painted at this pace, not after each of its lines.
    static constexpr int UploadLogPaintMs = 100;
    // How long the status bar says that the line is busy after a refused action.
    static constexpr int LineBusyMessageMs = 4000;
    // How long the status bar keeps a word on the line: long enough to read it and check the port.
    static constexpr int FeedbackMessageMs = 15000;
    // The silent device the status bar names, cleared once any answer comes in.
    QString silenceShown_;
    // A word given before the window was first shown.
    QString pendingFeedback_;
    QTimer* uploadLogPaint_ = nullptr;
};
