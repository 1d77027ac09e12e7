#pragma once
// Which controls of a window are cut: a generic walk over its children, so a control added later is
// checked too. Header-only: the core's test support has no widgets.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringList>
#include <QWidget>

// True for the controls a user reads or presses; the parts that complex widgets build for
// themselves (a combo box's edit, a view's header buttons and scroll bars) belong to their owner.
inline bool IsCheckedControl(const QWidget& w) {
    if (!qobject_cast<const QAbstractButton*>(&w) && !qobject_cast<const QLabel*>(&w) &&
        !qobject_cast<const QLineEdit*>(&w) && !qobject_cast<const QComboBox*>(&w) &&
        !qobject_cast<const QAbstractSpinBox*>(&w) && !qobject_cast<const QProgressBar*>(&w))
        return false;
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return true;
}

// The visible controls of window that are cut, each as "name: why". A control is whole when its
// rectangle lies inside every ancestor's (the part of it that can be seen) and it is at least its
// minimum size hint.
inline QStringList CutControls(const QWidget& window) {
    QStringList cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !w->isVisible() || !IsCheckedControl(*w))
            continue;
        const QString name =
            w->objectName().isEmpty()
                ? QString("%1 \"%2\"").arg(w->metaObject()->className(), w->property("text").toString())
                : w->objectName();
        const QRect own(w->mapTo(&window, QPoint(0, 0)), w->size());
        QRect seen = own;
        for (const QWidget* p = w->parentWidget(); p; p = p == &window ? nullptr : p->parentWidget())
            seen &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        if (seen != own)
            cut << QString("%1: %2,%3 %4x%5 seen as %6,%7 %8x%9")
                       .arg(name)
                       .arg(own.x())
                       .arg(own.y())
                       .arg(own.width())
                       .arg(own.height())
                       .arg(seen.x())
                       .arg(seen.y())
                       .arg(seen.width())
                       .arg(seen.height());
        // A picture shown stretched needs no size of its own.
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label && label->hasScaledContents())
            continue;
        // A text that may wrap needs the height of its lines at the width it has.
        if (label && label->wordWrap() && label->heightForWidth(label->width()) > label->height())
            cut << QString("%1: %2 lines need %3 px, has %4")
                       .arg(name, label->text())
                       .arg(label->heightForWidth(label->width()))
                       .arg(label->height());
        const QSize least = w->minimumSizeHint();
        if (least.isValid() && (w->width() < least.width() || w->height() < least.height()))
            cut << QString("%1: %2x%3 below its least %4x%5")
                       .arg(name)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(least.width())
                       .arg(least.height());
    }
    return cut;
}
