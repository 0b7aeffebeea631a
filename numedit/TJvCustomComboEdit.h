// A single-line edit field with a push button inside its right edge and an optional popup
// window that drops down beside it. Subclasses create the popup and connect it.
#pragma once

#include "TJvxSpeedButton.h"
#include "core/NumberText.h"
#include "core/ShortCut.h"
#include "numedit/PopupPlacement.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <functional>

class QMenu;

namespace kalvo {

class TJvCustomComboEdit;

enum class TGlyphKind
{
    gkCustom,
    gkDefault,
    gkDropDown,
    gkEllipsis,
};

// The field's button. A press while the popup is open closes it, and the click of that press
// must not open it again.
class TJvEditButton : public TJvxSpeedButton
{
    Q_OBJECT

public:
    TJvEditButton(TJvCustomComboEdit* editor, QWidget* parent);

    bool SuppressNextClick() const { return m_suppressNextClick; }
    void SetSuppressNextClick(bool suppress) { m_suppressNextClick = suppress; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TJvCustomComboEdit* m_editor;
    bool m_suppressNextClick = false;
};

// The popup window base: a top-level window that is never activated, so the keyboard focus
// stays in the field that owns it.
class TJvPopupWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TJvPopupWindow(TJvCustomComboEdit* editor);

    TJvCustomComboEdit* Editor() const { return m_editor; }

    // The popup's current value (none in the base).
    virtual QVariant ReadPopupValue();
    // Loads a value into the popup (nothing in the base).
    virtual void WritePopupValue(const QVariant& value);
    // Tells the owner that the popup ends, accepting its value or not.
    virtual void EndPopup(bool accept);
    // The text the field paints while the popup is open.
    virtual QString PopupDisplayText() const;
    // A character the field forwards while the popup is open.
    virtual void KeyPress(QChar key);

    // Moves to the screen point, on top, without activation.
    void ShowAt(QPoint position);
    void Conceal();
    // Repaints the owner's text area at once.
    void RepaintField();

    std::function<void(TJvPopupWindow* sender, bool accept)> OnPopupEnd;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TJvCustomComboEdit* m_editor;
    // A left press on the popup's own surface, not on the keys or whatever else it holds.
    bool m_surfacePressed = false;
};

// Text enters the field from the user's hand by three doors only. TypeCharacter takes typed
// keys, whatever modifiers were held, and input-method text; PasteFromClipboard the paste keys,
// the text menu and the middle button; both enter nothing into a locked text (TextLocked).
// TakePopupValue takes the popup's accepted value unless the field is ReadOnly. Drops are
// refused. The edit control's own keys that type nothing (caret, deletion, undo) keep its
// read-only rules.
class TJvCustomComboEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TJvCustomComboEdit(QWidget* parent = nullptr);
    ~TJvCustomComboEdit() override;

    bool ReadOnly() const { return GetReadOnly(); }
    void SetReadOnly(bool readOnly);
    bool DirectInput() const { return m_directInput; }
    void SetDirectInput(bool directInput);

    // The separators the field reads and writes numbers with; the window hands in its locale's.
    NumberSeparators Separators() const { return m_separators; }
    void SetSeparators(NumberSeparators separators);

    ShortCutValue ClickKey() const { return m_clickKey; }
    void SetClickKey(ShortCutValue key) { m_clickKey = key; }
    TPopupAlign PopupAlign() const { return m_popupAlign; }
    void SetPopupAlign(TPopupAlign align) { m_popupAlign = align; }

    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void SetGlyphKind(TGlyphKind kind);
    QPixmap Glyph() const { return m_button->Glyph(); }
    void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return m_button->NumGlyphs(); }
    void SetNumGlyphs(int count);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    QString ButtonHint() const { return m_button->toolTip(); }
    void SetButtonHint(const QString& hint) { m_button->setToolTip(hint); }
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool autoSelect) { m_autoSelect = autoSelect; }
    // Whether the field is entered: from focus enter to a completed focus exit.
    bool Entered() const { return m_entered; }
    // Draws the button's picture this many times its size (the window's double size).
    void SetGlyphScale(int scale) { m_button->SetGlyphScale(scale); }

    TJvEditButton* Button() const { return m_button; }
    // The popup, made the first time it is asked for; null for a field without one.
    TJvPopupWindow* Popup();
    bool PopupVisible() const { return m_popupVisible; }

    // Selects the whole text, when text may be typed.
    void SelectWholeText();
    // Closes the popup, accepting its value when accept is true.
    void ClosePopup(bool accept);
    // Fires Change.
    void FireChange();
    // The button's action: ButtonClick, then opens or closes (accepting) the popup.
    virtual void ButtonClicked();
    // Drops the popup down beside the field; lockEdit makes the text read-only meanwhile.
    virtual void OpenPopup(bool lockEdit);

    // The smallest height at which the text fits.
    int MinimumHeight() const;

Q_SIGNALS:
    void ButtonClick();
    // Fires whenever the text changes, except while the popup is open.
    void Change();

protected:
    // The operations a subclass overrides.
    // The picture for gkDefault. QPixmap is shared by value, so no one owns or frees it.
    virtual QPixmap DefaultGlyph() const;
    virtual void PlacePopup(QPoint position);
    virtual void RemovePopup();
    virtual bool MayTakePopupValue(const QVariant& value);
    virtual void TakePopupValue(const QVariant& value);
    virtual void SendToPopup(const QVariant& value);
    virtual QVariant FetchFromPopup();
    virtual void PopupEdited();
    virtual bool GetReadOnly() const { return m_readOnly; }

    // The character steps of a key press; returns false when the key is consumed. A subclass
    // runs its own steps before and after this one and may replace the key.
    virtual bool KeyPress(QChar& key);
    // Every change of the edit text; routes it to PopupEdited or FireChange.
    virtual void TextChanged();
    // Every paste request (the paste keys, the context menu, the middle button's selection):
    // the clipboard text replaces the selection, only while text may be entered.
    virtual void PasteFromClipboard(QClipboard::Mode mode);
    // The text is locked against the user's hand: ReadOnly, DirectInput off, or the popup open.
    bool TextLocked() const { return ReadOnly() || !m_directInput || m_editLocked; }
    // The field is entered (it became the window's focused control) or left. FocusExit raises
    // when the field keeps the focus.
    virtual void FocusEnter(Qt::FocusReason reason);
    virtual void FocusExit();

    // How the field's popup is made. It is made when it is first needed, since most fields are
    // never dropped down: a window full of fields starts faster without their popups.
    void SetPopupFactory(std::function<TJvPopupWindow*()> create);
    // The popup if it has been made, without making it.
    TJvPopupWindow* MadePopup() const { return m_popup; }
    // Whether the field has a popup, made or not yet.
    bool HasPopup() const { return m_popup || m_createPopup; }
    // While being created, a button width is applied at once.
    void SetCreating(bool creating) { m_creating = creating; }
    // Whether this field set its edit control read-only because the popup is open.
    bool EditLocked() const { return m_editLocked; }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether focus changes for this reason mean the field was entered or left (not a window
    // switch, a menu or a message box).
    static bool IsControlFocusChange(Qt::FocusReason reason);
    // The characters a key press types (backspace, Enter and Esc included), or none.
    static QString TypedText(const QKeyEvent* event);

private:
    void KeyDown(QKeyEvent* event);
    // A typed or composed character: the key-press steps, then into the text unless it is
    // locked. The one way the user's characters enter the field.
    void TypeCharacter(QChar typed);
    // The edit control's own handling of a key that types nothing (caret, selection, deletion,
    // undo): whatever text the event carries stays out.
    void KeyWithoutText(QKeyEvent* event);
    // The press that gave the field the focus: only a left press on the text itself keeps the
    // caret where the press puts it; any other selects the whole text.
    void PressedAfterMouseEntry(bool onText, Qt::MouseButton button);
    void CloseSteps(bool accept, bool takeFocus);
    QMenu* CreateTextMenu();
    void ButtonPressed();
    void ButtonReleasedClick();
    void LayoutButton();
    void NarrowTextArea();
    void RebuildGlyph();
    void UpdateEditReadOnly();
    void TakeFocus();

    TJvEditButton* m_button = nullptr;
    QWidget* m_buttonHolder = nullptr;
    ShortCutValue m_clickKey = ShortCut(vk::Down, scAlt);
    bool m_readOnly = false;
    bool m_directInput = true;
    bool m_popupVisible = false;
    bool m_editLocked = false;
    bool m_creating = true;
    bool m_entered = false;
    bool m_mouseEntry = false;
    bool m_autoSelect = true;
    TPopupAlign m_popupAlign = TPopupAlign::epaRight;
    NumberSeparators m_separators;
    TGlyphKind m_glyphKind = TGlyphKind::gkCustom;
    int m_buttonWidth = 21;
    int m_defaultGlyphCount = 1;
    QPointer<TJvPopupWindow> m_popup;
    std::function<TJvPopupWindow*()> m_createPopup;

    friend class TJvEditButton;
    friend class TJvPopupWindow;

protected:
    void SetDefaultGlyphCount(int count) { m_defaultGlyphCount = count; }
};

} // namespace kalvo
