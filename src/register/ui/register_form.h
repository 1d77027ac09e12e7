#pragma once
// "Опции / Регистр серийных номеров...": where a line's PostgreSQL register is, with a button that
// tries the connection. An empty server means no register: the lists alone serve.
#include "register/register_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class RegisterForm : public QDialog {
    Q_OBJECT
public:
    RegisterForm(const RegisterSettings& settings, QWidget* parent = nullptr);

    RegisterSettings Settings() const;

    QLineEdit* EditHost;
    QSpinBox* EditPort;
    QLineEdit* EditDatabase;
    QLineEdit* EditUser;
    QLineEdit* EditPassword;
    QCheckBox* CheckListsWhenDown;
    QPushButton* BtnTry;
    QLabel* LabelTry;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

    // What trying the connection showed: the server's schema version, or why it failed.
    void TryConnection();

private:
    RegisterSettings kept_; // what the form does not show stays as it was
};
