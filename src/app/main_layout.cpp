// The window's regions: the left panel with the request fields, the command library and the
// firmware controls; the right panel with the answer group, the log and its button.
#include "app/tmain.h"
#include "session/session.h"

#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "firmware/ui/firmware_panel.h"
#include "link/exchange.h"
#include "platform/ui/log_list_box.h"
#include "protocol/ui/answer_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A region never narrower than its given width, nor than what it holds needs: the window's least
// size follows from these, so no control is cut when the window is shrunk.
class Band : public QWidget {
public:
    // The floor is only stored here; the layout given to the band still adds what its children
    // need on top of it.
    Band(QWidget* parent, int leastWidth) : QWidget(parent), leastWidth_(leastWidth) {}
    // expandedTo keeps the larger of each dimension: children needing 250x400 with a floor of 310
    // give 310x400, and children needing 330 give 330. The height of 0 never raises anything, so
    // height is left to the children alone.
    QSize minimumSizeHint() const override {
        return QWidget::minimumSizeHint().expandedTo(QSize(leastWidth_, 0));
    }

private:
    int leastWidth_;
};

// With the default floor of 0 the band is no wider than its children need. The object name is the
// only mark set on it; the caller keeps the pointer.
QWidget* namedPanel(QWidget* parent, const char* name, int leastWidth = 0) {
    auto* panel = new Band(parent, leastWidth);
    panel->setObjectName(name);
    return panel;
}

}  // namespace

// The splitter is made here, so this must run before buildRightPanel, which adds the second panel
// to it. Panel1 is the splitter's first child, index 0 in the stretch factors set there.
void TMain::buildLeftPanel() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(2);
    // With collapsing off, a drag of the handle stops at each band's least size instead of hiding
    // a panel.
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    Panel1 = namedPanel(Splitter1, "Panel1", 310);

    grp1 = new QGroupBox("Опрос", Panel1);
    grp1->setObjectName("grp1");
    Label3 = new QLabel("Адрес", grp1);
    Label3->setObjectName("Label3");
    BtnAdrSend = new QPushButton("Опрос", grp1);
    BtnAdrSend->setObjectName("BtnAdrSend");

    // The session's Exchange and its TimeOut timer must already exist, since both are
    // dereferenced. Fields must be made before the rows below, which place its controls.
    Fields = new RequestFields(grp1, Panel1, *session_->Exchange, *session_->Exchange->TimeOut(), session_->State, dialogs, this);

    // Row 0 holds the caption and the hex check box; row 1 holds the address field, its spinner
    // and the poll button.
    auto* pollRow = new QGridLayout(grp1);
    pollRow->addWidget(Label3, 0, 0);
    pollRow->addWidget(Fields->CheckBoxHEXAdr, 0, 1);
    pollRow->addWidget(Fields->EditAdres, 1, 0);
    pollRow->addWidget(Fields->UpDown1, 1, 1);
    pollRow->addWidget(BtnAdrSend, 1, 2);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    // With scaled contents the logo is stretched to exactly 289x61, whatever the picture's own
    // size or aspect.
    Image1->setFixedSize(289, 61);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(":/resources/logo.png"));

    Commands = new CommandPanel(Panel1);

    Label2 = new QLabel("Команда", Panel1);
    Label2->setObjectName("Label2");
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(Label2);
    commandRow->addWidget(Fields->CheckBoxHEXCommand);
    commandRow->addWidget(Fields->ComboboxCommand, 1);

    Label1 = new QLabel("Данные (HEX)", Panel1);
    Label1->setObjectName("Label1");

    // These two lists sit in no layout and stay hidden: they only hold port names, filled by
    // ApplyPortSettings and by the portsListed signal.
    CheckListBox1 = new QListWidget(Panel1);
    CheckListBox1->setObjectName("CheckListBox1");
    CheckListBox1->hide();
    ListBox0 = new QListWidget(Panel1);
    ListBox0->setObjectName("ListBox0");
    ListBox0->hide();

    Firmware = new FirmwarePanel(Panel1);

    auto* column = new QVBoxLayout(Panel1);
    column->addWidget(grp1);
    column->addWidget(Image1, 0, Qt::AlignHCenter);
    // Stretch 1 gives the command library all spare height; every other row keeps its own height.
    column->addWidget(Commands, 1);
    column->addLayout(commandRow);
    column->addWidget(Label1);
    column->addWidget(Fields->EditData);
    column->addWidget(Fields->SpeedButton1);
    column->addWidget(Firmware);
}

// This needs Splitter1 from buildLeftPanel and ListBox1 made in the constructor.
void TMain::buildRightPanel() {
    Panel2 = namedPanel(Splitter1, "Panel2", 130);

    // Panel2's own floor of 130 is below what its children need: its layout's minimum takes the
    // widest child, so the three 463-wide bands set the right panel's least width.
    constexpr int bandWidth = 463;
    Panel3 = namedPanel(Panel2, "Panel3", bandWidth);
    // The answer band and the button band have fixed heights; the log band, with stretch 1 below,
    // takes all the rest.
    Panel3->setFixedHeight(192);
    Answer = new AnswerPanel(Panel3);
    auto* answerBox = new QVBoxLayout(Panel3);
    answerBox->setContentsMargins(4, 2, 4, 2);
    answerBox->addWidget(Answer);

    Panel5 = namedPanel(Panel2, "Panel5", bandWidth);
    Panel6 = namedPanel(Panel5, "Panel6");
    Panel6->setFixedWidth(6);
    // ListBox1 is made without a parent in the constructor; it is moved under Panel5 here.
    ListBox1->setParent(Panel5);
    auto* logRow = new QHBoxLayout(Panel5);
    logRow->setContentsMargins(0, 0, 0, 0);
    logRow->setSpacing(0);
    logRow->addWidget(ListBox1, 1);
    logRow->addWidget(Panel6);

    Panel4 = namedPanel(Panel2, "Panel4", bandWidth);
    Panel4->setFixedHeight(41);
    Button1 = new QPushButton("Очистить", Panel4);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* buttonRow = new QHBoxLayout(Panel4);
    buttonRow->addStretch();
    buttonRow->addWidget(Button1);

    auto* column = new QVBoxLayout(Panel2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel3);
    column->addWidget(Panel5, 1);
    column->addWidget(Panel4);

    // Only the right panel grows or shrinks with the window; the left one keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // 310 + 680 plus the 2-pixel handle makes the 992 design width set in the constructor.
    Splitter1->setSizes({310, 680});
    // Splitter1Paint sets the data field to the left panel's width less 20, so a 310-pixel panel
    // gives a 290-pixel field.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Paint(); });
}
