// Every route by which text reaches an amount field, in every state the field can be in. After
// each event: the text still reads as a number, the edit control is locked exactly when the field
// says so, and the field is entered exactly when it is the window's focused control. After each
// route: the text, the change events, the beeps, the calculator and the focus.
#include "WidgetTestSupport.h"
#include "core/NumberText.h"
#include "numedit/NumEditLogic.h"
#include "numedit/TJvCustomNumEdit.h"
#include "numedit/TJvPopupCalculator.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

using namespace kalvo;
using kalvo::test::Recorded;
using kalvo::test::Settle;

namespace {

enum FieldState
{
    Editing,       // focused, caret after "12"
    NotEditing,    // "12", the focus in the other control
    PopupOpen,     // focused, the calculator open on "12" with "+" pending
    ReadOnlyField, // ReadOnly, focused, caret after "12"
    NoDirectInput, // DirectInput off, focused, caret after "12"
    StateCount,
};

constexpr std::array<const char*, StateCount> StateNames{
    "editing", "not editing", "calculator open", "ReadOnly", "DirectInput off"};

// What a route leaves behind.
struct RouteOutcome
{
    const char16_t* Text;
    int Changes; // change events
    int Beeps;
    bool Calculator; // open afterwards
    bool Focused;    // the field is the window's focused control afterwards
    const char16_t* Selected = u"";
};

class AmountRoutes : public ::testing::Test
{
public:
    void SetUp() override
    {
        Window = new QWidget;
        Window->setGeometry(100, 100, 300, 300);
        Field = new TJvCalcEdit(Window);
        Field->SetSeparators(NumberSeparators::German());
        Field->setGeometry(56, 40, 113, 25);
        Field->SetDisplayFormat(QStringLiteral(",0.00"));
        Other = new QLineEdit(Window);
        Other->setGeometry(56, 100, 113, 25);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        Changes = std::make_unique<QSignalSpy>(Field, &TJvCustomComboEdit::Change);
    }
    void TearDown() override
    {
        Changes.reset();
        delete Window;
    }

    TJvPopupCalculator* Calculator() const
    {
        return static_cast<TJvPopupCalculator*>(Field->Popup());
    }
    TJvCalcButton* CalcKey(const QString& face) const
    {
        for (TJvCalcButton* b : Calculator()->Panel()->Buttons()) {
            if (b->text() == face)
                return b;
        }
        return nullptr;
    }

    void Arrange(FieldState state)
    {
        State = state;
        Other->setFocus(Qt::TabFocusReason);
        Settle();
        Field->SetValue(12);
        Field->SetReadOnly(state == ReadOnlyField);
        Field->SetDirectInput(state != NoDirectInput);
        if (state != NotEditing) {
            Field->setFocus(Qt::TabFocusReason);
            Settle();
            Key(Qt::Key_End);
        }
        if (state == PopupOpen) {
            Key(Qt::Key_Down, Qt::AltModifier);
            Key(Qt::Key_Plus, {}, QStringLiteral("+"));
            ASSERT_TRUE(Field->PopupVisible());
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("200"));
        Changes->clear();
        Recorded().Clear();
    }

    // The invariants that hold after every single event.
    void Check(const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_TRUE(ReadEditText(Field->text(), {}, 2, NumberSeparators::German()))
            << "no number: " << Field->text().toStdString();
        EXPECT_EQ(Field->Editing(), Window->focusWidget() == Field) << "half entered or left";
        EXPECT_EQ(Field->PopupVisible(), Calculator()->isVisible());
        EXPECT_EQ(Field->isReadOnly(),
                  Field->ReadOnly() || !Field->DirectInput() || Field->PopupVisible());
    }

    // Events as the window system delivers them: keys go to the focused control.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, Window->windowHandle(), key, text, modifiers);
        Check("key");
    }
    void Type(const QString& text)
    {
        for (const QChar c : text)
            Key(static_cast<Qt::Key>(c.toUpper().unicode()), {}, QString(c));
    }
    void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {})
    {
        QTest::mouseClick(w, button, {}, at);
        Settle();
        Check("click");
    }
    void Press(QWidget* w, QPoint at = {})
    {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        Check("press");
    }
    void Release(QWidget* w, QPoint at)
    {
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
        Settle();
        Check("release");
    }
    // A right click on the field and the chosen item of its text menu, when it can be chosen.
    void ContextMenuItem(const char* item)
    {
        const QPoint at = Field->rect().center();
        QTest::mouseClick(Field, Qt::RightButton, {}, at);
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, Field->mapToGlobal(at));
        QCoreApplication::sendEvent(Field, &open);
        Settle();
        Check("menu open");
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        // An item that the menu does not offer, or offers disabled, cannot be chosen.
        QAction* action = menu->findChild<QAction*>(QLatin1String(item));
        // Choosing closes the menu first, then runs the item.
        menu->hide();
        Settle();
        if (action && action->isEnabled())
            action->trigger();
        menu->close();
        Settle();
        Check("menu item");
    }
    void InputMethodCommit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
        Check("input method");
    }
    void Drop(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        const QPointF at = Field->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Field, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Field, &drop);
        Check("drop");
    }
    void MiddleClick(const QString& selection)
    {
        QGuiApplication::clipboard()->setText(selection, QClipboard::Selection);
        Click(Field, Qt::MiddleButton, QPoint(Field->width() - 30, Field->height() / 2));
    }

    void ExpectOutcome(const RouteOutcome& o)
    {
        EXPECT_EQ(Field->text(), QString::fromUtf16(o.Text));
        EXPECT_EQ(Changes->count(), o.Changes) << "change events";
        EXPECT_EQ(Recorded().Beeps, o.Beeps) << "beeps";
        EXPECT_EQ(Field->PopupVisible(), o.Calculator) << "calculator open";
        EXPECT_EQ(Window->focusWidget() == Field, o.Focused) << "focus";
        if (o.Focused) {
            EXPECT_EQ(Field->selectedText(), QString::fromUtf16(o.Selected)) << "selection";
        }
    }

    QWidget* Window = nullptr;
    TJvCalcEdit* Field = nullptr;
    QLineEdit* Other = nullptr;
    std::unique_ptr<QSignalSpy> Changes;
    FieldState State = Editing;
};

// A route and its outcome in each state, in the order of FieldState.
struct Route
{
    const char* Name;
    void (*Act)(AmountRoutes&);
    std::array<RouteOutcome, StateCount> Outcomes;
};

constexpr bool Open = true, Shut = false, In = true, Out = false;
// The field as it was arranged, and the field untouched while another control has the focus.
constexpr RouteOutcome Kept{u"12", 0, 0, Shut, In};
constexpr RouteOutcome KeptOpen{u"12", 0, 0, Open, In};
constexpr RouteOutcome Elsewhere{u"12", 0, 0, Shut, Out};
constexpr RouteOutcome Refused{u"12", 0, 1, Shut, In};
constexpr RouteOutcome RefusedOpen{u"12", 0, 1, Open, In};

const Route Routes[] = {
    {"digit",
     [](AmountRoutes& t) { t.Type(QStringLiteral("5")); },
     {{{u"125", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"letter",
     [](AmountRoutes& t) { t.Type(QStringLiteral("a")); },
     {{Refused, Elsewhere, RefusedOpen, Refused, Refused}}},
    // System keys and commands type nothing, whatever text the keyboard puts on them.
    {"Alt+Q",
     [](AmountRoutes& t) { t.Key(Qt::Key_Q, Qt::AltModifier, QStringLiteral("q")); },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Alt+5",
     [](AmountRoutes& t) { t.Key(Qt::Key_5, Qt::AltModifier, QStringLiteral("5")); },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Alt+Shift+E",
     [](AmountRoutes& t) {
         t.Key(Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("E"));
     },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Meta+Q",
     [](AmountRoutes& t) { t.Key(Qt::Key_Q, Qt::MetaModifier, QStringLiteral("q")); },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Ctrl+5",
     [](AmountRoutes& t) { t.Key(Qt::Key_5, Qt::ControlModifier, QStringLiteral("5")); },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    // AltGr characters, however the keyboard reports AltGr, go through the key check.
    {"AltGr as Ctrl+Alt",
     [](AmountRoutes& t) {
         t.Key(Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
     },
     {{Refused, Elsewhere, RefusedOpen, Refused, Refused}}},
    {"AltGr as group switch",
     [](AmountRoutes& t) { t.Key(Qt::Key_At, Qt::GroupSwitchModifier, QStringLiteral("@")); },
     {{Refused, Elsewhere, RefusedOpen, Refused, Refused}}},
    {"Ctrl+V",
     [](AmountRoutes& t) { t.Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v")); },
     {{{u"12200", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Shift+Insert",
     [](AmountRoutes& t) { t.Key(Qt::Key_Insert, Qt::ShiftModifier); },
     {{{u"12200", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    // An empty clipboard brings nothing: nothing fails, nothing beeps.
    {"Ctrl+V, clipboard empty",
     [](AmountRoutes& t) {
         QGuiApplication::clipboard()->clear();
         t.Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
     },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    // Grouped otherwise than here: "1234.5" would read ten times too large.
    {"Ctrl+V, badly grouped",
     [](AmountRoutes& t) {
         QGuiApplication::clipboard()->setText(QStringLiteral("1234.5"));
         t.Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
     },
     {{{u"12", 0, 1, Shut, In, u"12"}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Ctrl+V, no number",
     [](AmountRoutes& t) {
         QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
         t.Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
     },
     {{{u"12", 0, 1, Shut, In, u"12"}, Elsewhere, KeptOpen, Kept, Kept}}},
    // The text menu: it takes the focus from the field, which closes the calculator; paste is
    // not offered on a locked text. A right press that enters the field selects its text.
    {"context menu paste",
     [](AmountRoutes& t) { t.ContextMenuItem("edit-paste"); },
     {{{u"12200", 1, 0, Shut, In}, {u"200", 1, 0, Shut, In}, Kept, Kept, Kept}}},
    {"context menu delete",
     [](AmountRoutes& t) {
         t.Field->selectAll();
         t.ContextMenuItem("edit-delete");
     },
     {{{u"", 1, 0, Shut, In},
       {u"", 1, 0, Shut, In},
       {u"12", 0, 0, Shut, In, u"12"},
       {u"12", 0, 0, Shut, In, u"12"},
       {u"12", 0, 0, Shut, In, u"12"}}}},
    {"input method",
     [](AmountRoutes& t) { t.InputMethodCommit(QStringLiteral("E")); },
     {{{u"12E", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"input method, no number",
     [](AmountRoutes& t) { t.InputMethodCommit(QStringLiteral("x")); },
     {{Refused, Elsewhere, RefusedOpen, Refused, Refused}}},
    {"drop",
     [](AmountRoutes& t) { t.Drop(QStringLiteral("200")); },
     {{Kept, Elsewhere, KeptOpen, Kept, Kept}}},
    // The calculator's result is the one text that enters while it is open.
    {"calculator by keys",
     [](AmountRoutes& t) {
         if (!t.Field->PopupVisible())
             t.Key(Qt::Key_Down, Qt::AltModifier);
         t.Type(QStringLiteral("3"));
         t.Key(Qt::Key_Return);
     },
     {{{u"3", 1, 0, Shut, In, u"3"},
       Elsewhere,
       {u"15", 1, 0, Shut, In, u"15"},
       Kept,
       {u"3", 1, 0, Shut, In, u"3"}}}},
    // A field without the focus takes it with its whole text selected, so the typed 5 replaces
    // it; a focused field keeps its caret.
    {"button, Esc, digit",
     [](AmountRoutes& t) {
         t.Click(t.Field->Button());
         t.Key(Qt::Key_Escape);
         t.Type(QStringLiteral("5"));
     },
     {{{u"125", 1, 0, Shut, In},
       {u"5", 1, 0, Shut, In},
       {u"5", 1, 0, Shut, In},
       {u"12", 0, 0, Shut, In, u"12"},
       Kept}}},
    {"Backspace",
     [](AmountRoutes& t) { t.Key(Qt::Key_Backspace); },
     {{{u"1", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"Delete",
     [](AmountRoutes& t) {
         t.Key(Qt::Key_Home);
         t.Key(Qt::Key_Delete);
     },
     {{{u"2", 1, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    {"cut",
     [](AmountRoutes& t) {
         t.Key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
         t.Key(Qt::Key_X, Qt::ControlModifier, QStringLiteral("x"));
     },
     {{{u"", 1, 0, Shut, In},
       Elsewhere,
       {u"12", 0, 0, Open, In, u"12"},
       {u"12", 0, 0, Shut, In, u"12"},
       {u"12", 0, 0, Shut, In, u"12"}}}},
    {"undo",
     [](AmountRoutes& t) {
         t.Type(QStringLiteral("5"));
         t.Key(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
     },
     {{{u"12", 2, 0, Shut, In}, Elsewhere, KeptOpen, Kept, Kept}}},
    // Leaving: the focus moves on and the field is left, calculator or not.
    {"Tab",
     [](AmountRoutes& t) { t.Key(Qt::Key_Tab); },
     {{Elsewhere, {u"12", 0, 0, Shut, In, u"12"}, Elsewhere, Elsewhere, Elsewhere}}},
    {"click on another control",
     [](AmountRoutes& t) { t.Click(t.Other); },
     {{Elsewhere, Elsewhere, Elsewhere, Elsewhere, Elsewhere}}},
};

TEST_F(AmountRoutes, EveryRouteInEveryState)
{
    for (const Route& route : Routes) {
        for (int s = 0; s < StateCount; ++s) {
            const std::string context = std::string(route.Name) + " / " + StateNames[s];
            SCOPED_TRACE(context);
            Arrange(static_cast<FieldState>(s));
            if (HasFatalFailure())
                return;
            route.Act(*this);
            ExpectOutcome(route.Outcomes[s]);
            if (Field->PopupVisible())
                Key(Qt::Key_Escape);
            Field->SetReadOnly(false);
            Field->SetDirectInput(true);
        }
    }
}

// The middle button pastes the X11 selection, through the same steps as the paste keys.
TEST_F(AmountRoutes, MiddleClickPastesTheSelectionOnlyWhereAPasteMay)
{
    const bool selection = QGuiApplication::clipboard()->supportsSelection();
    const RouteOutcome pasted = selection ? RouteOutcome{u"12200", 1, 0, Shut, In} : Kept;
    const std::array<RouteOutcome, StateCount> outcomes{
        pasted, selection ? pasted : RouteOutcome{u"12", 0, 0, Shut, In}, KeptOpen, Kept, Kept};
    for (int s = 0; s < StateCount; ++s) {
        SCOPED_TRACE(StateNames[s]);
        Arrange(static_cast<FieldState>(s));
        MiddleClick(QStringLiteral("200"));
        ExpectOutcome(outcomes[s]);
        if (Field->PopupVisible())
            Key(Qt::Key_Escape);
        Field->SetReadOnly(false);
        Field->SetDirectInput(true);
    }
}

// Which mouse releases end the calculator: only that of a press on the popup's own surface
// (the frame around the keypad). A key clicks when released over it; a release that no key
// takes does nothing, and the pending operation stays.
TEST_F(AmountRoutes, OnlyAPressOnThePopupsOwnSurfaceEndsTheCalculator)
{
    const QPoint frame(0, 60);     // the popup's frame, outside the keypad
    const QPoint outside(-40, 60); // beside the popup
    const struct
    {
        const char* Name;
        void (*Act)(AmountRoutes&, QPoint frame, QPoint outside);
        RouteOutcome Outcome;
    } cases[] = {
        {"the = key",
         [](AmountRoutes& t, QPoint, QPoint) { t.Click(t.CalcKey(QStringLiteral("="))); },
         {u"15", 1, 0, Shut, In, u"15"}},
        {"between 4 and 5",
         [](AmountRoutes& t, QPoint, QPoint) {
             t.Click(t.Calculator()->Panel(), Qt::LeftButton, QPoint(27, 35));
         },
         KeptOpen},
        {"off the 5 onto the keypad",
         [](AmountRoutes& t, QPoint, QPoint) {
             TJvCalcButton* five = t.CalcKey(QStringLiteral("5"));
             t.Press(five);
             t.Release(five, QPoint(-2, 10));
         },
         KeptOpen},
        {"off the 5 out of the popup",
         [](AmountRoutes& t, QPoint, QPoint) {
             TJvCalcButton* five = t.CalcKey(QStringLiteral("5"));
             t.Press(five);
             t.Release(five, QPoint(-200, 10));
         },
         KeptOpen},
        {"frame, released inside",
         [](AmountRoutes& t, QPoint frame, QPoint) {
             t.Press(t.Calculator(), frame);
             t.Release(t.Calculator(), frame);
         },
         {u"3", 1, 0, Shut, In, u"3"}},
        {"frame, released outside",
         [](AmountRoutes& t, QPoint frame, QPoint outside) {
             t.Press(t.Calculator(), frame);
             t.Release(t.Calculator(), outside);
         },
         Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Arrange(PopupOpen);
        Type(QStringLiteral("3")); // 12 + 3 pending
        c.Act(*this, frame, outside);
        ExpectOutcome(c.Outcome);
        EXPECT_TRUE(Field->hasFocus());
        if (Field->PopupVisible()) {
            EXPECT_EQ(Calculator()->PopupDisplayText(), u"3");
            Key(Qt::Key_Return); // the pending "+" is still there
            EXPECT_EQ(Field->text(), u"15");
        }
    }
}

} // namespace
