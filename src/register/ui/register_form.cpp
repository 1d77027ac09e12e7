/*
 * Shows a dialog that edits where the line's PostgreSQL register is and builds RegisterSettings
 * from its fields. Save accepts and Cancel rejects the dialog, and Settings gives the fields as
 * they currently stand. The try button builds a throwaway SerialRegister from the same unsaved
 * fields, opens it and shows the outcome in LabelTry.
 */
#include "register/ui/register_form.h"

#include "register/serial_register.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The widgets are made without a parent; the layouts set on the dialog below adopt them, so the
// dialog owns and deletes them.
RegisterForm::RegisterForm(const RegisterSettings& settings, QWidget* parent)
    : QDialog(parent), EditHost(new QLineEdit(settings.host)), EditPort(new QSpinBox),
      EditDatabase(new QLineEdit(settings.database)), EditUser(new QLineEdit(settings.user)),
      EditPassword(new QLineEdit(settings.password)),
      CheckListsWhenDown(new QCheckBox("Сервер недоступен — выдавать номера только по спискам\n"
                                       "и внести их в регистр, когда сервер ответит")),
      BtnTry(new QPushButton("Проверить соединение")), LabelTry(new QLabel),
      BtnSave(new QPushButton("Сохранить")), BtnCancel(new QPushButton("Отмена")), kept_(settings) {
    setObjectName("RegisterForm");
    setWindowTitle("Регистр серийных номеров");
    EditHost->setObjectName("EditHost");
    EditHost->setPlaceholderText("не задан: только списки SN_*.TXT");
    EditPort->setObjectName("EditPort");
    // The range is set before the value, so a saved port above the spin box's default maximum is
    // not clipped.
    EditPort->setRange(1, 65535);
    EditPort->setValue(settings.port);
    EditDatabase->setObjectName("EditDatabase");
    EditUser->setObjectName("EditUser");
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckListsWhenDown->setObjectName("CheckListsWhenDown");
    CheckListsWhenDown->setChecked(settings.listsWhenDown);
    CheckListsWhenDown->setToolTip("Выключено: запись номера отказывается, пока сервер недоступен.\n"
                                   "Включено: станции одной линии могут дать один номер дважды, пока сервер\n"
                                   "недоступен; такие номера названы в журнале, когда сервер ответит.");
    BtnTry->setObjectName("BtnTry");
    LabelTry->setObjectName("LabelTry");
    LabelTry->setWordWrap(true);
    LabelTry->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnSave->setObjectName("BtnSave");
    BtnSave->setDefault(true);
    BtnCancel->setObjectName("BtnCancel");

    auto* intro = new QLabel("Один сервер PostgreSQL на линию: номера всех станций берутся из него, "
                             "списки SN_*.TXT ведутся, как и прежде. Пустой сервер — без регистра.");
    intro->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow("Сервер:", EditHost);
    fields->addRow("Порт:", EditPort);
    fields->addRow("База данных:", EditDatabase);
    fields->addRow("Пользователь:", EditUser);
    fields->addRow("Пароль:", EditPassword);
    fields->addRow(CheckListsWhenDown);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnTry);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(LabelTry);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(BtnTry, &QPushButton::clicked, this, &RegisterForm::TryConnection);
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from kept_, so settings the form does not show keep their values. The text fields are
// trimmed, but the password is taken exactly as typed.
RegisterSettings RegisterForm::Settings() const {
    RegisterSettings settings = kept_;
    settings.host = EditHost->text().trimmed();
    settings.port = EditPort->value();
    settings.database = EditDatabase->text().trimmed();
    settings.user = EditUser->text().trimmed();
    settings.password = EditPassword->text();
    settings.listsWhenDown = CheckListsWhenDown->isChecked();
    return settings;
}

// Tests the fields as they stand, whether saved or not.
void RegisterForm::TryConnection() {
    const RegisterSettings settings = Settings();
    if (!settings.Configured()) {
        LabelTry->setText("Укажите сервер и базу данных.");
        return;
    }
    LabelTry->setText("Соединение...");
    // Open blocks until the server answers or the connect time-out passes, so the wait cursor is
    // shown meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString result;
    {
        SerialRegister tried(settings);
        result = tried.Open();
        if (result.isEmpty())
            result = QStringLiteral("Соединение есть: %1, схема версии %2.")
                         .arg(settings.ServerName())
                         .arg(tried.ServerSchemaVersion().value_or(0));
    }
    QApplication::restoreOverrideCursor();
    LabelTry->setText(result);
}
