#pragma once
// The program's edit field with the toolkit's key events. Every character the keyboard produces
// goes through OnKeyPress before it reaches the field, control characters included (Backspace 8,
// Enter 13, Escape 27, Ctrl+A 1 ... Ctrl+Z 26); the handler may change it, and QChar(0) drops it.
// Keys that produce no character (arrows, Delete, Home, End, F-keys) reach the field unfiltered.
// A handler that drops Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V drops the character only: the field still
// selects all, copies, cuts or pastes; a dropped Enter or Escape goes on to the dialog or window.
// Pasted text goes through the same handler, character by character, and is taken whole or not at
// all, unless it comes from a Ctrl+V that the handler let through. Text set by the program passes
// no filter; a colour rule judges it like any other.
#include <QLineEdit>
#include <functional>
#include <optional>

class QMenu;

enum class EditCharCase { ecNormal, ecUpperCase };

class EditField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditField(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text);

    // The background colour (the palette's Base).
    QColor Color() const;
    void SetColor(const QColor& color);

    // The colour a text gives the field, or nothing to keep the colour it has.
    using ColorRule = std::function<std::optional<QColor>(const QString& text)>;
    // From now on the colour follows the text: the rule runs at once and after every change of
    // the text, typed, pasted or set by the program.
    void SetColorRule(ColorRule rule);
    // Runs the rule on the present text (nothing without a rule).
    void ApplyColorRule();

    // Upper case: typed, pasted and program text is held and shown in upper case.
    EditCharCase CharCase() const { return charCase_; }
    void SetCharCase(EditCharCase charCase);

    // The most characters the user can type or paste (0: no limit). Like the toolkit's limit it
    // does not cut text set by the program; use it rather than QLineEdit::setMaxLength.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }

    // Pastes the clipboard as the context menu does: through OnKeyPress when it is set, and then
    // only when the handler takes every character.
    void Paste();
    // The context menu the field shows, with its paste action routed through Paste().
    QMenu* CreateContextMenu();

    // Each character before it reaches the field (see above).
    std::function<void(QChar& key)> OnKeyPress;
    // After every key release (not the repeats of a held key), with the Qt key code.
    std::function<void(int key)> OnKeyUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void typeKey(QChar key, QKeyEvent* original);
    void typeText(const QString& text);
    void insertTyped(QChar c);
    void insertPlain(const QString& text);
    void pasteFrom(const QString& text);
    void controlAction(QChar key, QKeyEvent* original);
    void refusedKey(QChar pressed, QKeyEvent* original);
    // Select all, copy and cut (Ctrl+A, Ctrl+C, Ctrl+X): true when the key was one of them.
    bool clipboardKey(QChar key);
    QString cased(const QString& text) const;

    EditCharCase charCase_ = EditCharCase::ecNormal;
    int maxLength_ = 0;
    ColorRule colorRule_;
    // Showing the desktop's window colour (not a hint): it follows a change of the desktop's palette.
    bool windowColor_ = true;
};
