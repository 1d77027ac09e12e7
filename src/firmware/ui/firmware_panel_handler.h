#pragma once
// The firmware panel's face of the upload: the menu command chooses the file through the dialog
// seam, the buttons start, abort and put away the upload, and the panel shows what it says.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Dialogs;
class FirmwarePanel;
class FirmwareUpload;
class LineUse;
class QAction;
class QWidget;

class FirmwarePanelHandler : public QObject {
    Q_OBJECT
public:
    // readAddressHex reads the address field (nothing after it refused the value); addressField
    // gets the focus when it is empty. choose is the menu command that picks the file.
    FirmwarePanelHandler(FirmwarePanel& panel, FirmwareUpload& upload, Dialogs& dialogs, LineUse& line,
                         std::function<std::optional<QString>()> readAddressHex, QWidget* addressField,
                         QAction* choose, QObject* parent = nullptr);

    void N7Click();
    // With "Прервать" it aborts the running upload; with "Старт" it runs one to its end.
    void BitBtnFWClick();
    void BitBtnFWCancelClick();

private:
    void focusAddress();

    FirmwarePanel& panel_;
    FirmwareUpload& upload_;
    Dialogs& dialogs_;
    LineUse& line_;
    std::function<std::optional<QString>()> readAddressHex_;
    QWidget* addressField_;
    // The file name the file dialog shows next.
    QString dialogFileName_;
};
