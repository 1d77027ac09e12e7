#pragma once
// The two background colours of the number fields.
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QtGlobal>

// The system's window colour: the normal background of an edit field.
inline QColor WindowColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

// The hint that a field's content is not acceptable yet (a light orange).
inline QColor ErrorColor() {
    return QColor(255, 218, 185);
}

// The colour of a field whose text is judged: the normal background when the text is acceptable.
inline QColor JudgedColor(bool acceptable) {
    return acceptable ? WindowColor() : ErrorColor();
}

// A field's palette with color behind its text; on a dark desktop palette the text is light, so
// it turns dark where it would not stand out.
inline QPalette FieldPalette(QPalette palette, const QColor& color) {
    palette.setColor(QPalette::Base, color);
    const QColor text = QGuiApplication::palette().color(QPalette::Text);
    const bool contrasts = qAbs(color.lightness() - text.lightness()) >= 96;
    palette.setColor(QPalette::Text,
                     contrasts ? text : (color.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white)));
    return palette;
}
