/*
 * Builds the firmware controls as one grid with every control hidden, and gives one method per
 * step of choosing and uploading a file. Each method shows, hides, refills or recaptions only the
 * widgets its step touches, so what the panel looks like is the sum of the calls made so far. The
 * main button's caption, set by these methods, is what the handler reads back to decide what a
 * press does.
 */
#include "firmware/ui/firmware_panel.h"

#include "platform/ui/talign_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>

// The handler compares BitBtnFW's text with these strings to pick abort, start or reset, so
// changing one here changes what a press does.
const QString FirmwarePanel::StartCaption = QStringLiteral("Старт");
const QString FirmwarePanel::AbortCaption = QStringLiteral("Прервать");
const QString FirmwarePanel::UpdateCaption = QStringLiteral("Обновить прошивку");
const QString FirmwarePanel::SuccessCaption = QStringLiteral("OK !");

FirmwarePanel::FirmwarePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("FirmwarePanel");
    LabelFW = new QLabel("Обновление прошивки", this);
    LabelFW->setObjectName("LabelFW");
    ProgressBarFW1 = new QProgressBar(this);
    ProgressBarFW1->setObjectName("ProgressBarFW1");
    ProgressBarFW1->setValue(0);
    AlignEditFW = new TAlignEdit(this);
    AlignEditFW->setObjectName("AlignEditFW");
    AlignEditFW->setEnabled(false);
    AlignEditFW->setFrame(false);
    // The path field cannot be edited, has no frame and takes the window's background colour, so
    // it shows the path as plain text.
    AlignEditFW->SetColor(palette().color(QPalette::Window));
    BitBtnFW = new QPushButton(UpdateCaption, this);
    BitBtnFW->setObjectName("BitBtnFW");
    BitBtnFWCancel = new QPushButton("Отмена", this);
    BitBtnFWCancel->setObjectName("BitBtnFWCancel");
    LabelFWProgress = new QLabel(this);
    LabelFWProgress->setObjectName("LabelFWProgress");
    // The panel is as narrow as the window's left side: the text goes on to a second line rather
    // than lose its end, and the two lines are kept from the start so the panel does not jump.
    LabelFWProgress->setWordWrap(true);
    LabelFWProgress->setMinimumHeight(2 * LabelFWProgress->fontMetrics().lineSpacing());

    // Rows: the title and progress bar, the path across both columns, the two buttons, and the
    // progress text across both columns. There are no margins, so the panel sits flush in its
    // parent.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(LabelFW, 0, 0);
    grid->addWidget(ProgressBarFW1, 0, 1);
    grid->addWidget(AlignEditFW, 1, 0, 1, 2);
    grid->addWidget(BitBtnFW, 2, 0);
    grid->addWidget(BitBtnFWCancel, 2, 1);
    grid->addWidget(LabelFWProgress, 3, 0, 1, 2);

    // Every control starts hidden, so the panel takes no room until a step shows it.
    for (QWidget* w : {static_cast<QWidget*>(LabelFW), static_cast<QWidget*>(ProgressBarFW1),
                       static_cast<QWidget*>(AlignEditFW), static_cast<QWidget*>(BitBtnFW),
                       static_cast<QWidget*>(BitBtnFWCancel), static_cast<QWidget*>(LabelFWProgress)})
        w->hide();
}

void FirmwarePanel::ShowNoChoice() {
    LabelFW->hide();
    BitBtnFW->hide();
    BitBtnFWCancel->hide();
    AlignEditFW->hide();
}

// An accepted path goes into the field and the caption becomes StartCaption. A refused one leaves
// the field's old text and sets UpdateCaption. The bar is hidden either way, and reset to zero
// only for an accepted file.
void FirmwarePanel::ShowChosen(const QString& path, bool accepted) {
    if (accepted) {
        AlignEditFW->SetText(path);
        BitBtnFW->setText(StartCaption);
    } else {
        BitBtnFW->setText(UpdateCaption);
    }
    BitBtnFWCancel->show();
    ProgressBarFW1->hide();
    if (accepted)
        ProgressBarFW1->setValue(0);
}

void FirmwarePanel::ShowChoiceDone(const QString& path) {
    LabelFW->show();
    BitBtnFW->show();
    AlignEditFW->show();
    AlignEditFW->SetText(path);
}

void FirmwarePanel::ShowReady(const QString& acceptedPath) {
    LabelFW->show();
    AlignEditFW->SetText(acceptedPath);
    AlignEditFW->show();
    // An empty path means there is nothing to upload. The caption then offers a new choice, and a
    // press with it only resets the upload.
    BitBtnFW->setText(acceptedPath.isEmpty() ? UpdateCaption : StartCaption);
    BitBtnFW->show();
    BitBtnFWCancel->show();
    ProgressBarFW1->setValue(0);
    ProgressBarFW1->show();
}

void FirmwarePanel::ShowDismissed() {
    BitBtnFW->setText(UpdateCaption);
    BitBtnFW->hide();
    LabelFW->hide();
    AlignEditFW->hide();
    AlignEditFW->SetText(QString());
    BitBtnFWCancel->hide();
    ProgressBarFW1->hide();
    ProgressBarFW1->setValue(0);
}

// The cancel button goes away because BitBtnFW now aborts. The bar restarts at zero with maximum
// as its full value.
void FirmwarePanel::ShowRunning(int maximum) {
    BitBtnFW->setText(AbortCaption);
    BitBtnFWCancel->hide();
    ProgressBarFW1->setValue(0);
    ProgressBarFW1->setMaximum(maximum);
    ProgressBarFW1->show();
    LabelFWProgress->show();
}

void FirmwarePanel::ShowProgress(int sent) {
    // The bar is shown again here as well, since ShowChosen hides it.
    ProgressBarFW1->setValue(sent);
    ProgressBarFW1->show();
}

void FirmwarePanel::ShowProgressText(const QString& text) {
    LabelFWProgress->setText(text);
}

void FirmwarePanel::ShowSucceeded() {
    BitBtnFW->setText(SuccessCaption);
}

// Only the progress text goes. The bar and the caption stay as the last call left them.
void FirmwarePanel::ShowEnded() {
    LabelFWProgress->hide();
}
