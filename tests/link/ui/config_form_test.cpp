/*
 * Drives the port settings dialog with real mouse and key events and checks what it shows and what
 * it writes to settings.ini. Each test gets a fresh temporary directory and a TComm32 over a
 * transport that lists three ports and never opens, so only the port list and the file matter.
 * openForm builds the dialog from the choice read from the file, with a store that reports whether
 * the file exists and writes a choice. The tests cover the layout, the loading of stored values,
 * the single-tick port list, and how Save, Cancel, Enter, Escape and the close box differ in
 * writing the file.
 */
#include "link/settings_file.h"
#include "link/ui/config_form.h"
#include "platform/comm32.h"
#include "platform/cp1251_text.h"
#include "scripted_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening always fails and writing reports failure; the dialog only needs the listed ports.
class PortListTransport : public SerialTransport {
public:
    explicit PortListTransport(QStringList ports) : ports_(std::move(ports)) {}
    OpenFailure open(const LineSettings&) override { return OpenFailure::CannotOpen; }
    void close() override {}
    bool isOpen() const override { return false; }
    bool apply(const LineSettings&) override { return true; }
    bool write(const QByteArray&) override { return false; }
    QStringList availablePorts(const QString&) const override { return ports_; }

private:
    QStringList ports_;
};

// Rows 0, 1 and 2 in the tests are these three ports in this order.
const QStringList Ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"};

// An absent or unreadable file gives an empty array, so byte comparisons also show whether the
// file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the rows whose item is checked, in order; the dialog should leave exactly one.
QList<int> tickedRows(const TConfigForm& form) {
    QList<int> rows;
    for (int i = 0; i < form.ListPort->count(); ++i)
        if (form.ListPort->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

// Returns one current index per combo, in the order PortLists gives, which is also the order of
// the stored positions.
QList<int> shownPositions(const TConfigForm& form) {
    QList<int> positions;
    for (const PortListInfo& info : PortLists())
        positions << form.Combo(info.list)->currentIndex();
    return positions;
}

// A point on the row's text, or on its tick box.
QPoint rowPoint(const TConfigForm& form, int row, bool onTickBox) {
    const QRect rect = form.ListPort->visualItemRect(form.ListPort->item(row));
    if (!onTickBox)
        return rect.center();
    // The style option is filled as for a checkable item with text, so the style places the tick
    // box inside the row rectangle as the list view does.
    QStyleOptionViewItem option;
    option.initFrom(form.ListPort);
    option.rect = rect;
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = form.ListPort->item(row)->text();
    return form.ListPort->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, form.ListPort)
        .center();
}

// Types text key by key; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget* widget, const QString& text) {
    // Each character goes as its own key event that carries the text and no key code, so Cyrillic
    // text reaches the line edit.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class ConfigFormTest : public QObject {
    Q_OBJECT

private:
    QString programDir() const { return dir->path() + "/"; }
    QString settingsPath() const { return programDir() + "settings.ini"; }
    void writeSettings(const QStringList& lines) { WriteCp1251Lines(settingsPath(), lines); }

    // The dialog over the settings file of directory, stored as the window stores it.
    std::unique_ptr<TConfigForm> openForm(const QString& directory) {
        settings = std::make_unique<SettingsFile>(directory);
        // The store tells the dialog whether the file exists yet and writes a choice; both go
        // through the same SettingsFile the choice was read from.
        const PortChoiceStore store{[this] { return settings->Exists(); },
                                    [this](const PortChoice& choice) { settings->WritePortChoice(choice); }};
        auto form = std::make_unique<TConfigForm>(*comm, settings->ReadPortChoice(), store, dialogs);
        // The fixed position is checked in layout. The wait for exposure gives the rows real
        // rectangles, so that clicks land on them.
        form->move(40, 30);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("dialog not exposed");
        return form;
    }
    std::unique_ptr<TConfigForm> openForm() { return openForm(programDir()); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TComm32> comm;
    std::unique_ptr<SettingsFile> settings;
    ScriptedDialogs dialogs;

private slots:
    // Runs before each test: a new directory means no file is left from an earlier test, and the
    // dialog log starts empty.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        comm = std::make_unique<TComm32>(std::make_unique<PortListTransport>(Ports));
        dialogs.clear();
    }

    void layout() {
        const auto form = openForm();
        QCOMPARE(form->objectName(), QString("ConfigForm"));
        QCOMPARE(form->windowTitle(), QString(" Параметры порта "));
        // The group box fills the whole client area and has no title.
        QCOMPARE(form->size(), QSize(393, 284));
        QCOMPARE(form->GroupBox1->geometry(), form->rect());
        QVERIFY(form->GroupBox1->title().isEmpty());
        // The buffer lists are shown but cannot be changed.
        QVERIFY(!form->ComboBufferRX->isEnabled());
        QVERIFY(!form->ComboBufferTX->isEnabled());
        QCOMPARE(form->ComboParity->count(), 5);
        QCOMPARE(form->ComboParity->itemText(3), QString("Маркер"));
        QCOMPARE(form->ComboBoudRate->itemText(12), QString("256000"));
        // The two device speeds the first thirteen lack come after them.
        QCOMPARE(form->ComboBoudRate->count(), 15);
        QCOMPARE(form->ComboBoudRate->itemText(13), QString("1200"));
        QCOMPARE(form->ComboBoudRate->itemText(14), QString("230400"));
        QCOMPARE(form->pos(), QPoint(40, 30));
    }

    void activateShowsTheFile_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("tickedRow");
        QTest::addColumn<QList<int>>("positions");
        // With no file, the first listed port is ticked and the default positions are shown: speed
        // 2, data bits 1, parity 2, stop bits 0, flow 2, buffers 0.
        QTest::newRow("no file") << QStringList() << 0 << QList<int>{2, 1, 2, 0, 2, 0, 0};
        QTest::newRow("stored port and positions")
            << QStringList{"[Port]",     "Port=/dev/ttyUSB1", "BoudRate=10", "BitsSize=0", "Parity=4",
                           "StopBits=2", "Streem=0",          "BufferRX=0",  "BufferTX=0"}
            << 2 << QList<int>{10, 0, 4, 2, 0, 0, 0};
        QTest::newRow("the speeds after the first thirteen")
            << QStringList{"[Port]", "Port=/dev/ttyUSB0", "BoudRate=14"} << 1
            << QList<int>{14, 1, 2, 0, 2, 0, 0};
        // Section and key names match without regard to case. An unlisted port ticks the first
        // row, and a non-numeric speed falls back to position 2.
        QTest::newRow("absent port, no Streem, not a number")
            << QStringList{"[port]", "port=/dev/ttyACM0", "BoudRate=fast", "Parity=1"} << 0
            << QList<int>{2, 1, 1, 0, 2, 0, 0};
        // Any position outside its list leaves the combo with no current entry, which reads as -1.
        QTest::newRow("outside the lists")
            << QStringList{"[Port]",     "Port=/dev/ttyUSB0", "BoudRate=15", "BitsSize=2", "Parity=-1",
                           "StopBits=3", "Streem=-1",         "BufferRX=1",  "BufferTX=-5"}
            << 1 << QList<int>{-1, -1, -1, -1, -1, -1, -1};
    }

    void activateShowsTheFile() {
        QFETCH(QStringList, file);
        QFETCH(int, tickedRow);
        QFETCH(QList<int>, positions);
        if (!file.isEmpty())
            writeSettings(file);
        const auto form = openForm();
        QCOMPARE(tickedRows(*form), QList<int>{tickedRow});
        QCOMPARE(shownPositions(*form), positions);
        for (const PortListInfo& info : PortLists()) {
            const QComboBox* combo = form->Combo(info.list);
            // A combo with no current entry must show no text; otherwise it shows the entry at its
            // position.
            const QString expected =
                combo->currentIndex() < 0 ? QString() : info.entries.at(combo->currentIndex());
            QCOMPARE(combo->currentText(), expected);
        }
        // Loading never shows a message.
        QVERIFY(dialogs.calls().empty());
    }

    void clickLeavesOnlyTheClickedPortTicked() {
        writeSettings({"[Port]", "Port=/dev/ttyUSB0"});
        const auto form = openForm();
        QWidget* viewport = form->ListPort->viewport();

        // Clicking a row's text ticks it and unticks row 1, which the file had ticked.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*form, 2, false));
        QCOMPARE(tickedRows(*form), QList<int>{2});
        // The tick box of the ticked entry: it stays the only one ticked.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*form, 2, true));
        QCOMPARE(tickedRows(*form), QList<int>{2});
        // A click on another row's tick box moves the tick there.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*form, 0, true));
        QCOMPARE(tickedRows(*form), QList<int>{0});
        // A double click as the system delivers it: press, release, double click, release.
        const QPoint tickBox1 = rowPoint(*form, 1, true);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, tickBox1);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, tickBox1);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, tickBox1);
        // The double click would toggle the box twice, yet the dialog still ends with only row 1
        // ticked.
        QCOMPARE(tickedRows(*form), QList<int>{1});
    }

    // On first start, with no file, Cancel still writes a file, and the file holds the defaults
    // rather than shown changes such as speed 7.
    void cancelOnFirstStartWritesTheDefaultsThenNothing() {
        {
            const auto form = openForm();
            form->ComboBoudRate->setCurrentIndex(7);
            QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
            QVERIFY(!form->isVisible());
        }
        // The file uses CRLF line ends and lists Port first, then the positions in list order.
        const QByteArray defaults("[Port]\r\nPort=/dev/ttyS0\r\nBoudRate=2\r\nBitsSize=1\r\nParity=2\r\n"
                                  "StopBits=0\r\nStreem=2\r\nBufferRX=0\r\nBufferTX=0\r\n");
        QCOMPARE(fileBytes(settingsPath()), defaults);

        // Now the file exists, so Cancel writes nothing: the bytes stay the same despite the new
        // port and parity.
        const auto form = openForm();
        QTest::mouseClick(form->ListPort->viewport(), Qt::LeftButton, {}, rowPoint(*form, 1, false));
        form->ComboParity->setCurrentIndex(0);
        QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(fileBytes(settingsPath()), defaults);
        QVERIFY(dialogs.calls().empty());
    }

    // Unlike Cancel on first start, closing the window does not write the defaults.
    void closeBoxWritesNothing() {
        const auto form = openForm();
        form->close();
        QVERIFY(!form->isVisible());
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void restoreDefaultsShowsThemAndWritesNothing() {
        writeSettings({"[Port]", "Port=/dev/ttyUSB1", "BoudRate=5", "BitsSize=0", "Parity=3", "StopBits=1",
                       "Streem=1", "BufferRX=-1", "BufferTX=-1"});
        const QByteArray before = fileBytes(settingsPath());
        const auto form = openForm();
        // Restoring the defaults replaces edited text in a combo with the text of the default
        // entry.
        form->ComboStreem->setEditText("typed");
        QTest::mouseClick(form->ButtonRestoreDefault, Qt::LeftButton);

        // Restoring neither closes nor resizes the dialog.
        QCOMPARE(form->frameGeometry().size(), QSize(409, 304));
        QVERIFY(form->isVisible());
        QCOMPARE(tickedRows(*form), QList<int>{0});
        QCOMPARE(shownPositions(*form), (QList<int>{2, 1, 2, 0, 2, 0, 0}));
        QCOMPARE(form->ComboStreem->currentText(), QString("Нет"));
        // Restoring changes only what is shown; the file keeps its bytes.
        QCOMPARE(fileBytes(settingsPath()), before);
    }

    void saveWritesTheShownPositionsAndKeepsForeignLines() {
        // The file mixes a comment, a section with its own Port key, a lower-case [port] section
        // with a spaced unknown key and a lower-case speed key, blank lines and Cyrillic text,
        // none of which the dialog owns.
        writeSettings({"; Порт", "[Other]", "Port=COM9", "", "[port]", "Extra = 1", "boudrate=4", "",
                       "[Tail]", "X=Текст"});
        const auto form = openForm();
        QTest::mouseClick(form->ListPort->viewport(), Qt::LeftButton, {}, rowPoint(*form, 1, false));
        form->ComboBoudRate->setCurrentIndex(10);
        // Typed text counts by the entry it names; a text that names none is stored as -1.
        form->ComboParity->lineEdit()->clear();
        typeText(form->ComboParity->lineEdit(), "Нечет");
        form->ComboStopBits->lineEdit()->clear();
        typeText(form->ComboStopBits->lineEdit(), "3");
        form->ComboStreem->setCurrentIndex(1);
        QTest::mouseClick(form->ButtonSaveSet, Qt::LeftButton);

        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // The speed is rewritten in place under its lower-case name. The missing keys go after the
        // section's last line and before its blank line, Port first. Parity 1 comes from the typed
        // entry text, and StopBits -1 from "3", which names no entry.
        const QStringList expected = {
            "; Порт",      "[Other]",           "Port=COM9",  "",         "[port]",      "Extra = 1",
            "boudrate=10", "Port=/dev/ttyUSB0", "BitsSize=1", "Parity=1", "StopBits=-1", "Streem=1",
            "BufferRX=0",  "BufferTX=0",        "",           "[Tail]",   "X=Текст"};
        QCOMPARE(ReadCp1251Lines(settingsPath()), expected);
        // The raw bytes of the last line check that the Cyrillic text is written back in CP1251
        // with a CRLF end, not only that it reads back.
        QVERIFY(fileBytes(settingsPath()).endsWith("X=\xD2\xE5\xEA\xF1\xF2\r\n"));
    }

    void saveStoresATypedSpeedAtItsPosition_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // Typed speeds are matched to their entry, including the two placed after the first
        // thirteen; a speed not offered is stored as -1.
        QTest::newRow("1200") << "1200" << 13;
        QTest::newRow("230400") << "230400" << 14;
        QTest::newRow("256000") << "256000" << 12;
        QTest::newRow("not offered") << "460800" << -1;
    }

    void saveStoresATypedSpeedAtItsPosition() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        const auto form = openForm();
        form->ComboBoudRate->lineEdit()->clear();
        typeText(form->ComboBoudRate->lineEdit(), typed);
        QTest::mouseClick(form->ButtonSaveSet, Qt::LeftButton);
        QCOMPARE(SettingsFile(programDir()).ReadPortChoice().Position(PortList::BoudRate), stored);
    }

    void enterSavesWhereverTheFocusIsAndEscapeWritesNothing() {
        auto form = openForm();
        // On first start, Escape neither stores a choice nor creates the file, unlike Cancel.
        QTest::keyClick(form->ListPort, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->StoredChoice());
        QVERIFY(!QFile::exists(settingsPath()));

        form = openForm();
        form->ComboStopBits->lineEdit()->clear();
        typeText(form->ComboStopBits->lineEdit(), "3");
        // Return inside a combo's line edit still saves.
        QTest::keyClick(form->ComboStopBits->lineEdit(), Qt::Key_Return);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // Enter in a typed list text adds no entry: a text that names none is still stored as -1.
        QCOMPARE(form->ComboStopBits->count(), 3);
        QVERIFY(ReadCp1251Lines(settingsPath()).contains("StopBits=-1"));
    }

    void saveWithNoPortTickedWritesAnEmptyPort() {
        comm = std::make_unique<TComm32>(std::make_unique<PortListTransport>(QStringList()));
        const auto form = openForm();
        QCOMPARE(form->ListPort->count(), 0);
        QTest::mouseClick(form->ButtonSaveSet, Qt::LeftButton);
        // With no ports nothing is ticked, and Port is written with an empty value.
        QCOMPARE(ReadCp1251Lines(settingsPath()).mid(0, 2), (QStringList{"[Port]", "Port="}));
    }

    void failedSaveShowsTheErrorAndKeepsTheDialogOpen() {
        const QString absentDir = programDir() + "absent/";
        // The store points into a directory that does not exist, so every write fails.
        const auto form = openForm(absentDir);
        QTest::mouseClick(form->ButtonSaveSet, Qt::LeftButton);
        // The failed write shows one error with the native path, and the dialog stays open.
        QCOMPARE(dialogs.calls().size(), std::size_t(1));
        QVERIFY(dialogs.calls().front().kind == ScriptedDialogs::CallKind::Error);
        QCOMPARE(dialogs.lastMessage(),
                 "Unable to write to " + QDir::toNativeSeparators(absentDir + "settings.ini"));
        QVERIFY(form->isVisible());

        // Because no file was ever written, Cancel also tries to write the defaults, fails, and
        // shows a second error instead of closing.
        QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
        QCOMPARE(dialogs.calls().size(), std::size_t(2));
        QVERIFY(form->isVisible());
    }
};

// QTEST_MAIN creates a full GUI application, which the widgets and mouse events need.
QTEST_MAIN(ConfigFormTest)
#include "config_form_test.moc"
