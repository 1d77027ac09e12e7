#pragma once
// The bus scan dialog: the range of addresses, the port's speed or all eight device speeds, a
// progress bar with the time left, the devices found and the answers whose checksum was wrong.
// The wait at each address can be lengthened for slow devices. A double click on a device, or
// Enter on it, hands its address and speed to the window. The range and the speed choice of the
// last scan are where the next one starts, in this run or a later one.
#include <QDialog>
#include <functional>

class BusScan;
class Dialogs;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class ExchangeCycle;
struct ScanFind;

class BusScanForm : public QDialog {
    Q_OBJECT
public:
    static const QString Caption;

    BusScanForm(ExchangeCycle& exchange, Dialogs& dialogs, const QString& programDir,
                const QString& deviceTypeFileName, QWidget* parent = nullptr);
    ~BusScanForm() override;

    QSpinBox* EditAdrFrom;
    QSpinBox* EditAdrTo;
    QCheckBox* CheckAllSpeeds;
    QSpinBox* EditExtraWait;
    QPushButton* BtnScanStart;
    QPushButton* BtnScanCancel;
    QProgressBar* ProgressScan;
    QLabel* LabelTimeLeft;
    QLabel* LabelBadCrc;
    QTableWidget* GridDevices;

    BusScan& Scan() { return *scan_; }

    void BtnScanStartClick();
    void BtnScanCancelClick();
    void GridDevicesDblClick(int row);

    // Address and line speed of the device chosen by a double click.
    std::function<void(int address, int baud)> OnChoose;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The range and the speed choice of the last scan, kept in the state file.
    void restoreScanChoice();
    void keepScanChoice();
    void showProgress();
    void addFind(const ScanFind& find);
    void scanEnded();
    QString typeName(const QString& code) const;

    ExchangeCycle& exchange_;
    BusScan* scan_;
    Dialogs& dialogs_;
    QString programDir_;
    QString deviceTypeFileName_;
};
