/*
 * Declares the support dialog. Its controls are public pointers, made in the constructor and owned
 * by the dialog as their parent. The click handlers are public, so they can also be called
 * directly.
 */
#pragma once
// The support window: version, the maker's web page, e-mail and telephone.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TFormsupport : public QDialog {
    Q_OBJECT
public:
    static const QString SiteCaption;
    static const QString SiteHint;
    static const QString MailCaption;
    static const QString Phone;

    explicit TFormsupport(QWidget* parent = nullptr);

    QLabel* img1;
    QLabel* Label2;
    QLabel* Label1;
    QFrame* Panel2;
    QLabel* Label6;
    QLabel* lbl1;
    QLabel* Label5;
    QLabel* lbl2;
    QLabel* Label4;
    QPushButton* btn1;

    void btn1Click();
    void lbl1Click();
    void lbl2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
