/*
 * Builds the spinner from two auto-repeating, unfocusable arrow buttons in a row with no margins
 * or spacing. Each click steps the position by Increment, clamped to Min..Max. OnClick is called
 * only when the position actually moved.
 */
#include "platform/ui/spinner.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

namespace {

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    // Held down, an arrow keeps stepping, like the system's spinner.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

} // namespace

Spinner::Spinner(QWidget* parent)
    : QWidget(parent), down_(arrowButton(this, Qt::LeftArrow, "ArrowDown")),
      up_(arrowButton(this, Qt::RightArrow, "ArrowUp")) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(down_);
    layout->addWidget(up_);
    connect(down_, &QToolButton::clicked, this, [this] { step(false); });
    connect(up_, &QToolButton::clicked, this, [this] { step(true); });
}

void Spinner::SetMin(int value) {
    min_ = value;
    // Raising Min above Max drags Max up with it, so the range never inverts; the position is then
    // pulled back inside.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
}

void Spinner::SetMax(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
}

void Spinner::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
}

void Spinner::step(bool up) {
    // Widened to 64 bits so that a position near the int limit plus a large increment cannot
    // overflow before clamping: position 95, increment 10, Max 100 gives 105, clamped to 100.
    const qint64 wanted = qint64(position_) + (up ? increment_ : -increment_);
    const int next = int(std::clamp<qint64>(wanted, min_, max_));
    if (next == position_)
        return;
    position_ = next;
    if (OnClick)
        OnClick(up);
}
