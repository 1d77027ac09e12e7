#include "link/ui/config_form.h"

#include "link/com_ports.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct ComboInfo {
    PortList list;
    const char* objectName;
    QString label;
    bool enabled;
};

const std::array<ComboInfo, 7> ComboInfos{{
    {PortList::BoudRate, "ComboBoudRate", QStringLiteral("Скорость (бит/с):"), true},
    {PortList::BitsSize, "ComboBitsSize", QStringLiteral("Биты данных:"), true},
    {PortList::Parity, "ComboParity", QStringLiteral("Четность:"), true},
    {PortList::StopBits, "ComboStopBits", QStringLiteral("Стоповые биты:"), true},
    {PortList::Streem, "ComboStreem", QStringLiteral("Управление потоком:"), true},
    {PortList::BufferRX, "ComboBufferRX", QStringLiteral("Буфер приема (байты):"), false},
    {PortList::BufferTX, "ComboBufferTX", QStringLiteral("Буфер передачи (байты):"), false},
}};

// A stable name of an adapter with its serial number runs to some 60 characters, many of them
// capitals: the list widens for names up to this many average characters and elides longer ones
// in the middle.
constexpr int WidestPortNameChars = 72;

// What the system knows of an entry's port, kept beside its tooltip.
constexpr int DescriptionRole = Qt::UserRole;

QPushButton* makeButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Enter presses the default button ("Сохранить") wherever the focus is, not the focused one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

void PortListBox::mousePressEvent(QMouseEvent* event) {
    // A press on a tick box selects its entry too, as anywhere else on the entry; the view alone
    // would only toggle the box and leave the old entry selected.
    if (event->button() == Qt::LeftButton) {
        if (QListWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    }
    QListWidget::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown();
}

void PortListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (OnMouseDown)
        OnMouseDown();
}

void PortListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp();
}

const QString TConfigForm::Caption = QStringLiteral(" Параметры порта ");
const QString TConfigForm::PortNotFoundMessage = QStringLiteral("Порт не найден: %1");
const QString TConfigForm::PortPathHint =
    QStringLiteral("Порт, которого нет в списке, например /dev/serial/by-id/...");

TConfigForm::TConfigForm(TComm32& comm, const PortChoice& stored, PortChoiceStore store, Dialogs& dialogs,
                         QWidget* parent)
    : QDialog(parent), comm_(comm), stored_(stored), store_(std::move(store)), dialogs_(dialogs) {
    setObjectName("ConfigForm");
    setWindowTitle(Caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientSize);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    outer->addWidget(GroupBox1);

    auto* grid = new QGridLayout(GroupBox1);
    ListPort = new PortListBox(GroupBox1);
    ListPort->setObjectName("ListPort");
    ListPort->setSelectionMode(QAbstractItemView::SingleSelection);
    ListPort->setTextElideMode(Qt::ElideMiddle);
    ListPort->OnMouseDown = [this] { ListPortMouseDown(); };
    ListPort->OnMouseUp = [this] { ListPortMouseUp(); };
    connect(ListPort, &QListWidget::currentRowChanged, this, [this] { showPortInfo(); });
    LabelPortInfo = new QLabel(GroupBox1);
    LabelPortInfo->setObjectName("LabelPortInfo");
    LabelPortInfo->setWordWrap(true);
    EditPortPath = new QLineEdit(GroupBox1);
    EditPortPath->setObjectName("EditPortPath");
    EditPortPath->setPlaceholderText(QStringLiteral("или путь к порту"));
    EditPortPath->setToolTip(PortPathHint);
    // A long typed path scrolls in the field: the tooltip shows it whole.
    connect(EditPortPath, &QLineEdit::textChanged, this,
            [this](const QString& text) { EditPortPath->setToolTip(text.isEmpty() ? PortPathHint : text); });

    for (std::size_t i = 0; i < ComboInfos.size(); ++i) {
        const ComboInfo& info = ComboInfos[i];
        auto* label = new QLabel(info.label, GroupBox1);
        auto* combo = new QComboBox(GroupBox1);
        combo->setObjectName(info.objectName);
        combo->setEditable(true);
        // Typed text stays text: Enter must not add it to the list as a new entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEnabled(info.enabled);
        label->setBuddy(combo);
        grid->addWidget(label, int(i), 1);
        grid->addWidget(combo, int(i), 2);
        combos_[std::size_t(info.list)] = combo;
    }
    ComboBoudRate = Combo(PortList::BoudRate);
    ComboBitsSize = Combo(PortList::BitsSize);
    ComboParity = Combo(PortList::Parity);
    ComboStopBits = Combo(PortList::StopBits);
    ComboStreem = Combo(PortList::Streem);
    ComboBufferRX = Combo(PortList::BufferRX);
    ComboBufferTX = Combo(PortList::BufferTX);

    ButtonRestoreDefault =
        makeButton(QStringLiteral("Восстановить умолчания"), "ButtonRestoreDefault", GroupBox1);
    ButtonSaveSet = makeButton(QStringLiteral("Сохранить"), "ButtonSaveSet", GroupBox1);
    ButtonCancel = makeButton(QStringLiteral("Отмена"), "ButtonCancel", GroupBox1);
    // Enter saves, as in any settings dialog; Escape closes it as the close box does.
    ButtonSaveSet->setDefault(true);

    const int rows = int(ComboInfos.size());
    grid->addWidget(ListPort, 0, 0, rows - 1, 1);
    grid->addWidget(LabelPortInfo, rows - 1, 0, 2, 1);
    grid->addWidget(EditPortPath, rows + 1, 0);
    grid->addWidget(ButtonRestoreDefault, rows, 1, 1, 2);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addWidget(ButtonSaveSet);
    closeButtons->addWidget(ButtonCancel);
    grid->addLayout(closeButtons, rows + 1, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(ButtonSaveSet, &QPushButton::clicked, this,
            [this] { Guarded(dialogs_, [this] { ButtonSaveSetClick(); }); });
    connect(ButtonRestoreDefault, &QPushButton::clicked, this,
            [this] { Guarded(dialogs_, [this] { ButtonRestoreDefaultClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this,
            [this] { Guarded(dialogs_, [this] { ButtonCancelClick(); }); });
}

QComboBox* TConfigForm::Combo(PortList list) const {
    return combos_[std::size_t(list)];
}

void TConfigForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the system is shown again spontaneously; only the program's own show
    // fills and reads the dialog.
    if (event->spontaneous())
        return;
    if (Guarded(dialogs_, [this] { FormShow(); }))
        Guarded(dialogs_, [this] { FormActivate(); });
}

void TConfigForm::FormShow() {
    fillPortList();
    for (const PortListInfo& info : PortLists()) {
        QComboBox* combo = Combo(info.list);
        combo->clear();
        combo->addItems(info.entries);
    }
}

void TConfigForm::FormActivate() {
    int row = 0;
    for (int i = 0; i < ListPort->count(); ++i) {
        if (ListPort->item(i)->text() == stored_.port) {
            row = i;
            break;
        }
    }
    if (row < ListPort->count()) {
        ListPort->item(row)->setCheckState(Qt::Checked);
        ListPort->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    }
    for (const PortListInfo& info : PortLists())
        showPosition(info.list, stored_.Position(info.list));
}

void TConfigForm::ListPortMouseDown() {
    if (selectedRow() < 0)
        return;
    for (int i = 0; i < ListPort->count(); ++i)
        ListPort->item(i)->setCheckState(Qt::Unchecked);
}

void TConfigForm::ListPortMouseUp() {
    const int row = selectedRow();
    if (row >= 0)
        ListPort->item(row)->setCheckState(Qt::Checked);
}

void TConfigForm::ButtonSaveSetClick() {
    // A typed path is taken only when it names a device: a path that is not there would be
    // replaced by another port at the next start without a word.
    const QString typed = EditPortPath->text().trimmed();
    if (!typed.isEmpty() && !comm_.AvailablePorts(typed).contains(typed)) {
        dialogs_.showMessage(PortNotFoundMessage.arg(typed));
        EditPortPath->setFocus();
        return;
    }
    storeChoice();
    accept();
}

void TConfigForm::ButtonRestoreDefaultClick() {
    // The frame is the system's; the client area takes what is left of the outer size.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(DefaultOuterSize - frame);
    fillPortList();
    if (ListPort->count() > 0)
        ListPort->item(0)->setCheckState(Qt::Checked);
    for (const PortListInfo& info : PortLists())
        showPosition(info.list, info.defaultPosition);
}

void TConfigForm::ButtonCancelClick() {
    // On the first start the defaults are stored, so the dialog does not open at every start.
    if (!store_.holdsChoice()) {
        ButtonRestoreDefaultClick();
        storeChoice();
    }
    reject();
}

void TConfigForm::fillPortList() {
    ListPort->clear();
    QStringList ports;
    EnumComPorts(ports, PortSettings::PortPrefix, comm_, stored_.port);
    const int widest = ListPort->fontMetrics().averageCharWidth() * WidestPortNameChars;
    for (const QString& port : ports) {
        auto* item = new QListWidgetItem(port, ListPort);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const QString description = comm_.PortDescription(port);
        item->setData(DescriptionRole, description);
        // An elided name is given whole in the tooltip, above what the system knows of it.
        QString tip = description;
        if (ListPort->fontMetrics().horizontalAdvance(port) > widest)
            tip = description.isEmpty() ? port : port + u'\n' + description;
        item->setToolTip(tip);
    }
    showPortInfo();
    fitPortNames(widest);
}

// The list (and the typed path beneath it) as wide as its names, up to the widest: the dialog
// widens for them and keeps its own size for short names.
void TConfigForm::fitPortNames(int widest) {
    int names = 0;
    for (int i = 0; i < ListPort->count(); ++i)
        names = std::max(names, ListPort->fontMetrics().horizontalAdvance(ListPort->item(i)->text()));
    // An entry is its name and its tick box with the margins around them.
    const int entry = ListPort->count() > 0 ? ListPort->sizeHintForColumn(0) - names : 0;
    ListPort->setMinimumWidth(std::min(names, widest) + entry + 2 * ListPort->frameWidth());
    setFixedSize(size().expandedTo(layout()->minimumSize()));
}

int TConfigForm::selectedRow() const {
    const QList<QListWidgetItem*> selected = ListPort->selectedItems();
    return selected.isEmpty() ? -1 : ListPort->row(selected.first());
}

QString TConfigForm::firstTickedPort() const {
    for (int i = 0; i < ListPort->count(); ++i) {
        if (ListPort->item(i)->checkState() == Qt::Checked)
            return ListPort->item(i)->text();
    }
    return {};
}

void TConfigForm::showPosition(PortList list, int position) {
    QComboBox* combo = Combo(list);
    if (position >= 0 && position < combo->count()) {
        combo->setCurrentIndex(position);
        return;
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

PortChoice TConfigForm::Chosen() const {
    PortChoice choice;
    choice.port = chosenPort();
    for (const PortListInfo& info : PortLists()) {
        const QComboBox* combo = Combo(info.list);
        choice.SetPosition(info.list, combo->findText(combo->currentText()));
    }
    return choice;
}

void TConfigForm::storeChoice() {
    const PortChoice choice = Chosen();
    store_.store(choice);
    storedChoice_ = choice;
}

QString TConfigForm::chosenPort() const {
    const QString typed = EditPortPath->text().trimmed();
    return typed.isEmpty() ? firstTickedPort() : typed;
}

void TConfigForm::showPortInfo() {
    const QListWidgetItem* item = ListPort->currentItem();
    LabelPortInfo->setText(item ? item->data(DescriptionRole).toString() : QString());
}
