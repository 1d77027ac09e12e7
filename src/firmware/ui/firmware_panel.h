#pragma once
// The firmware controls at the bottom of the left panel; hidden until a firmware file is chosen.
// The caption of BitBtnFW is the panel's state: "Обновить прошивку" (no file to upload), "Старт"
// (ready), "Прервать" (an upload runs), "OK !" (while the success message is up).
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TAlignEdit;

class FirmwarePanel : public QWidget {
    Q_OBJECT
public:
    static const QString StartCaption;
    static const QString AbortCaption;
    static const QString UpdateCaption;
    static const QString SuccessCaption;

    explicit FirmwarePanel(QWidget* parent = nullptr);

    // The file dialog was cancelled: the panel goes away, the progress bar as it was.
    void ShowNoChoice();
    // A chosen file, before any message about it: an accepted one is offered for upload, a
    // refused one only shown.
    void ShowChosen(const QString& path, bool accepted);
    // After the message about a chosen file: the title, the button and the path.
    void ShowChoiceDone(const QString& path);
    // Ready for an upload of acceptedPath (empty: none to offer).
    void ShowReady(const QString& acceptedPath);
    // Put away by "Отмена": everything hidden, the path emptied.
    void ShowDismissed();
    void ShowRunning(int maximum);
    void ShowProgress(int sent);
    void ShowProgressText(const QString& text);
    void ShowSucceeded();
    void ShowEnded();

    QLabel* LabelFW;
    QProgressBar* ProgressBarFW1;
    TAlignEdit* AlignEditFW;
    QPushButton* BitBtnFW;
    QPushButton* BitBtnFWCancel;
    // While an upload runs: lines sent of the lines in the file, time so far and time left.
    QLabel* LabelFWProgress;
};
