/*
 * Runs a BusScan over an address range, at the port's current speed or at every device speed, and
 * lists each device found. A chosen row's address and speed go to OnChoose. The constructor builds
 * the controls, restores the last range and speed choice from the state file and hooks the scan's
 * progress, find and finish callbacks. The destructor clears those hooks before cancelling, so a
 * cancelled scan cannot call back into a dialog being torn down. A start saves the choice, clears
 * the table and swaps which of the two buttons is enabled, and scanEnded swaps them back. Start,
 * double click and Enter on a row run through Guarded with the dialogs object.
 */
#include "protocol/ui/bus_scan_form.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/errors.h"
#include "platform/handler_guard.h"
#include "platform/state_file.h"
#include "protocol/bus_scan.h"
#include "protocol/device_speeds.h"
#include "protocol/device_types.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

const QString BusScanForm::Caption = "Поиск устройств";

namespace {

// Column order matches the header labels; the address and speed cells also keep their numbers
// under Qt::UserRole for ordering and choosing.
enum Column { ColAddress, ColSpeed, ColType, ColVersion, ColSerial };
constexpr int MaxAddress = 247;
// Upper bound, in milliseconds, of the extra wait field.
constexpr int MaxExtraWaitMs = 2000;
// The range and speeds of the last scan, started with again next time.
const QString StateSection = QStringLiteral("Scan");
const QString FromKey = QStringLiteral("From");
const QString ToKey = QStringLiteral("To");
const QString AllSpeedsKey = QStringLiteral("AllSpeeds");

} // namespace

BusScanForm::BusScanForm(ExchangeCycle& exchange, Dialogs& dialogs, const QString& programDir,
                         const QString& deviceTypeFileName, QWidget* parent)
    : QDialog(parent), exchange_(exchange), scan_(new BusScan(exchange, this)), dialogs_(dialogs),
      programDir_(programDir), deviceTypeFileName_(deviceTypeFileName) {
    setObjectName("BusScanForm");
    setWindowTitle(Caption);
    resize(560, 420);

    EditAdrFrom = new QSpinBox;
    EditAdrFrom->setObjectName("EditAdrFrom");
    EditAdrFrom->setRange(1, MaxAddress);
    // Defaults cover the whole range; restoreScanChoice replaces them when the state file has
    // values.
    EditAdrFrom->setValue(1);
    EditAdrTo = new QSpinBox;
    EditAdrTo->setObjectName("EditAdrTo");
    EditAdrTo->setRange(1, MaxAddress);
    EditAdrTo->setValue(MaxAddress);
    CheckAllSpeeds = new QCheckBox("На всех скоростях устройств (1200 - 230400)");
    CheckAllSpeeds->setObjectName("CheckAllSpeeds");
    EditExtraWait = new QSpinBox;
    EditExtraWait->setObjectName("EditExtraWait");
    EditExtraWait->setRange(0, MaxExtraWaitMs);
    EditExtraWait->setSingleStep(10);
    EditExtraWait->setValue(0);
    EditExtraWait->setToolTip("Для медленных устройств и преобразователей с большой задержкой: каждый адрес "
                              "ждёт ответа дольше на столько миллисекунд");
    BtnScanStart = new QPushButton("Начать поиск");
    BtnScanStart->setObjectName("BtnScanStart");
    // Enter elsewhere in the dialog starts the scan; Escape stops it and closes the dialog.
    BtnScanStart->setDefault(true);
    BtnScanCancel = new QPushButton("Остановить");
    BtnScanCancel->setObjectName("BtnScanCancel");
    BtnScanCancel->setEnabled(false);
    ProgressScan = new QProgressBar;
    ProgressScan->setObjectName("ProgressScan");
    ProgressScan->setValue(0);
    LabelTimeLeft = new QLabel;
    LabelTimeLeft->setObjectName("LabelTimeLeft");
    LabelBadCrc = new QLabel;
    LabelBadCrc->setObjectName("LabelBadCrc");
    GridDevices = new QTableWidget(0, 5);
    GridDevices->setObjectName("GridDevices");
    GridDevices->setHorizontalHeaderLabels({"Адрес", "Скорость", "Тип", "Версия", "Серийный номер"});
    GridDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDevices->verticalHeader()->hide();
    // Each column as wide as its longest entry, on one line ("Korvanta10C-X-H" must not wrap).
    GridDevices->setWordWrap(false);
    GridDevices->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridDevices->horizontalHeader()->setStretchLastSection(true);
    GridDevices->setToolTip("Двойной щелчок или Enter: адрес устройства в поле \"Адрес\"");
    // Lets eventFilter catch Enter on the table before the default button does.
    GridDevices->installEventFilter(this);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("Адреса с"));
    range->addWidget(EditAdrFrom);
    range->addWidget(new QLabel("по"));
    range->addWidget(EditAdrTo);
    range->addStretch();
    auto* wait = new QHBoxLayout;
    wait->addWidget(new QLabel("Дополнительное ожидание ответа, мс"));
    wait->addWidget(EditExtraWait);
    wait->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnScanStart);
    buttons->addWidget(BtnScanCancel);
    buttons->addStretch();
    buttons->addWidget(LabelTimeLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(CheckAllSpeeds);
    layout->addLayout(wait);
    layout->addLayout(buttons);
    layout->addWidget(ProgressScan);
    layout->addWidget(GridDevices, 1);
    layout->addWidget(LabelBadCrc);

    connect(BtnScanStart, &QPushButton::clicked, this,
            [this] { Guarded(dialogs_, [this] { BtnScanStartClick(); }); });
    // Cancel runs unguarded and only asks the scan to stop; scanEnded restores the buttons when
    // the scan reports its end.
    connect(BtnScanCancel, &QPushButton::clicked, this, [this] { BtnScanCancelClick(); });
    connect(GridDevices, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Guarded(dialogs_, [this, row] { GridDevicesDblClick(row); }); });
    restoreScanChoice();

    scan_->OnProgress = [this] { showProgress(); };
    scan_->OnFound = [this](const ScanFind& find) { addFind(find); };
    scan_->OnFinished = [this] { scanEnded(); };
}

BusScanForm::~BusScanForm() {
    // The scan gives the port back before the dialog's controls go.
    scan_->OnProgress = nullptr;
    scan_->OnFound = nullptr;
    scan_->OnFinished = nullptr;
    // Cancel comes after the hooks are cleared, so no progress or finish callback reaches this
    // dialog while it is destroyed.
    scan_->Cancel();
}

// Enter on a found device takes it, as a double click does.
bool BusScanForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != GridDevices || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const int row = GridDevices->currentRow();
    // Enter counts only with no modifier other than the keypad one and with a current row;
    // anything else goes on as usual.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || row < 0)
        return QDialog::eventFilter(watched, event);
    Guarded(dialogs_, [this, row] { GridDevicesDblClick(row); });
    // Consuming the key keeps it from reaching the default button, which would start a new scan
    // instead of taking the row.
    return true;
}

void BusScanForm::BtnScanStartClick() {
    // A reversed range still scans: "from 200 to 10" scans 10 to 200.
    const int first = std::min(EditAdrFrom->value(), EditAdrTo->value());
    const int last = std::max(EditAdrFrom->value(), EditAdrTo->value());
    // The choice is saved before starting, so it is kept even if Start throws.
    keepScanChoice();
    const QList<int> speeds =
        CheckAllSpeeds->isChecked() ? DeviceSpeeds() : QList<int>{exchange_.Port().BaudRate()};
    GridDevices->setRowCount(0);
    LabelBadCrc->clear();
    BtnScanStart->setEnabled(false);
    BtnScanCancel->setEnabled(true);
    scan_->SetExtraWaitMs(EditExtraWait->value());
    try {
        // If Start throws, the buttons are put back by scanEnded and the exception goes on to
        // Guarded.
        scan_->Start(first, last, speeds);
    } catch (...) {
        scanEnded();
        throw;
    }
    // Set only after Start, which is what fixes Total for this range and these speeds.
    ProgressScan->setRange(0, scan_->Total());
    showProgress();
}

void BusScanForm::restoreScanChoice() {
    // Values out of range are brought into it by the fields themselves.
    const StateFile state(programDir_);
    EditAdrFrom->setValue(state.ReadInteger(StateSection, FromKey).value_or(EditAdrFrom->value()));
    EditAdrTo->setValue(state.ReadInteger(StateSection, ToKey).value_or(EditAdrTo->value()));
    // A missing key keeps the field's current value; any nonzero stored value ticks the all-speeds
    // box.
    CheckAllSpeeds->setChecked(state.ReadInteger(StateSection, AllSpeedsKey).value_or(0) != 0);
}

void BusScanForm::keepScanChoice() {
    StateFile state(programDir_);
    state.WriteInteger(StateSection, FromKey, EditAdrFrom->value());
    state.WriteInteger(StateSection, ToKey, EditAdrTo->value());
    state.WriteInteger(StateSection, AllSpeedsKey, CheckAllSpeeds->isChecked() ? 1 : 0);
}

void BusScanForm::BtnScanCancelClick() {
    scan_->Cancel();
}

void BusScanForm::reject() {
    // Escape or closing the window stops a running scan before the dialog closes.
    scan_->Cancel();
    QDialog::reject();
}

void BusScanForm::showProgress() {
    ProgressScan->setValue(scan_->Done());
    LabelTimeLeft->setText(
        scan_->Running() ? QString("Осталось: %1 с").arg(scan_->MsLeft() / 1000.0, 0, 'f', 1) : QString());
    if (scan_->BadChecksums() > 0)
        LabelBadCrc->setText(QString("Ответов с неверной контрольной суммой: %1").arg(scan_->BadChecksums()));
}

QString BusScanForm::typeName(const QString& code) const {
    try {
        const QString name = LookupDeviceType(programDir_, deviceTypeFileName_, code).modelName;
        // A type with no model name is listed by its code.
        return name.isEmpty() ? code : name;
    } catch (const PlatformError&) {
        // An unreadable type table must not stop the scan: the code says enough.
        return code;
    }
}

void BusScanForm::addFind(const ScanFind& find) {
    // A slow device is found after its neighbours: its row still goes in the order of addresses
    // among those of its speed.
    int row = GridDevices->rowCount();
    // Walks back over rows of the same speed with higher addresses. With 9600 rows at addresses 3,
    // 7 and 12, a 9600 find at 5 lands between 3 and 7. A row of another speed stops the walk, so
    // speed groups keep their scan order.
    while (row > 0 && GridDevices->item(row - 1, ColSpeed)->data(Qt::UserRole).toInt() == find.baud &&
           GridDevices->item(row - 1, ColAddress)->data(Qt::UserRole).toInt() > find.address)
        --row;
    GridDevices->insertRow(row);
    const auto cell = [this, row](int column, const QString& text) {
        // The table takes ownership of each item.
        GridDevices->setItem(row, column, new QTableWidgetItem(text));
    };
    cell(ColAddress, QString("%1 (%2h)").arg(find.address).arg(HexByte(find.address)));
    // Numbers kept beside the shown text, so sorting and choosing never parse "26 (…h)".
    GridDevices->item(row, ColAddress)->setData(Qt::UserRole, find.address);
    cell(ColSpeed, QString::number(find.baud));
    GridDevices->item(row, ColSpeed)->setData(Qt::UserRole, find.baud);
    if (find.identified) {
        cell(ColType, typeName(find.ident.typeCode));
        cell(ColVersion, QString::number(find.ident.version));
        cell(ColSerial, SerialKey(find.ident.serialNumber));
    } else {
        // An unidentified device gets only this type text; its version and serial cells stay
        // empty.
        cell(ColType, "нет идентификации");
    }
}

void BusScanForm::scanEnded() {
    BtnScanStart->setEnabled(true);
    BtnScanCancel->setEnabled(false);
    // Shows the number of rows, which is one per find since this start.
    LabelTimeLeft->setText(QString("Найдено устройств: %1").arg(GridDevices->rowCount()));
}

void BusScanForm::GridDevicesDblClick(int row) {
    const QTableWidgetItem* address = GridDevices->item(row, ColAddress);
    const QTableWidgetItem* speed = GridDevices->item(row, ColSpeed);
    // Nothing happens while a scan is still running or on a row without address and speed items.
    if (!address || !speed || scan_->Running())
        return;
    if (OnChoose)
        OnChoose(address->data(Qt::UserRole).toInt(), speed->data(Qt::UserRole).toInt());
    // The dialog closes with accept even when no OnChoose is set.
    accept();
}
