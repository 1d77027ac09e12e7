/*
 * Builds the "Ответ" group's controls at fixed design positions, fills them from decoded device
 * answers and gives the new-address and serial-number fields their key filters and colour rules.
 * The constructor creates every control except the time field, which arrives later through
 * PlaceEditTime, so Blank and ShowAnswer check EditTime for null. A poll runs Blank first, then
 * ShowAnswer for each answer and ShowAnswerEnded after it. The send buttons start disabled.
 * ShowAnswer enables the register and serial buttons, and ShowAnswerEnded enables the
 * address/speed and time buttons. The two fields' key hooks lead to the filter and colour methods
 * at the end, which pass the current text to shared rule functions.
 */
#include "protocol/ui/answer_panel.h"

#include "link/frame.h"
#include "platform/ui/colors.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/answer_decoder.h"
#include "protocol/device_speeds.h"
#include "protocol/device_write_rules.h"
#include "protocol/serial_number_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <optional>

// Built once, at static initialisation, with one decimal text per entry of DeviceSpeeds() and in
// the same order.
const QStringList AnswerPanel::SpeedEntries = [] {
    QStringList entries;
    for (int speed : DeviceSpeeds())
        entries.append(QString::number(speed));
    return entries;
}();

namespace {

// The controls stand at their design places and sizes; a font that needs more makes a control
// larger rather than cut its text.
template <typename W>
W* placed(W* widget, const char* name, int left, int top, int width = -1, int height = -1) {
    widget->setObjectName(name);
    widget->move(left, top);
    // With a width, the height defaults to the size hint's, and the result only ever grows to the
    // minimum size hint; for example, a 75×23 button stays 75×23 unless its font needs more.
    // Without a width, the widget takes its own hint.
    if (width > 0)
        widget->resize(QSize(width, height > 0 ? height : widget->sizeHint().height())
                           .expandedTo(widget->minimumSizeHint()));
    else
        widget->adjustSize();
    return widget;
}

// The least size of a box whose controls stand at fixed places: all of them, with a margin right
// and below as wide as the one on the left.
QSize holding(const QWidget& box) {
    const QRect held = box.childrenRect();
    // QRect::right() is inclusive, so right()+1 is the far edge; adding left() again mirrors the
    // left margin. Children spanning x 8..529 give a width of 530 + 8 = 538.
    return QSize(held.right() + 1 + held.left(), held.bottom() + 1 + held.left());
}

QPushButton* sendButton(QWidget* parent, const char* name, int left, int top) {
    // Disabled until an answer has shown something that may be written back.
    auto* button = placed(new QPushButton("Отправить", parent), name, left, top, 75, 23);
    button->setEnabled(false);
    return button;
}

QGroupBox* registerGroup(QWidget* parent, const char* name, const QString& caption, int left, int width,
                         std::array<QCheckBox*, 8>& boxes, const char* prefix) {
    // Box i is named prefix + (7 − i) and stands at x = 10 + 24·i, so "…7" is leftmost at x 10 and
    // "…0" is rightmost at x 178, under the D7…D0 caption.
    auto* group = placed(new QGroupBox(caption, parent), name, left, 70, width, 58);
    placed(new QLabel("D7  D6  D5  D4  D3  D2  D1  D0", group), "", 10, 16);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(group);
        box->setObjectName(QString("%1%2").arg(prefix).arg(7 - i));
        box->setGeometry(10 + i * 24, 34, 18, 18);
        boxes[i] = box;
    }
    return group;
}

// The time field is marked when the clock write would refuse its text; an empty one is not.
bool timeFieldAcceptable(const QString& text) {
    // Only colons and surrounding blanks are dropped, so an untouched mask counts as empty and
    // stays unmarked, while any typed digit sends the text to TimeToWrite.
    const QString filled = QString(text).remove(u':').trimmed();
    return filled.isEmpty() || TimeToWrite(text).has_value();
}

std::optional<QColor> newAddressColor(const QString& text) {
    return JudgedColor(NewAddressAcceptable(text));
}

// An empty serial-number field keeps whatever colour it had.
std::optional<QColor> serialColor(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return JudgedColor(SerialTextAcceptable(text));
}

} // namespace

AnswerPanel::AnswerPanel(QWidget* parent) : QGroupBox("Ответ", parent) {
    setObjectName("GroupBox1");

    lbl1 = placed(new QLabel("Адрес (Dec)", this), "lbl1", 8, 22);
    EditAnswerAdr = placed(new TAlignEdit(this), "EditAnswerAdr", 8, 40, 64, 21);
    // The new address takes at most three characters; FilterNewAddressKey then judges each key
    // against the text so far.
    EditAnswerAdr->SetMaxLength(3);
    lbl2 = placed(new QLabel("Поток", this), "lbl2", 90, 22);
    AnswerSpeed = placed(new QComboBox(this), "AnswerSpeed", 80, 40, 90, 21);
    AnswerSpeed->setEditable(false);
    BtnAnsSend = sendButton(this, "BtnAnsSend", 178, 39);

    DateTimePicker1 = placed(new QDateEdit(this), "DateTimePicker1", 376, 40, 100, 21);
    DateTimePicker1->setCalendarPopup(true);
    // Follows the system locale's short date format rather than a fixed one.
    DateTimePicker1->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    BtnTimeSend = sendButton(this, "BtnTimeSend", 484, 39);

    GroupBox2 = registerGroup(this, "GroupBox2", "Регистр состояния", 8, 214, CheckRSD, "CheckRSD");
    GroupBox3 = registerGroup(this, "GroupBox3", "Регистр управления", 230, 300, CheckRU, "CheckRU");
    BtnRegSend = sendButton(GroupBox3, "BtnRegSend", 212, 28);
    // BtnRegSend is placed inside GroupBox3 after the group got its design width, so the group is
    // widened or heightened if the button ends up reaching past it.
    GroupBox3->resize(GroupBox3->size().expandedTo(holding(*GroupBox3)));

    Label6 = placed(new QLabel("Тип устройства", this), "Label6", 8, 134);
    EditTypeDevice = placed(new TAlignEdit(this), "EditTypeDevice", 8, 152, 214, 21);
    Label7 = placed(new QLabel("Серийный номер", this), "Label7", 230, 134);
    EditSN = placed(new TAlignEdit(this), "EditSN", 230, 152, 100, 21);
    // At most eight characters, shown upper-case, before FilterSerialKey sees them.
    EditSN->SetMaxLength(8);
    EditSN->SetCharCase(EditCharCase::ecUpperCase);
    BtnSNSend = sendButton(this, "BtnSNSend", 338, 151);

    EditAnswerAdr->SetColorRule(newAddressColor);
    EditSN->SetColorRule(serialColor);
    // Field hooks hand each key to this panel's filters, and each key release recolours the field.
    EditAnswerAdr->OnKeyPress = [this](QChar& key) { EditAnswerAdr1KeyPress(key); };
    EditAnswerAdr->OnKeyUp = [this](int) { EditAnswerAdr1KeyUp(); };
    EditSN->OnKeyPress = [this](QChar& key) { EditSNKeyPress(key); };
    EditSN->OnKeyUp = [this](int) { EditSNKeyUp(); };
}

QSize AnswerPanel::minimumSizeHint() const {
    return QGroupBox::minimumSizeHint().expandedTo(holding(*this));
}

void AnswerPanel::PlaceEditTime(TMyMaskEdit* editTime) {
    EditTime = editTime;
    // Reparenting makes the panel own and show the field; updateGeometry makes layouts ask
    // minimumSizeHint again, which now counts the new child.
    editTime->setParent(this);
    editTime->setObjectName("EditTime");
    editTime->setGeometry(288, 40, 79, std::max(21, editTime->minimumSizeHint().height()));
    editTime->show();
    updateGeometry();
    connect(editTime, &QLineEdit::textChanged, this, [this] { showTimeColor(); });
    // Colours the text the field already holds; afterwards each textChanged repeats this.
    showTimeColor();
}

void AnswerPanel::showTimeColor() {
    // An acceptable time shows the desktop's own colours and follows a change of them.
    EditTime->setPalette(
        timeFieldAcceptable(EditTime->Text()) ? QPalette() : FieldPalette(EditTime->palette(), ErrorColor()));
}

void AnswerPanel::Blank() {
    EditAnswerAdr->SetText("");
    // Index −1 leaves the speed box with no selection until an answer sets one.
    AnswerSpeed->setCurrentIndex(-1);
    if (EditTime)
        EditTime->SetText("");
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    for (int i = 0; i < 8; ++i) {
        CheckRSD[i]->setChecked(false);
        CheckRU[i]->setChecked(false);
    }
    EditTypeDevice->SetText("");
    EditSN->SetText("");
    BtnAnsSend->setEnabled(false);
    BtnRegSend->setEnabled(false);
    BtnSNSend->setEnabled(false);
}

void AnswerPanel::showRegister(bool status, uint8_t value) {
    // Box i takes bit 7 − i as BitIsSet reports it, matching index 0 being D7.
    const auto& boxes = status ? CheckRSD : CheckRU;
    for (int i = 0; i < 8; ++i)
        boxes[i]->setChecked(BitIsSet(value, 7 - i));
}

void AnswerPanel::ShowAnswer(const DecodedAnswer& answer) {
    // A too-short answer changes nothing. Otherwise each part overwrites its control only when
    // present, so parts from earlier answers of the same poll remain.
    if (answer.tooShort)
        return;
    const RegisterDisplay& shown = answer.registers;
    if (shown.address)
        EditAnswerAdr->SetText(QString::number(*shown.address));
    if (shown.speedIndex)
        AnswerSpeed->setCurrentIndex(*shown.speedIndex);
    // Both status and control are dereferenced here, relying on showsRegisters holding only when
    // both are present.
    if (shown.showsRegisters()) {
        showRegister(true, *shown.status);
        showRegister(false, *shown.control);
        BtnRegSend->setEnabled(true);
    }
    if (answer.device) {
        const DeviceIdentity& device = *answer.device;
        EditTypeDevice->SetText(device.typeText);
        // bitNames 0–7 title the status boxes and 8–15 the control boxes.
        for (int i = 0; i < 8; ++i) {
            CheckRSD[i]->setToolTip(device.bitNames[i]);
            CheckRU[i]->setToolTip(device.bitNames[8 + i]);
        }
        // When the answer does not say whether the serial is writable, the field is disabled, but
        // its text and button are left as they were.
        EditSN->setEnabled(device.serialWritable.value_or(false));
        if (device.serialWritable) {
            BtnSNSend->setEnabled(*device.serialWritable);
            EditSN->SetText(QString::number(device.serialNumber));
        }
    }
    if (answer.timeText && EditTime)
        EditTime->SetText(*answer.timeText);
    if (answer.date)
        DateTimePicker1->setDate(*answer.date);
}

void AnswerPanel::ShowAnswerEnded() {
    BtnAnsSend->setEnabled(true);
    BtnTimeSend->setEnabled(true);
}

void AnswerPanel::EditAnswerAdr1KeyPress(QChar& key) {
    // The filter returns the key to use, which replaces the typed one; what it returns for a
    // refused key is up to FilterNewAddressKey.
    key = FilterNewAddressKey(EditAnswerAdr->Text(), key);
}

void AnswerPanel::EditAnswerAdr1KeyUp() {
    EditAnswerAdr->ApplyColorRule();
}

void AnswerPanel::EditSNKeyPress(QChar& key) {
    key = FilterSerialKey(EditSN->Text(), key);
}

void AnswerPanel::EditSNKeyUp() {
    EditSN->ApplyColorRule();
}
