#pragma once
// The answer group "Ответ": what a device reported, and the buttons that write values back.
#include <QGroupBox>
#include <array>

class QCheckBox;
class QChar;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TAlignEdit;
class TMyMaskEdit;
struct DecodedAnswer;

class AnswerPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit AnswerPanel(QWidget* parent = nullptr);

    // The controls stand at fixed places: the group is never smaller than what holds them all.
    QSize minimumSizeHint() const override;

    // The time field is made by the main window at start-up and placed here; from then on it is
    // marked while it holds a time the clock write would refuse.
    void PlaceEditTime(TMyMaskEdit* editTime);

    // A poll starts on an empty panel; tooltips, the serial field's state and the time button stay.
    void Blank();
    // What one answer showed.
    void ShowAnswer(const DecodedAnswer& answer);
    // After every answer: its values may be written back.
    void ShowAnswerEnded();

    // The new-address field's key filter and colour (the colour follows every change of the text).
    void EditAnswerAdr1KeyPress(QChar& key);
    void EditAnswerAdr1KeyUp();
    // The serial-number field's key filter and colour (the colour follows every change of the text).
    void EditSNKeyPress(QChar& key);
    void EditSNKeyUp();

    QLabel* lbl1;
    TAlignEdit* EditAnswerAdr;
    QLabel* lbl2;
    QComboBox* AnswerSpeed;
    QPushButton* BtnAnsSend;
    QDateEdit* DateTimePicker1;
    TMyMaskEdit* EditTime = nullptr;
    QPushButton* BtnTimeSend;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    // Index 0 is D7, index 7 is D0, as the boxes stand from left to right.
    std::array<QCheckBox*, 8> CheckRSD{};
    std::array<QCheckBox*, 8> CheckRU{};
    QPushButton* BtnRegSend;
    QLabel* Label6;
    TAlignEdit* EditTypeDevice;
    QLabel* Label7;
    TAlignEdit* EditSN;
    QPushButton* BtnSNSend;

    // The eight line speeds, by speed code minus one.
    static const QStringList SpeedEntries;

private:
    void showRegister(bool status, uint8_t value);
    void showTimeColor();
};
