#include "platform/ui/edit_field.h"

#include "platform/ui/colors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr char16_t SelectAllChar = 1; // Ctrl+A
constexpr char16_t CopyChar = 3;      // Ctrl+C
constexpr char16_t BackspaceChar = 8;
constexpr char16_t EnterChar = 13;
constexpr char16_t PasteChar = 22; // Ctrl+V
constexpr char16_t CutChar = 24;   // Ctrl+X
constexpr char16_t EscapeChar = 27;

bool isControl(QChar c) {
    return c.unicode() < 0x20;
}

// The characters the toolkit's key-press event sees for this key, or none for a key that produces
// no character.
QString toolkitChars(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QString(QChar(BackspaceChar));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(13));
    case Qt::Key_Escape:
        return QString(QChar(27));
    default:
        break;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const QString text = event->text();
    if (ctrl && !alt) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QString(QChar(event->key() - Qt::Key_A + 1));
        // Other layouts still report the control character the system made of it.
        if (text.size() == 1 && text.at(0).unicode() != 0 && isControl(text.at(0)))
            return text;
        return {};
    }
    if (text.isEmpty())
        return {};
    for (QChar c : text)
        if (!c.isPrint())
            return {};
    return text;
}

// Alt with a character key is a menu accelerator: the field sees no character.
bool isAltCharacter(const QKeyEvent* event) {
    const auto mods = event->modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !event->text().isEmpty();
}

// A single-line field takes a pasted text up to its first line break.
QString firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

} // namespace

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
    // Dropped text would bypass the key filter; the toolkit's edit fields take no drops either.
    setAcceptDrops(false);
    // The toolkit's field holds text of any length; Qt's default would cut a long request (data
    // loaded from a hex data file) at 32767 characters.
    QLineEdit::setMaxLength(std::numeric_limits<int>::max());
    // The colour follows the text however it changed: typed, pasted or set by the program.
    connect(this, &QLineEdit::textChanged, this, &EditField::ApplyColorRule);
}

void EditField::SetText(const QString& text) {
    setText(cased(text));
}

QColor EditField::Color() const {
    return palette().color(QPalette::Base);
}

void EditField::SetColor(const QColor& color) {
    windowColor_ = color == WindowColor();
    setPalette(FieldPalette(palette(), color));
}

void EditField::SetColorRule(ColorRule rule) {
    colorRule_ = std::move(rule);
    ApplyColorRule();
}

void EditField::ApplyColorRule() {
    if (!colorRule_)
        return;
    if (const std::optional<QColor> color = colorRule_(text()))
        SetColor(*color);
}

bool EditField::event(QEvent* event) {
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        SetColor(windowColor_ ? WindowColor() : Color());
    return handled;
}

void EditField::SetCharCase(EditCharCase charCase) {
    charCase_ = charCase;
    if (charCase_ == EditCharCase::ecUpperCase)
        setText(text().toUpper());
}

QString EditField::cased(const QString& text) const {
    return charCase_ == EditCharCase::ecUpperCase ? text.toUpper() : text;
}

void EditField::keyPressEvent(QKeyEvent* event) {
    if (isAltCharacter(event)) {
        event->ignore();
        return;
    }
    const QString chars = toolkitChars(event);
    if (chars.isEmpty()) {
        // Shift+Insert and the like paste without producing a character.
        if (event->matches(QKeySequence::Paste)) {
            event->accept();
            Paste();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (chars.size() == 1) {
        typeKey(chars.at(0), event);
        return;
    }
    for (QChar c : chars)
        typeKey(c, nullptr);
}

void EditField::typeKey(QChar key, QKeyEvent* original) {
    const QChar pressed = key;
    if (OnKeyPress)
        OnKeyPress(key);
    if (key.isNull()) {
        if (original)
            refusedKey(pressed, original);
        return;
    }
    if (isControl(key))
        controlAction(key, original);
    else if (key.isPrint())
        insertTyped(key);
}

// A control character that survived the filter does what it does in any edit field. When it is
// still the key that was pressed, the field handles the key itself (Enter, Escape, shortcuts).
void EditField::controlAction(QChar key, QKeyEvent* original) {
    const bool unchanged = original && toolkitChars(original) == QString(key);
    if (key == PasteChar) {
        if (!isReadOnly())
            insertPlain(QGuiApplication::clipboard()->text());
        return;
    }
    if (unchanged) {
        QLineEdit::keyPressEvent(original);
        return;
    }
    if (clipboardKey(key))
        return;
    switch (key.unicode()) {
    case BackspaceChar:
        if (!isReadOnly())
            backspace();
        break;
    case 26:
        if (!isReadOnly())
            undo();
        break;
    case EnterChar:
    case EscapeChar: {
        QKeyEvent synthetic(QEvent::KeyPress, key.unicode() == EnterChar ? Qt::Key_Return : Qt::Key_Escape,
                            Qt::NoModifier, QString(key));
        QLineEdit::keyPressEvent(&synthetic);
        if (original)
            original->setAccepted(synthetic.isAccepted());
        break;
    }
    default:
        break;
    }
}

// A filter refuses characters, not editing: the editing keys still select, copy, cut and paste
// (the paste judged by the filter), and a refused Enter or Escape goes on to the dialog or window.
void EditField::refusedKey(QChar pressed, QKeyEvent* original) {
    if (clipboardKey(pressed))
        return;
    switch (pressed.unicode()) {
    case PasteChar:
        Paste();
        break;
    case EnterChar:
    case EscapeChar:
        original->ignore();
        break;
    default:
        break;
    }
}

bool EditField::clipboardKey(QChar key) {
    switch (key.unicode()) {
    case SelectAllChar:
        selectAll();
        return true;
    case CopyChar:
        copy();
        return true;
    case CutChar:
        if (!isReadOnly())
            cut();
        return true;
    default:
        return false;
    }
}

void EditField::insertTyped(QChar c) {
    if (isReadOnly())
        return;
    const QString s = cased(QString(c));
    if (maxLength_ > 0 && text().size() - selectedText().size() + s.size() > maxLength_)
        return;
    insert(s);
}

void EditField::insertPlain(const QString& text) {
    QString s = cased(firstLine(text));
    if (maxLength_ > 0)
        s.truncate(std::max<qsizetype>(0, maxLength_ - (this->text().size() - selectedText().size())));
    if (!s.isEmpty() || hasSelectedText())
        insert(s);
}

// Pasted characters meet the filter one by one as if typed, so the handler's rules (length,
// allowed characters, case) hold for them too. Control characters other than backspace that
// survive do nothing here: a paste performs no editing commands.
void EditField::typeText(const QString& text) {
    for (QChar c : text) {
        QChar key = c;
        if (OnKeyPress)
            OnKeyPress(key);
        if (key == BackspaceChar) {
            if (!isReadOnly())
                backspace();
        } else if (!key.isNull() && !isControl(key) && key.isPrint()) {
            insertTyped(key);
        }
    }
}

// A filtered field takes a paste whole or not at all: the selection goes, then the pasted
// characters meet the filter one by one as if typed there, and unless the filter takes every one
// as it is (a-f made A-F counts as taken) the field is put back as it was. Taking only what passes
// would turn "12,5" into 125 or "1a2b34" into 123: a number the user never copied, which a write
// then sends to the device. Blanks around the copied text are not part of it.
void EditField::pasteFrom(const QString& text) {
    if (isReadOnly())
        return;
    if (!OnKeyPress) {
        insertPlain(text);
        return;
    }
    const QString pasted = firstLine(text).trimmed();
    if (pasted.isEmpty())
        return;
    const QString before = this->text();
    const int cursor = cursorPosition();
    const int start = hasSelectedText() ? selectionStart() : cursor;
    const int length = int(selectedText().size());
    const QString wanted = before.left(start) + pasted + before.mid(start + length);

    QString taken;
    {
        const QSignalBlocker quiet(this);
        del();
        typeText(pasted);
        taken = this->text();
        setText(before);
        if (length > 0)
            setSelection(start, length);
        else
            setCursorPosition(cursor);
    }
    if (taken.compare(wanted, Qt::CaseInsensitive) != 0) {
        QApplication::beep();
        return;
    }
    // One edit, as a plain paste is: one undo step and one change signal.
    insert(taken.mid(start, pasted.size()));
}

void EditField::Paste() {
    pasteFrom(QGuiApplication::clipboard()->text());
}

// The standard menu's paste action is found by its connection to QLineEdit::paste (Qt has made it
// both as a string and as a member-pointer connection), which holds in every language.
QMenu* EditField::CreateContextMenu() {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const bool isPaste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                             disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (isPaste)
            connect(action, &QAction::triggered, this, &EditField::Paste);
    }
    return menu;
}

void EditField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Pasting the selection with the middle button (X11) goes through the filter like any paste.
void EditField::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteFrom(clipboard->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Text committed by an input method is typed text.
void EditField::inputMethodEvent(QInputMethodEvent* event) {
    const bool plainCommit = !event->commitString().isEmpty() && event->preeditString().isEmpty() &&
                             event->replacementLength() == 0;
    if (!plainCommit || (!OnKeyPress && charCase_ == EditCharCase::ecNormal)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    event->accept();
    typeText(event->commitString());
}

void EditField::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // A held key repeats its press but is released once, as far as the toolkit is concerned.
    if (!event->isAutoRepeat() && OnKeyUp)
        OnKeyUp(event->key());
}
