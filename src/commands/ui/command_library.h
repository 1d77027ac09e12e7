#pragma once
// The command library's handlers: opening and saving command files, picking an entry into the
// request fields, adding, editing and deleting commands, and loading a hex data file into the
// data field. The controls are the command panel's and the request fields'.
#include <QObject>
#include <QString>

class CommandPanel;
class Dialogs;
class QWidget;
class RequestFields;
struct SharedState;

class CommandLibrary : public QObject {
    Q_OBJECT
public:
    // window: the main window, parent and anchor of the command editor.
    CommandLibrary(CommandPanel& panel, RequestFields& fields, SharedState& state, Dialogs& dialogs,
                   QWidget* window);

    // "Add" or "Edit": how the editor opened last started.
    QString CommandEditMode;

    // The handlers; the controls run them under the error guard, called directly they raise the
    // errors of file access and number conversion.
    void btnCmdFileClick();
    void MM_cmdfileClick();
    void N5Click();
    void BtnSaveClick();
    void ListCommandClick();
    void BtnAddCommandClick();
    void MM_AddCommandClick();
    void BtnEditClick();
    void BtnDelClick();
    void N4Click();

private:
    void openEditor(int editedRow);
    void loadFirstEntryOrClear();
    template <typename Fn> void guarded(Fn&& handler);

    CommandPanel& panel_;
    RequestFields& fields_;
    SharedState& state_;
    Dialogs& dialogs_;
    QWidget* window_;
    // A press that changed the entry has loaded it already; a press on the entry already chosen
    // leaves the loading to its click.
    bool selectedByPress_ = false;
    bool clickLoads_ = false;
};
