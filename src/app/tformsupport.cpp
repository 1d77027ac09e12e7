/*
 * Builds a fixed-size support dialog whose controls are placed at absolute pixel positions, with
 * no layouts. The two link labels send their left-button releases through this dialog's event
 * filter to lbl1Click and lbl2Click, which open the address held in each label's tooltip through
 * the desktop. Each time it is shown, the dialog centres itself on its screen, and Ok accepts it.
 */
#include "app/tformsupport.h"

#include "platform/ui/shell_open.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

// lbl1 shows SiteCaption but opens SiteHint; MailCaption serves as both the text and the hint of
// lbl2.
const QString TFormsupport::SiteCaption = "www.korvanta.example";
const QString TFormsupport::SiteHint = "https://www.korvanta.example/support/";
const QString TFormsupport::MailCaption = "help@korvanta.example ";
const QString TFormsupport::Phone = "8-800-000-00-00";

namespace {

// Sizes are in pixels, like the fixed geometry, so the text fits the positions chosen for it. The
// style hint picks a sans-serif face where the named family is missing.
QFont pixelFont(int pixels, bool bold = false) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// adjustSize fits the label to its text in the current font; a later font change needs another
// adjustSize, as Label2 and link do.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(left, top);
    l->adjustSize();
    return l;
}

// The filter is installed on parent, so parent must be the TFormsupport, whose eventFilter turns a
// release into a click.
QLabel* link(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left,
             int top) {
    QLabel* l = label(parent, name, caption, left, top);
    QFont font = pixelFont(11, true);
    font.setUnderline(true);
    l->setFont(font);
    // The hot-track colour of the desktop: the palette's link colour, light or dark alike.
    l->setForegroundRole(QPalette::Link);
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(hint);
    l->adjustSize();
    l->installEventFilter(parent);
    return l;
}

} // namespace

TFormsupport::TFormsupport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("Formsupport");
    setWindowTitle("Поддержка");
    // Every child below is placed by absolute coordinates inside this 307x249 area.
    setFixedSize(307, 249);
    setFont(pixelFont(10));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    img1 = new QLabel(this);
    img1->setObjectName("img1");
    img1->setGeometry(0, 1, 305, 61);
    img1->setAlignment(Qt::AlignCenter);
    // Scaled once for the screen's pixel density, so the picture stays sharp on high-DPI screens.
    const qreal density = devicePixelRatioF();
    QPixmap picture = QPixmap(":/resources/support.jpg")
                          .scaled(img1->size() * density, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(density);
    img1->setPixmap(picture);

    Label2 = label(this, "Label2", "Конфигуратор", 13, 85);
    Label2->setFont(pixelFont(15, true));
    // The larger bold font needs the label fitted again.
    Label2->adjustSize();
    Label1 = label(this, "Label1", "Версия:  1.0.2 ( build 012 )", 20, 104);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(4, 130, 296, 2);
    Panel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    Label6 = label(this, "Label6", "Сайт:", 13, 189);
    lbl1 = link(this, "lbl1", SiteCaption, SiteHint, 59, 189);
    Label5 = label(this, "Label5", "E-mail:", 13, 208);
    lbl2 = link(this, "lbl2", MailCaption, MailCaption, 59, 208);
    Label4 = label(this, "Label4", "телефон техподержки:  " + Phone + "  (бесплатно)", 13, 228);

    btn1 = new QPushButton("Ok", this);
    btn1->setObjectName("btn1");
    btn1->setGeometry(215, 195, 79, 25);
    // As the default button, Ok is pressed by Enter, which accepts the dialog.
    btn1->setDefault(true);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
}

void TFormsupport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen every time, wherever the main window stands; halves rounded down.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QSize outer = frameGeometry().size();
    // Full screen geometry is used, not the available area: a 1920x1080 screen and a 323x288 frame
    // give x = 960 − 161 = 799 and y = 540 − 144 = 396.
    move(area.x() + area.width() / 2 - outer.width() / 2, area.y() + area.height() / 2 - outer.height() / 2);
}

bool TFormsupport::eventFilter(QObject* watched, QEvent* event) {
    // Only a release of the left button counts as a click; the event is still passed on, not
    // consumed.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lbl1)
            lbl1Click();
        else if (watched == lbl2)
            lbl2Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormsupport::btn1Click() {
    accept();
}

void TFormsupport::lbl1Click() {
    // The tooltip holds the full page address; the caption shown is never opened.
    ShellOpen(QUrl(lbl1->toolTip()));
}

// The hint is a bare address with a blank after it; the desktop opens mail only by its scheme.
void TFormsupport::lbl2Click() {
    ShellOpen(QUrl("mailto:" + lbl2->toolTip().trimmed()));
}
