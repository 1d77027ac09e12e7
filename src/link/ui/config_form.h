#pragma once
// The port dialog: the ports present as a list with tick boxes and the line settings as
// drop-down lists with an editable text. It shows the settings it is given and hands the user's
// choice to the store it is given: through "Сохранить" and, while nothing is stored yet, "Отмена"
// (with the defaults). It never sees the settings file.
//
// Place it with move(left, top) before exec(): the position is that of the window's frame, and
// the dialog keeps it when shown.
#include "link/port_settings.h"

#include <QDialog>
#include <QListWidget>
#include <array>
#include <functional>
#include <optional>

class Dialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComm32;

// The port list: a press while an entry is selected unticks every entry, the release ticks the
// selected one, so a click leaves exactly the clicked port ticked.
class PortListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    // Mouse events on the list, after the list has moved its selection.
    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Where the dialog's choice is kept. The dialog stays open when storing fails, so the window
// stores while the dialog runs, not after it.
struct PortChoiceStore {
    // Whether a choice is stored already (false on the first start); asked when "Отмена" is pressed.
    std::function<bool()> holdsChoice;
    // Raises EInOutError when the choice cannot be stored.
    std::function<void(const PortChoice&)> store;
};

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    static const QString Caption;
    // Shown when the port typed by hand is no device the system knows.
    static const QString PortNotFoundMessage;
    // The typed-path field's tooltip while it is empty; filled, it shows the path whole.
    static const QString PortPathHint;
    static constexpr QSize ClientSize{393, 284};
    // The outer size "Восстановить умолчания" gives the window, frame included.
    static constexpr QSize DefaultOuterSize{409, 304};

    // comm lists the ports present; stored is what the dialog shows when it opens.
    TConfigForm(TComm32& comm, const PortChoice& stored, PortChoiceStore store, Dialogs& dialogs,
                QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    PortListBox* ListPort;
    // What the system knows of the selected port.
    QLabel* LabelPortInfo;
    // A port path typed by hand; when filled it is saved instead of the ticked entry.
    QLineEdit* EditPortPath;
    QComboBox* ComboBoudRate;
    QComboBox* ComboBitsSize;
    QComboBox* ComboParity;
    QComboBox* ComboStopBits;
    QComboBox* ComboStreem;
    QComboBox* ComboBufferRX;
    QComboBox* ComboBufferTX;
    QPushButton* ButtonRestoreDefault;
    QPushButton* ButtonSaveSet;
    QPushButton* ButtonCancel;

    // The combo box of a list.
    QComboBox* Combo(PortList list) const;

    // What the controls show: the typed path or else the first ticked port, and the shown positions.
    PortChoice Chosen() const;
    // Whether "Сохранить" closed the dialog.
    bool Saved() const { return result() == QDialog::Accepted; }
    // What the dialog stored before it closed: the user's choice after "Сохранить", the defaults
    // after "Отмена" on the first start; nothing otherwise.
    const std::optional<PortChoice>& StoredChoice() const { return storedChoice_; }

    void FormShow();
    void FormActivate();
    void ListPortMouseDown();
    void ListPortMouseUp();
    void ButtonSaveSetClick();
    void ButtonRestoreDefaultClick();
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillPortList();
    void fitPortNames(int widest);
    int selectedRow() const;
    QString firstTickedPort() const;
    void showPosition(PortList list, int position);
    void storeChoice();
    void showPortInfo();
    QString chosenPort() const;

    TComm32& comm_;
    PortChoice stored_;
    PortChoiceStore store_;
    Dialogs& dialogs_;
    std::optional<PortChoice> storedChoice_;
    std::array<QComboBox*, 7> combos_{};
    bool shown_ = false;
};
