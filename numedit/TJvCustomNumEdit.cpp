/*
 * Keeps one number in m_value: RefreshEditText writes it into the edit text, and Value,
 * ParseEditText and PasteFromClipboard read it back with the field's limits, decimal places and
 * separators. Focus enter switches the field to editing, so the edit control paints its own text.
 * Focus exit checks and parses the text, ends editing, and from then on paintEvent draws the
 * display-format text itself. Typed characters pass through KeyPress, where calculator keys go to
 * an open popup, separators are mapped, unacceptable keys are refused and Esc reverts. The
 * Formatting guard keeps the field's own rewrites of its text from reaching TextChanged.
 * TJvCustomCalcEdit registers a factory that makes the calculator on first use and passes the beep
 * setting on to it.
 */
#include "TJvCustomNumEdit.h"

#include "NumEditAccessible.h"
#include "TJvPopupCalculator.h"
#include "core/AppServices.h"
#include "core/EventGuard.h"
#include "resources/Pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

namespace kalvo {

TJvCustomNumEdit::TJvCustomNumEdit(QWidget* parent) : TJvCustomComboEdit(parent)
{
    m_displayFormat = StandardDisplayFormat();
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    SetDefaultGlyphCount(2);
    RefreshEditText();
    // With the creating flag set, the button width of 20 applies at once; TJvCustomCalcEdit clears
    // the flag at the end of its own constructor.
    SetCreating(true);
    SetGlyphKind(TGlyphKind::gkDefault);
    SetButtonWidth(20);
    WatchShownText(this);
}

TJvCustomNumEdit::~TJvCustomNumEdit() = default;

template<class F>
void TJvCustomNumEdit::Formatting(F&& f)
{
    // The previous state is restored rather than false, so a Formatting call nested inside another
    // leaves the outer guard in place.
    const bool was = m_formatting;
    m_formatting = true;
    f();
    m_formatting = was;
}

long double TJvCustomNumEdit::Value()
{
    // The text is read on every call and m_value is overwritten, so the value follows whatever was
    // typed; a text that does not read yields MinValue.
    m_value =
        ReadEditText(text(), m_limits, m_decimalPlaces, Separators()).value_or(m_limits.MinValue);
    return m_value;
}

void TJvCustomNumEdit::SetValue(long double v)
{
    m_value = ClampValue(v, m_limits, false, m_decimalPlaces, Separators());
    RefreshEditText();
    update();
}

void TJvCustomNumEdit::SetNumberText(const QString& s)
{
    // If the parser raises, the assignment never happens, so m_value and the text both stay as
    // they were.
    m_value = kalvo::ParseEditText(s, m_limits, m_decimalPlaces, Separators());
    RefreshEditText();
    update();
}

void TJvCustomNumEdit::ClearValue()
{
    // Goes through SetNumberText, so the empty text meets the same parser as any other.
    SetNumberText(QString());
}

void TJvCustomNumEdit::SetMinValue(long double value)
{
    if (value == m_limits.MinValue)
        return;
    m_limits.MinValue = value;
    // Re-applies the current value so that it is clamped to the new limits and the edit text is
    // rewritten; MaxValue below does the same.
    SetValue(m_value);
}

void TJvCustomNumEdit::SetMaxValue(long double value)
{
    if (value == m_limits.MaxValue)
        return;
    m_limits.MaxValue = value;
    SetValue(m_value);
}

void TJvCustomNumEdit::SetDecimalPlaces(unsigned places)
{
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    // Only the edit text is rewritten with the new number of places; m_value itself is not clamped
    // again.
    RefreshEditText();
    update();
}

void TJvCustomNumEdit::SetBeepOnError(bool beep)
{
    if (beep == m_beepOnError)
        return;
    m_beepOnError = beep;
    // Passes the setting to the calculator; the base version does nothing.
    ConfigurePopup();
}

void TJvCustomNumEdit::SetZeroEmpty(bool zeroEmpty)
{
    if (zeroEmpty == m_zeroEmpty)
        return;
    m_zeroEmpty = zeroEmpty;
    RefreshEditText();
}

void TJvCustomNumEdit::SetFormatOnEditing(bool format)
{
    if (format == m_formatOnEditing)
        return;
    m_formatOnEditing = format;
    // The edit control aligns left unless formatting while editing is on, and in that case it
    // follows Alignment: taCenter gives AlignHCenter, taRightJustify gives AlignRight.
    const Qt::Alignment horizontal = !format                                     ? Qt::AlignLeft
                                     : m_alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                     : m_alignment == TAlignment::taCenter       ? Qt::AlignHCenter
                                                                                 : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignVCenter);
    // The text is rewritten only while the field is being edited: switching on groups it at once,
    // and switching off parses it and writes it back in plain edit form.
    if (!m_editing)
        return;
    if (format) {
        GroupWhileEditing();
    } else {
        ParseEditText();
        RefreshEditText();
    }
}

void TJvCustomNumEdit::SetDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    update();
    RefreshEditText();
}

void TJvCustomNumEdit::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void TJvCustomNumEdit::RefreshEditText()
{
    const QString newText = EditText(m_value, m_decimalPlaces, m_zeroEmpty, Separators());
    // Comparing first avoids a setText that changes nothing, so Change fires only when the text
    // really differs.
    if (newText != text()) {
        setText(newText);
        RethrowNestedFailure();
    }
}

QString TJvCustomNumEdit::ShownText()
{
    if (PopupVisible() && Popup())
        return Popup()->PopupDisplayText();
    return m_editing ? text() : PaintedText();
}

QString TJvCustomNumEdit::StandardDisplayFormat() const
{
    return QStringLiteral(",0.##");
}

bool TJvCustomNumEdit::IsAcceptableKey(QChar key)
{
    // Without a selection, start and end are both the caret, so the key is tested as an insertion;
    // with a selection, it is tested as a replacement of that selection.
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return kalvo::IsAcceptableKey(text(), start, end, key, m_decimalPlaces, m_limits, Separators());
}

QString TJvCustomNumEdit::PaintedText()
{
    // Value re-reads the edit text, so painting also refreshes m_value.
    return FormatForDisplay(Value(), m_displayFormat, Separators());
}

void TJvCustomNumEdit::ConfigurePopup() {}

void TJvCustomNumEdit::GroupWhileEditing()
{
    // The guard keeps setText from re-entering TextChanged, which would otherwise call this method
    // again.
    Formatting([this] {
        QString t = text();
        const qsizetype oldLength = t.size();
        const int selection = hasSelectedText() ? selectionStart() : cursorPosition();
        // An empty text or a lone minus sign is left as it is, since it is still being typed.
        if (!t.isEmpty() && t != u"-")
            t = NormalizeNumberText(t, Separators());
        // Thousands are grouped only when the display format contains a comma.
        t = GroupIntegerDigits(t, m_displayFormat.contains(u','), Separators());
        setText(t);
        // The caret moves by the change in length: with '.' as the thousands separator, "1234"
        // with the caret at 4 becomes "1.234", and the caret lands at 5, still after the same
        // digit.
        if (hasFocus())
            setCursorPosition(selection + static_cast<int>(t.size() - oldLength));
    });
}

void TJvCustomNumEdit::RevertText()
{
    // Writes the text back from m_value, which drops whatever was typed since the value was last
    // read.
    RefreshEditText();
    SelectWholeText();
}

void TJvCustomNumEdit::ParseEditText()
{
    m_value = kalvo::ParseEditText(text(), m_limits, m_decimalPlaces, Separators());
}

void TJvCustomNumEdit::CheckRangeOnExit()
{
    if (!m_checkOnExit)
        return;
    // Runs only with CheckOnExit on; the clamped result is not kept, because ParseEditText sets
    // the value afterwards.
    const long double read = TextToNumber(NormalizeNumberText(text(), Separators()), Separators());
    ClampValue(read, m_limits, true, m_decimalPlaces, Separators());
}

QPixmap TJvCustomNumEdit::DefaultGlyph() const
{
    // Loaded once, shared by all fields.
    static const QPixmap picture = TransparentBitmap(LoadBitmap(u"CEDITBMP"));
    return picture;
}

void TJvCustomNumEdit::TakePopupValue(const QVariant& value)
{
    TJvCustomComboEdit::TakePopupValue(value);
}

bool TJvCustomNumEdit::KeyPress(QChar& key)
{
    const NumberSeparators separators = Separators();
    // While the calculator is open, its keys go to the popup and never reach the text.
    if (PopupVisible() && IsCalculatorKey(key, separators)) {
        Popup()->KeyPress(key);
        return false;
    }
    // Separator keys are mapped before the base steps and the acceptance test, so both see the
    // locale's character.
    key = MapSeparatorKey(key, separators);
    if (!TJvCustomComboEdit::KeyPress(key))
        return false;
    // Control characters below the space, such as backspace and Esc, skip the acceptance test.
    if (key >= u' ' && !IsAcceptableKey(key)) {
        if (m_beepOnError)
            Beep();
        return false;
    }
    if (key == QChar(27)) {
        RevertText();
        return false;
    }
    return true;
}

void TJvCustomNumEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key types the decimal separator whatever the keyboard layout says.
    if ((event->modifiers() & Qt::KeypadModifier) &&
        (event->text() == u"." || event->text() == u",")) {
        // The event is rebuilt with the locale's decimal separator as its text, and its acceptance
        // is copied back so the caller sees whether it was handled.
        QKeyEvent decimal(event->type(), event->key(), event->modifiers(),
                          QString(Separators().Decimal), event->isAutoRepeat(), event->count());
        TJvCustomComboEdit::keyPressEvent(&decimal);
        event->setAccepted(decimal.isAccepted());
        return;
    }
    TJvCustomComboEdit::keyPressEvent(event);
}

void TJvCustomNumEdit::TextChanged()
{
    if (m_formatting)
        return;
    if (m_formatOnEditing && m_editing)
        GroupWhileEditing();
    TJvCustomComboEdit::TextChanged();
}

void TJvCustomNumEdit::PasteFromClipboard(QClipboard::Mode mode)
{
    // A locked text (ReadOnly, DirectInput off, the popup open) ignores pastes silently, as a
    // read-only edit control does.
    if (TextLocked())
        return;
    // The text that would result is built before anything changes: with ',' as the decimal
    // separator, text "12" with the caret at 2 and clipboard "3,5" gives the candidate "123,5".
    const QString remembered = text();
    // An empty clipboard brings nothing: then only the text already there is read.
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype end = hasSelectedText() ? selectionEnd() : cursorPosition();
    const QString candidate =
        pasted.isEmpty() ? remembered : remembered.left(start) + pasted + remembered.mid(end);
    // Refused before the text changes, so that nothing computes with a text that is no number.
    // A text grouped otherwise than this locale groups is none either: dropping its separators
    // would silently give another number ("1234.5" from an English source).
    bool ok = IsWellGrouped(pasted, Separators()) &&
              ReadEditText(candidate, m_limits, m_decimalPlaces, Separators()).has_value();
    if (ok) {
        // The base inserts the text itself, so the result is read again, and the remembered text
        // is restored if it no longer reads.
        TJvCustomComboEdit::PasteFromClipboard(mode);
        const auto value = ReadEditText(text(), m_limits, m_decimalPlaces, Separators());
        ok = value.has_value();
        if (ok) {
            m_value = *value;
        } else {
            setText(remembered);
            RethrowNestedFailure();
        }
    }
    // On refusal the whole text is selected, the focus is taken when the field is enabled, and the
    // field beeps if BeepOnError is on.
    if (!ok) {
        SelectWholeText();
        if (!hasFocus() && isEnabled())
            setFocus(Qt::OtherFocusReason);
        if (m_beepOnError)
            Beep();
    }
}

void TJvCustomNumEdit::SetEditing(bool editing)
{
    m_editing = editing;
    update();
    // Switching between the edit and display forms rewrites the text under the guard, so it does
    // not fire Change.
    Formatting([this] { RefreshEditText(); });
}

void TJvCustomNumEdit::FocusEnter(Qt::FocusReason reason)
{
    // Editing is set before the base FocusEnter runs, so any selection it makes applies to the
    // edit text.
    SetEditing(true);
    if (m_formatOnEditing)
        GroupWhileEditing();
    TJvCustomComboEdit::FocusEnter(reason);
}

void TJvCustomNumEdit::FocusExit()
{
    // When the check or the parse raises, editing stays on and the exception reaches the caller,
    // which keeps the focus in the field.
    try {
        CheckRangeOnExit();
        ParseEditText();
    } catch (...) {
        // A text that does not read keeps the field: its text selected, the focus back once
        // the focus change under way is done, and the failure reported.
        SelectWholeText();
        // The focus is returned after a zero delay, because the focus change under way would
        // override an immediate setFocus.
        QTimer::singleShot(0, this, [this] {
            RunGuarded([this] {
                if (isEnabled() && isVisible())
                    setFocus(Qt::OtherFocusReason);
                SelectWholeText();
            });
        });
        throw;
    }
    SetEditing(false);
    // Moving the caret to 0 scrolls the edit control back to the start before painting switches to
    // the display text.
    setCursorPosition(0);
    deselect();
}

void TJvCustomNumEdit::changeEvent(QEvent* event)
{
    TJvCustomComboEdit::changeEvent(event);
    // The painted text's colour depends on the enabled state, so a repaint is needed only while
    // the field paints its own text; a font change always needs one.
    if ((event->type() == QEvent::EnabledChange && !m_editing) ||
        event->type() == QEvent::FontChange)
        update();
}

QFont TJvCustomNumEdit::FittingFont(const QString& text, int room) const
{
    // An amount wider than the field is drawn smaller, whole: cut at either end it would read
    // as another amount. Below the smallest size it starts at the left margin and only its
    // last digits run under the button.
    constexpr int SmallestPixels = 6;
    QFont font = this->font();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (width <= room || room <= 0)
        return font;
    // The first guess scales the size in proportion: at 16 px, with the text 160 px wide and 100
    // px of room, it gives 10 px, then the size steps down by one until the text fits or reaches
    // 6.
    int pixels = std::max(SmallestPixels, QFontInfo(font).pixelSize() * room / width);
    for (;; --pixels) {
        font.setPixelSize(pixels);
        if (pixels == SmallestPixels || QFontMetrics(font).horizontalAdvance(text) <= room)
            return font;
    }
}

void TJvCustomNumEdit::paintEvent(QPaintEvent* event)
{
    const bool popupShown = PopupVisible();
    // While editing with no popup open, the edit control draws its own text; otherwise the frame
    // is drawn and the text is painted here.
    if (m_editing && !popupShown) {
        TJvCustomComboEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QString shown = popupShown ? Popup()->PopupDisplayText() : PaintedText();
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    area.adjust(margins.left(), margins.top(), 0, -margins.bottom());
    // The right text margin is taken as the button's width, and the clip below keeps the text out
    // from under the button.
    const int buttonWidth = margins.right();
    constexpr int leftMargin = 2; // as the edit control itself leaves
    const QFont font = FittingFont(shown, DisplayTextRoom(area.width(), buttonWidth, leftMargin));
    const QFontMetrics metrics(font);
    const int x = DisplayTextLeft(m_alignment, popupShown, area.width(), buttonWidth,
                                  metrics.horizontalAdvance(shown), leftMargin);
    // The baseline centres the line height vertically within the area.
    const int baseline = area.top() + (area.height() - metrics.height() + 1) / 2 + metrics.ascent();

    painter.setClipRect(area.adjusted(0, 0, -buttonWidth, 0));
    painter.setFont(font);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area.left() + x, baseline, shown);
}

// --- TJvCustomCalcEdit --------------------------------------------------------------------

TJvCustomCalcEdit::TJvCustomCalcEdit(QWidget* parent) : TJvCustomNumEdit(parent)
{
    // The calculator is made on the first Popup call, its end is routed to ClosePopup, and it gets
    // a precision of 15 and the current beep setting.
    SetPopupFactory([this] {
        TJvPopupWindow* popup = CreatePopupCalculator(this);
        popup->OnPopupEnd = [this](TJvPopupWindow*, bool accept) { ClosePopup(accept); };
        ConfigureCalculator(popup, 15, BeepOnError());
        return popup;
    });
    Button()->setAccessibleName(QStringLiteral("Rechner"));
    SetCreating(false);
}

TJvCustomCalcEdit::~TJvCustomCalcEdit()
{
    // The end handler, which captures this, is cleared before the delete, so the popup cannot call
    // back into a field that is being destroyed.
    if (TJvPopupWindow* popup = MadePopup()) {
        popup->OnPopupEnd = nullptr;
        delete popup;
    }
}

// MadePopup may be null, and qobject_cast then yields null, so nothing is configured until the
// calculator is made.
void TJvCustomCalcEdit::ConfigurePopup()
{
    // A calculator not made yet takes the settings when it is made.
    ConfigureCalculator(MadePopup(), 15, BeepOnError());
}

} // namespace kalvo
