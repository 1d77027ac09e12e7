/*
 * Centres the text of an EditField; key handling is inherited unchanged.
 */
#include "platform/ui/talign_edit.h"

TAlignEdit::TAlignEdit(QWidget* parent) : EditField(parent) {
    setAlignment(Qt::AlignCenter);
}
