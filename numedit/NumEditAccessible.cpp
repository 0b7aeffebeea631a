/*
 * Gives screen readers a view of a numeric field through two pieces. An accessible interface
 * exposes the field's shown text as editable text and adds a show-menu action. A watcher turns
 * painted changes of that text into accessibility events. WatchShownText registers the factory the
 * first time it runs and attaches a watcher to each field it is given. Selection and cursor calls
 * act only while the edit text itself is shown; otherwise they report nothing or change nothing.
 */
#include "NumEditAccessible.h"

#include "TJvCustomNumEdit.h"
#include "core/EventGuard.h"
#include "numedit/NumEditLogic.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QTimer>

namespace kalvo {

namespace {

// The field as an editable text whose text is what the field shows. Typing, cursor and selection
// work on the edit text, which is what the field shows while it is edited.
class NumEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit NumEditAccessible(TJvCustomNumEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the text interface is added here; every other interface type is left to the base
        // class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // The value is the shown text rather than the raw QLineEdit text, so the screen reader
        // reads what is painted.
        if (type == QAccessible::Value)
            return Shown();
        QString text = QAccessibleWidget::text(type);
        // The name carries a suffix while the calculator is open; the watcher raises NameChanged
        // when the popup state flips, so the new name gets read.
        if (type == QAccessible::Name && Field()->PopupVisible())
            text += QStringLiteral(", Rechner geöffnet");
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        if (Field()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    // The calculator opens and closes as with the field's button or its click key.
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Later, so that a message box cannot hold the screen reader's request open.
        QTimer::singleShot(0, Field(), [field = Field()] {
            RunGuarded([field] {
                // The read-only state is checked when the deferred call runs, not when the action
                // was requested.
                if (!field->ReadOnly())
                    field->ButtonClicked();
            });
        });
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        // The action's key binding is the field's click key written as text.
        if (action == showMenuAction())
            return {ShortCutToText(Field()->ClickKey())};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    // --- text ---------------------------------------------------------------------------------

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // Offsets come from the QLineEdit selection, so they are positions in the edit text; with
        // no selection counted, the result stays 0, 0.
        if (index == 0 && selectionCount() == 1) {
            *start = int(Field()->selectionStart());
            *end = *start + int(Field()->selectedText().size());
        }
    }
    int selectionCount() const override
    {
        return EditTextShown() && Field()->hasSelectedText() ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0 && EditTextShown())
            Field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // QLineEdit takes a start and a length, hence end - start; while the calculator is open or
        // the field is not editing, the request is ignored.
        if (index == 0 && EditTextShown())
            Field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return EditTextShown() ? Field()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (EditTextShown())
            Field()->setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        const QString shown = Shown();
        // Out-of-range positions are clamped, and a negative end means the end of the text: for a
        // shown "1.234", text(2, -1) gives "234", and text(4, 2) gives "" because the end is
        // raised to the start.
        start = std::clamp(start, 0, int(shown.size()));
        end = end < 0 ? int(shown.size()) : std::clamp(end, start, int(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(Shown().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(Field()->font());
        const QRect area = TextArea();
        // The left edge of the character is where the text starts plus the advance of the
        // characters before it. The box has the font's height, is centred vertically in the text
        // area, and is mapped to screen coordinates.
        const int x = TextLeft(shown) + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, area.top() + (area.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(Field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // A linear search over the character boxes. The point is compared with the global
        // rectangles, so it must be in screen coordinates; the result is -1 when no box contains
        // it.
        for (int i = 0; i < characterCount(); ++i) {
            if (characterRect(i).contains(point))
                return i;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    TJvCustomNumEdit* Field() const { return static_cast<TJvCustomNumEdit*>(widget()); }
    QString Shown() const { return Field()->ShownText(); }
    // The edit text is shown only while editing with the calculator closed; while the popup is
    // open the field shows the calculator's display.
    bool EditTextShown() const { return Field()->Editing() && !Field()->PopupVisible(); }

    QRect TextArea() const
    {
        const QMargins margins = Field()->textMargins();
        return Field()->contentsRect().adjusted(margins.left(), margins.top(), -margins.right(),
                                                -margins.bottom());
    }
    // Where the shown text starts, in the field's coordinates.
    int TextLeft(const QString& shown) const
    {
        TJvCustomNumEdit* field = Field();
        const QFontMetrics metrics(field->font());
        if (EditTextShown()) {
            // The edit control may have scrolled its text: measure from its cursor.
            const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            // Subtracting the width of the text before the cursor from the cursor's centre gives
            // where the text starts, including any scrolling.
            return cursor.center().x() -
                   metrics.horizontalAdvance(shown.left(field->cursorPosition()));
        }
        const QRect area = TextArea();
        // The right text margin stands for the button width. It is added back to the area width so
        // that DisplayTextLeft gets the whole client width; the left margin passed is 2.
        const int buttonWidth = field->textMargins().right();
        return area.left() + DisplayTextLeft(field->Alignment(), field->PopupVisible(),
                                             area.width() + buttonWidth, buttonWidth,
                                             metrics.horizontalAdvance(shown), 2);
    }
};

QAccessibleInterface* NumEditFactory(const QString&, QObject* object)
{
    // Other objects get nullptr, which leaves them to Qt's other factories.
    if (auto* field = qobject_cast<TJvCustomNumEdit*>(object))
        return new NumEditAccessible(field);
    return nullptr;
}

// Announces what the field shows when it is painted and differs from what a screen reader was
// last told: the display text after a computation or when the focus leaves, the calculator's
// display, the calculator opening and closing. Changes of the edit text itself the edit control
// announces on its own.
class ShownTextWatcher : public QObject
{
public:
    explicit ShownTextWatcher(TJvCustomNumEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        // Edit-text changes are only recorded, because the edit control announces them itself; the
        // next paint then finds no difference and stays silent.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_told = text;
            m_known = true;
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Check();
        // Returning false lets the paint still reach the field.
        return false;
    }

private:
    void Check()
    {
        const QString shown = m_field->ShownText();
        const bool popup = m_field->PopupVisible();
        // The first check only records the state, so nothing is announced for the first paint.
        if (m_known) {
            if (popup != m_popup) {
                QAccessibleEvent renamed(m_field, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&renamed);
            }
            if (shown != m_told) {
                // The event carries the whole old text and the whole new text, starting at
                // position 0.
                QAccessibleTextUpdateEvent changed(m_field, 0, m_told, shown);
                QAccessible::updateAccessibility(&changed);
            }
        }
        m_known = true;
        m_told = shown;
        m_popup = popup;
    }

    TJvCustomNumEdit* m_field;
    QString m_told; // the text a screen reader was last told
    bool m_known = false;
    bool m_popup = false;
};

} // namespace

void WatchShownText(TJvCustomNumEdit* field)
{
    // The function-local static runs the lambda once, so the factory is installed once however
    // many fields are watched.
    static const bool installed = [] {
        QAccessible::installFactory(NumEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The watcher is a child of the field and is deleted with it.
    new ShownTextWatcher(field);
}

} // namespace kalvo
