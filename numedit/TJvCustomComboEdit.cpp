#include "TJvCustomComboEdit.h"

#include "KeyCodes.h"
#include "core/EventGuard.h"
#include "core/NumberText.h"
#include "resources/Pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <utility>

namespace kalvo {

namespace {

QString ValueText(const QVariant& value, NumberSeparators separators)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return GeneralNumberText(value.toDouble(), 15, separators);
    default:
        return {};
    }
}

// A typed code point as one key; one beyond the 16-bit range is no number key either.
QChar CharacterOf(char32_t c)
{
    return QChar::requiresSurrogates(c) ? QChar(QChar::ReplacementCharacter)
                                        : QChar(static_cast<char16_t>(c));
}

// Three black 2 x 2 squares, centred in a bitmap a little narrower than the button.
QPixmap EllipsisGlyph(int buttonWidth)
{
    const int w = std::max(1, buttonWidth - 6);
    const int gap = std::clamp((w - 6) / 2, 1, 3);
    const int x0 = (w - 6 - 2 * gap) / 2;
    QImage image(w, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (const int x : {x0, x0 + 2 + gap, x0 + 4 + 2 * gap})
        p.fillRect(x, 1, 2, 2, Qt::black);
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap DropDownGlyph(QWidget* widget, int width)
{
    QPixmap pixmap(std::max(4, width - 4), 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QStyleOption option;
    option.initFrom(widget);
    option.rect = pixmap.rect();
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &p, widget);
    return pixmap;
}

} // namespace

// --- TJvEditButton ------------------------------------------------------------------------

TJvEditButton::TJvEditButton(TJvCustomComboEdit* editor, QWidget* parent)
    : TJvxSpeedButton(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("Button"));
}

void TJvEditButton::mousePressEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        m_editor->PressedAfterMouseEntry(false, event->button());
        if (event->button() == Qt::LeftButton)
            m_editor->ButtonPressed();
        TJvxSpeedButton::mousePressEvent(event);
    });
}

// --- TJvPopupWindow -----------------------------------------------------------------------

TJvPopupWindow::TJvPopupWindow(TJvCustomComboEdit* editor)
    : QWidget(editor, Qt::ToolTip | Qt::FramelessWindowHint), m_editor(editor)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    hide();
}

QVariant TJvPopupWindow::ReadPopupValue()
{
    return {};
}

void TJvPopupWindow::WritePopupValue(const QVariant&) {}

void TJvPopupWindow::EndPopup(bool accept)
{
    if (OnPopupEnd)
        OnPopupEnd(this, accept);
}

QString TJvPopupWindow::PopupDisplayText() const
{
    return {};
}

void TJvPopupWindow::KeyPress(QChar) {}

void TJvPopupWindow::ShowAt(QPoint position)
{
    m_surfacePressed = false;
    move(position);
    show();
    raise();
}

void TJvPopupWindow::Conceal()
{
    hide();
}

void TJvPopupWindow::RepaintField()
{
    m_editor->repaint();
}

void TJvPopupWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses that the keys or the keypad leave unused come up here too: they are not on the
    // popup's own surface.
    m_surfacePressed = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TJvPopupWindow::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        // Only the release of a press on the popup's own surface ends it. A click between the
        // keys, or a press on a key that slides off before the release, does nothing: the
        // calculator stays open with its pending operation.
        if (event->button() == Qt::LeftButton && std::exchange(m_surfacePressed, false))
            EndPopup(rect().contains(event->position().toPoint()));
    });
}

void TJvPopupWindow::paintEvent(QPaintEvent*)
{
    // The frame is drawn in device pixels: a line one of our pixels wide, scaled by a
    // fractional screen scale, leaves out the last device column or row.
    QPainter p(this);
    const QRect device = DevicePixels(p, rect());
    UseDevicePixels(p);
    const QColor frame = palette().color(QPalette::WindowText);
    p.fillRect(device.left(), device.top(), device.width(), 1, frame);
    p.fillRect(device.left(), device.bottom(), device.width(), 1, frame);
    p.fillRect(device.left(), device.top(), 1, device.height(), frame);
    p.fillRect(device.right(), device.top(), 1, device.height(), frame);
}

// --- TJvCustomComboEdit -------------------------------------------------------------------

TJvCustomComboEdit::TJvCustomComboEdit(QWidget* parent) : QLineEdit(parent)
{
    m_buttonHolder = new QWidget(this);
    m_buttonHolder->setObjectName(QStringLiteral("ButtonHolder"));
    m_buttonHolder->resize(21, 17);
    m_button = new TJvEditButton(this, m_buttonHolder);
    m_button->resize(m_buttonHolder->size());
    connect(m_button, &QAbstractButton::clicked, this,
            Guarded(this, &TJvCustomComboEdit::ButtonReleasedClick));
    // Text enters by typing, pasting and the popup; a drop would pass none of their checks.
    setAcceptDrops(false);
    resize(width(), 21);
    connect(this, &QLineEdit::textChanged, this, Guarded(this, &TJvCustomComboEdit::TextChanged));
}

TJvCustomComboEdit::~TJvCustomComboEdit()
{
    qApp->removeEventFilter(this);
    disconnect(m_button, nullptr, this, nullptr);
}

void TJvCustomComboEdit::SetSeparators(NumberSeparators separators)
{
    if (separators == m_separators)
        return;
    m_separators = separators;
    update();
}

void TJvCustomComboEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    UpdateEditReadOnly();
}

void TJvCustomComboEdit::SetDirectInput(bool directInput)
{
    m_directInput = directInput;
    UpdateEditReadOnly();
}

void TJvCustomComboEdit::UpdateEditReadOnly()
{
    setReadOnly(m_readOnly || !m_directInput || m_editLocked);
}

void TJvCustomComboEdit::SetGlyphKind(TGlyphKind kind)
{
    if (kind == m_glyphKind)
        return;
    m_glyphKind = kind;
    RebuildGlyph();
    if (kind == TGlyphKind::gkDefault && !m_button->Glyph().isNull()) {
        SetButtonWidth(
            std::max(m_button->Glyph().width() / m_button->NumGlyphs() + 6, m_buttonWidth));
    } else if (kind == TGlyphKind::gkDropDown) {
        SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
}

void TJvCustomComboEdit::SetGlyph(const QPixmap& glyph)
{
    m_button->SetGlyph(glyph);
    m_glyphKind = TGlyphKind::gkCustom;
}

void TJvCustomComboEdit::SetNumGlyphs(int count)
{
    switch (m_glyphKind) {
    case TGlyphKind::gkDropDown:
    case TGlyphKind::gkEllipsis:
        m_button->SetNumGlyphs(1);
        break;
    case TGlyphKind::gkDefault:
        m_button->SetNumGlyphs(m_defaultGlyphCount);
        break;
    case TGlyphKind::gkCustom:
        m_button->SetNumGlyphs(count);
        break;
    }
}

void TJvCustomComboEdit::SetButtonWidth(int width)
{
    if (width == m_buttonWidth)
        return;
    // After creation a button as wide as the field would leave no room for the text.
    if (!m_creating && width >= contentsRect().width())
        return;
    m_buttonWidth = width;
    m_buttonHolder->setVisible(width > 1);
    LayoutButton();
    RebuildGlyph();
}

void TJvCustomComboEdit::RebuildGlyph()
{
    switch (m_glyphKind) {
    case TGlyphKind::gkDefault:
        m_button->SetGlyph(DefaultGlyph());
        m_button->SetNumGlyphs(m_defaultGlyphCount);
        break;
    case TGlyphKind::gkDropDown:
        m_button->SetGlyph(DropDownGlyph(this, m_buttonWidth));
        m_button->SetNumGlyphs(1);
        break;
    case TGlyphKind::gkEllipsis:
        m_button->SetGlyph(EllipsisGlyph(m_buttonWidth));
        m_button->SetNumGlyphs(1);
        break;
    case TGlyphKind::gkCustom:
        break;
    }
}

QPixmap TJvCustomComboEdit::DefaultGlyph() const
{
    return {};
}

void TJvCustomComboEdit::LayoutButton()
{
    const int bw = m_buttonWidth, w = width(), h = height();
    QRect holder;
    if (hasFrame())
        holder = QRect(w - bw - 2, 2, bw, h - 4);
    else
        holder = QRect(w - bw, 0, bw, h);
    m_buttonHolder->setGeometry(holder);
    m_button->setGeometry(0, 0, holder.width(), holder.height());
    NarrowTextArea();
}

void TJvCustomComboEdit::NarrowTextArea()
{
    // The text must never run under the button.
    const int right = m_buttonHolder->isVisibleTo(this) ? m_buttonHolder->width() : 0;
    setTextMargins(0, 0, right, 0);
}

int TJvCustomComboEdit::MinimumHeight() const
{
    const int text =
        std::min(QFontMetrics(QApplication::font()).height(), QFontMetrics(font()).height());
    return text + 4 * 1 + 1;
}

void TJvCustomComboEdit::SelectWholeText()
{
    if (m_directInput)
        selectAll();
}

void TJvCustomComboEdit::FireChange()
{
    Q_EMIT Change();
    RethrowNestedFailure();
}

void TJvCustomComboEdit::SetPopupFactory(std::function<TJvPopupWindow*()> create)
{
    m_createPopup = std::move(create);
}

TJvPopupWindow* TJvCustomComboEdit::Popup()
{
    if (!m_popup && m_createPopup)
        m_popup = std::exchange(m_createPopup, nullptr)();
    return m_popup;
}

void TJvCustomComboEdit::TakeFocus()
{
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TJvCustomComboEdit::PressedAfterMouseEntry(bool onText, Qt::MouseButton button)
{
    if (std::exchange(m_mouseEntry, false) && m_autoSelect && !(onText && button == Qt::LeftButton))
        SelectWholeText();
}

void TJvCustomComboEdit::ButtonPressed()
{
    m_button->SetSuppressNextClick(m_popupVisible);
    if (m_popupVisible) {
        ClosePopup(true);
    } else if ((focusPolicy() & Qt::TabFocus) && isEnabled() && !hasFocus()) {
        TakeFocus();
    }
}

void TJvCustomComboEdit::ButtonReleasedClick()
{
    if (m_button->SuppressNextClick()) {
        m_button->SetSuppressNextClick(false);
        return;
    }
    if (!ReadOnly())
        ButtonClicked();
}

void TJvCustomComboEdit::ButtonClicked()
{
    Q_EMIT ButtonClick();
    if (!HasPopup())
        return;
    if (m_popupVisible)
        ClosePopup(true);
    else
        OpenPopup(true);
}

void TJvCustomComboEdit::OpenPopup(bool lockEdit)
{
    if (!HasPopup() || ReadOnly() || m_popupVisible)
        return;
    const QRect screen = this->screen()->geometry();
    const QRect field(mapToGlobal(QPoint(0, 0)) - screen.topLeft(), size());
    const QPoint position =
        PopupPosition(field, Popup()->size(), screen.size(), m_popupAlign) + screen.topLeft();
    SendToPopup(text().isEmpty() ? QVariant() : QVariant(text()));
    TakeFocus();
    RethrowNestedFailure();
    PlacePopup(position);
    m_popupVisible = true;
    if (lockEdit) {
        m_editLocked = true;
        UpdateEditReadOnly();
    }
    qApp->installEventFilter(this);
    update();
}

void TJvCustomComboEdit::ClosePopup(bool accept)
{
    CloseSteps(accept, true);
}

void TJvCustomComboEdit::CloseSteps(bool accept, bool takeFocus)
{
    if (!m_popup || !m_popupVisible)
        return;
    // Closed, however the steps below end.
    const auto closed = qScopeGuard([this] { m_popupVisible = false; });
    qApp->removeEventFilter(this);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    // A value that cannot be had (a calculator display that no longer reads) closes the popup
    // without taking anything; the failure goes on once the field is back in order.
    QVariant value;
    std::exception_ptr unreadable;
    try {
        value = FetchFromPopup();
    } catch (...) {
        unreadable = std::current_exception();
    }
    RemovePopup();
    if (takeFocus) {
        TakeFocus();
        DiscardNestedFailure(); // a failure while the field takes the focus back is ignored
    }
    m_editLocked = false;
    UpdateEditReadOnly();
    update();
    if (unreadable)
        std::rethrow_exception(unreadable);
    if (accept && MayTakePopupValue(value) && !ReadOnly()) {
        TakePopupValue(value);
        if (hasFocus())
            selectAll();
    }
}

void TJvCustomComboEdit::PlacePopup(QPoint position)
{
    m_popup->ShowAt(position);
}

void TJvCustomComboEdit::RemovePopup()
{
    m_popup->Conceal();
}

bool TJvCustomComboEdit::MayTakePopupValue(const QVariant&)
{
    return true;
}

void TJvCustomComboEdit::TakePopupValue(const QVariant& value)
{
    const QString t = ValueText(value, m_separators);
    if (t == text())
        return;
    // The popup is still marked open, so this text change goes to PopupEdited: the value
    // fires Change exactly once, below.
    setText(t);
    setModified(true);
    m_popupVisible = m_popup && m_popup->isVisible();
    FireChange();
}

void TJvCustomComboEdit::SendToPopup(const QVariant& value)
{
    if (m_popup)
        m_popup->WritePopupValue(value);
}

QVariant TJvCustomComboEdit::FetchFromPopup()
{
    return m_popup ? m_popup->ReadPopupValue() : QVariant(QString());
}

void TJvCustomComboEdit::PopupEdited() {}

void TJvCustomComboEdit::TextChanged()
{
    if (m_popupVisible)
        PopupEdited();
    else
        FireChange();
}

bool TJvCustomComboEdit::KeyPress(QChar& key)
{
    const bool enter = key == QChar(13), escape = key == QChar(27);
    if ((enter || escape) && m_popupVisible) {
        ClosePopup(enter);
        return false;
    }
    return !enter; // Enter is consumed, Esc goes on
}

void TJvCustomComboEdit::PasteFromClipboard(QClipboard::Mode mode)
{
    if (TextLocked())
        return;
    // An empty clipboard changes nothing: the selection stays.
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty())
        return;
    insert(text);
    RethrowNestedFailure();
}

QString TJvCustomComboEdit::TypedText(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    // With any of these held, even as AltGr, a control key is a command of its own.
    const bool command = m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return command ? QString() : QStringLiteral("\b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return command ? QString() : QStringLiteral("\r");
    case Qt::Key_Escape:
        return command ? QString() : QStringLiteral("\x1b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    if (ModifiersTypeNothing(m))
        return {};
    const QString text = event->text();
    for (const QChar c : text) {
        if (c < u' ' || c == QChar(127))
            return {};
    }
    return text;
}

bool TJvCustomComboEdit::IsControlFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void TJvCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { KeyDown(event); });
}

void TJvCustomComboEdit::KeyDown(QKeyEvent* event)
{
    if (ShortCutFromKeyEvent(event) == m_clickKey && m_buttonWidth > 0) {
        if (!ReadOnly())
            ButtonClicked();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut) && TextLocked()) {
        event->accept();
        return;
    }
    const QString typed = TypedText(event);
    if (typed.isEmpty()) {
        KeyWithoutText(event);
        return;
    }
    if (typed.size() == 1 && typed[0] < u' ') {
        // Backspace, Enter and Esc: the key-press steps, then the edit control's own handling.
        QChar key = typed[0];
        if (KeyPress(key))
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    for (const char32_t c : typed.toUcs4())
        TypeCharacter(CharacterOf(c));
    event->accept();
}

void TJvCustomComboEdit::TypeCharacter(QChar typed)
{
    QChar key = typed;
    if (!KeyPress(key) || key < u' ' || TextLocked())
        return;
    insert(QString(key));
    RethrowNestedFailure();
}

void TJvCustomComboEdit::KeyWithoutText(QKeyEvent* event)
{
    if (event->text().isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                   event->isAutoRepeat(), event->count(), event->device());
    QLineEdit::keyPressEvent(&bare);
    event->setAccepted(bare.isAccepted());
}

void TJvCustomComboEdit::inputMethodEvent(QInputMethodEvent* event)
{
    RunGuarded([&] {
        // The composition shows as usual (the edit control keeps it out of a locked text);
        // the composed text is typed character by character. Replacing text around the caret
        // is left out: it would bypass the checks.
        const QString commit = event->commitString();
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&preedit);
        for (const char32_t c : commit.toUcs4())
            TypeCharacter(CharacterOf(c));
        event->accept();
    });
}

void TJvCustomComboEdit::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void TJvCustomComboEdit::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void TJvCustomComboEdit::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void TJvCustomComboEdit::mousePressEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        if (event->button() == Qt::LeftButton && HasPopup()) {
            if (!hasFocus())
                setFocus(Qt::MouseFocusReason);
            RethrowNestedFailure();
            if (!hasFocus()) {
                event->accept();
                return;
            }
            if (m_popupVisible)
                ClosePopup(false);
        }
        PressedAfterMouseEntry(true, event->button());
        QLineEdit::mousePressEvent(event);
    });
}

void TJvCustomComboEdit::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([&] {
        if (event->button() == Qt::MiddleButton) {
            if (QGuiApplication::clipboard()->supportsSelection())
                PasteFromClipboard(QClipboard::Selection);
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    });
}

void TJvCustomComboEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateTextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu* TJvCustomComboEdit::CreateTextMenu()
{
    // The edit control's own menu, with its translated texts, built here so that each item
    // that changes the text goes through the field's steps when it is chosen. A locked text
    // offers none of them, as a read-only edit control does not; one locked while the menu is
    // open leaves them without effect.
    auto* menu = new QMenu(this);
    const auto item = [&](const char* name, const char* text, QKeySequence::StandardKey keys,
                          bool enabled, bool edits, auto step) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        const QString shortcut = QKeySequence(keys).toString(QKeySequence::NativeText);
        if (!shortcut.isEmpty() &&
            !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            caption += u'\t' + shortcut;
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, edits, step] {
            RunGuarded([this, edits, step] {
                if (!(edits && TextLocked()))
                    step();
            });
        });
    };
    const bool locked = TextLocked(), selected = hasSelectedText();
    if (!locked) {
        item("edit-undo", "&Undo", QKeySequence::Undo, isUndoAvailable(), true, [this] { undo(); });
        item("edit-redo", "&Redo", QKeySequence::Redo, isRedoAvailable(), true, [this] { redo(); });
        menu->addSeparator();
        item("edit-cut", "Cu&t", QKeySequence::Cut, selected, true, [this] { cut(); });
    }
    item("edit-copy", "&Copy", QKeySequence::Copy, selected, false, [this] { copy(); });
    if (!locked) {
        item("edit-paste", "&Paste", QKeySequence::Paste,
             !QGuiApplication::clipboard()->text().isEmpty(), true,
             [this] { PasteFromClipboard(QClipboard::Clipboard); });
        item("edit-delete", "Delete", QKeySequence::UnknownKey, selected, true, [this] { del(); });
    }
    menu->addSeparator();
    item("select-all", "Select All", QKeySequence::SelectAll,
         !text().isEmpty() && selectedText() != text(), false, [this] { selectAll(); });
    return menu;
}

void TJvCustomComboEdit::focusInEvent(QFocusEvent* event)
{
    RunGuarded([&] {
        QLineEdit::focusInEvent(event);
        // Coming back to an active window, or from a menu or a box, is no new entry.
        if (!m_entered) {
            m_entered = true;
            FocusEnter(event->reason());
        }
    });
}

void TJvCustomComboEdit::focusOutEvent(QFocusEvent* event)
{
    RunGuardedReportLater([&] {
        QLineEdit::focusOutEvent(event);
        m_mouseEntry = false;
        // The focus is on its way elsewhere: the popup closes without its value and without
        // calling the focus back, so that the field is left completely or not at all.
        CloseSteps(false, false);
        if (m_entered && IsControlFocusChange(event->reason())) {
            FocusExit();
            m_entered = false;
        }
    });
}

void TJvCustomComboEdit::FocusEnter(Qt::FocusReason reason)
{
    // A mouse press brought the focus: whether it was on the text itself is known when the
    // press arrives at the field or at its button.
    if (reason == Qt::MouseFocusReason)
        m_mouseEntry = true;
    else if (m_autoSelect)
        SelectWholeText();
}

void TJvCustomComboEdit::FocusExit() {}

void TJvCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int minimum = MinimumHeight();
    if (height() < minimum) {
        resize(width(), minimum);
        return;
    }
    LayoutButton();
}

void TJvCustomComboEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
    else if (event->type() == QEvent::FontChange)
        NarrowTextArea();
}

bool TJvCustomComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A press on another control of this window closes the popup without taking its value.
    if (event->type() == QEvent::MouseButtonPress && m_popupVisible && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == window() && widget != this && !isAncestorOf(widget))
            RunGuardedReportLater([this] { ClosePopup(false); });
    }
    return QLineEdit::eventFilter(watched, event);
}

} // namespace kalvo
