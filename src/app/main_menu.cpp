// The main menu and the status bar of the main window.
#include "app/tmain.h"
#include "session/session.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/line_use.h"
#include "platform/handler_guard.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

namespace {

// SP_CustomBase, the default, stands for no icon; any other standard pixmap is taken from the
// menu's style.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (icon != QStyle::SP_CustomBase)
        action->setIcon(menu->style()->standardIcon(icon));
    return action;
}

QMenu* submenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// buttonKey below uses BtnAdrSend and Fields->SpeedButton1, so this must run after buildLeftPanel.
// MM_cmdfile, N5, N4, N7 and MM_AddCommand get no handler here; the constructor's wireCommands and
// wireFirmware connect them.
void TMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    MM_File = bar->addMenu("&Файл");
    MM_File->setObjectName("MM_File");
    MM_cmdfile = item(MM_File, "MM_cmdfile", "Открыть файл команд", QStyle::SP_DialogOpenButton);
    N5 = item(MM_File, "N5", "Сохранить команды как ...", QStyle::SP_DialogSaveButton);
    N4 = item(MM_File, "N4", "Открыть файл данных", QStyle::SP_FileIcon);
    N7 = item(MM_File, "N7", "Обновить FirmWare ( Hex )");
    MM_SaveLog = item(MM_File, "MM_SaveLog", "Сохранить журнал...");
    // The save runs through Guarded with the window's dialogs, as the scan, the register and the
    // log options do; exit and help are connected directly.
    connect(MM_SaveLog, &QAction::triggered, this,
            [this] { Guarded(dialogs, [this] { MM_SaveLogClick(); }); });
    MM_File->addSeparator();
    MM_Exit = item(MM_File, "MM_Exit", "&Выход");
    connect(MM_Exit, &QAction::triggered, this, [this] { MM_ExitClick(); });

    MM_Options = bar->addMenu("&Опции");
    MM_Options->setObjectName("MM_Options");
    MMO_Port = item(MM_Options, "MMO_Port", "Порт...", QStyle::SP_ComputerIcon);
    // The port dialog applies its settings to the live port: not under an operation on the line.
    connect(MMO_Port, &QAction::triggered, this, [this] {
        // Refuse is true while another user holds the line, and LineUse then emits refused, which
        // wireLine shows in the status bar.
        if (!session_->Exchange->Line().Refuse())
            MMO_PortClick();
    });
    MMO_Scan = item(MM_Options, "MMO_Scan", "Поиск устройств...", QStyle::SP_FileDialogContentsView);
    connect(MMO_Scan, &QAction::triggered, this, [this] { Guarded(dialogs, [this] { MMO_ScanClick(); }); });
    MMO_Register = item(MM_Options, "MMO_Register", "Регистр серийных номеров...");
    connect(MMO_Register, &QAction::triggered, this,
            [this] { Guarded(dialogs, [this] { MMO_RegisterClick(); }); });
    MMO_Log = submenu(MM_Options, "MMO_Log", "Журнал обмена");
    // Every option runs the same handler, which reads all five checks again; the actions' checked
    // state is set from the settings by ShowExchangeOptions.
    const auto option = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = item(menu, name, caption);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this,
                [this] { Guarded(dialogs, [this] { ExchangeOptionClick(); }); });
        return action;
    };
    MMO_LogTime = option(MMO_Log, "MMO_LogTime", "Время каждой строки");
    MMO_LogResponse = option(MMO_Log, "MMO_LogResponse", "Время ответа");
    MMO_LogExceptions = option(MMO_Log, "MMO_LogExceptions", "Расшифровка исключений");
    MMO_LogNoAnswer = option(MMO_Log, "MMO_LogNoAnswer", "Строка «нет ответа»");
    // The echo option stands in the Options menu itself, not in the log submenu, yet is saved
    // together with the four log options.
    MMO_Echo = option(MM_Options, "MMO_Echo", EchoOptionCaption);
    BaseCommand = submenu(MM_Options, "BaseCommand", "Команды");
    MM_AddCommand = item(BaseCommand, "MM_AddCommand", "Добавить...", QStyle::SP_FileDialogNewFolder);

    N1 = bar->addMenu("Помощь");
    N1->setObjectName("N1");
    N3 = item(N1, "N3", "Справка", QStyle::SP_DialogHelpButton);
    BaseDevice = submenu(N1, "BaseDevice", "Устройства");
    // The model names are added as bare actions, with no object name and no handler.
    for (const char* model : {"Korvanta10", "Korvanta10C", "Korvanta10C-X", "Korvanta10C-X-H"})
        BaseDevice->addAction(model);
    N6 = item(N1, "N6", "Поддержка");
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N6, &QAction::triggered, this, [this] { N6Click(); });

    // Keys for what is done most; none of them is a key an edit field uses. The poll and the send
    // have no menu item: window actions press their buttons (a greyed-out button does nothing),
    // and the buttons' hints name the keys.
    MM_cmdfile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    N5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The action belongs to the window, so its keys work from any of the window's controls.
    // click() does nothing on a disabled button, so while wireLine keeps a button greyed out, its
    // keys do nothing too.
    const auto buttonKey = [this](const char* name, QPushButton* button, const QList<QKeySequence>& keys,
                                  const QString& hint) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        addAction(action);
        connect(action, &QAction::triggered, button, &QPushButton::click);
        button->setToolTip(hint);
    };
    buttonKey("MM_PollKey", BtnAdrSend, {QKeySequence(Qt::Key_F5)},
              "Опрос устройства по адресу (F5 или Enter в поле \"Адрес\")");
    // Return is the main keyboard's key, Enter the keypad's; both send.
    buttonKey("MM_SendKey", Fields->SpeedButton1,
              {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
              "Отправить запрос (Ctrl+Enter)");
}

// Widgets added with addWidget are covered while showMessage shows a temporary message. The
// permanent LabelInDoubt stays in sight through every feedback message.
void TMain::buildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    // Panel 0 is drawn by the program and stays blank.
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFixedWidth(50);
    StatusPanel1 = new QLabel("Порт: ", StatusBar1);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusBar1->addWidget(StatusPanel0);
    // Stretch 1 lets the port text take all width left after the 50-pixel panel and the permanent
    // label.
    StatusBar1->addWidget(StatusPanel1, 1);
    LabelInDoubt = new QLabel(StatusBar1);
    LabelInDoubt->setObjectName("LabelInDoubt");
    LabelInDoubt->setStyleSheet(QStringLiteral("QLabel { color: #b35900; font-weight: bold; }"));
    StatusBar1->addPermanentWidget(LabelInDoubt);
    // Hidden until the registerInDoubtChanged handler finds numbers in doubt.
    LabelInDoubt->hide();
}
