#pragma once
// An edit field with centred text and the key events of EditField.
#include "platform/ui/edit_field.h"

class TAlignEdit : public EditField {
    Q_OBJECT
public:
    explicit TAlignEdit(QWidget* parent = nullptr);
};
