// What a screen reader gets of the main window, read through Qt's accessibility interfaces on the
// real widgets, headless. The offscreen platform has no accessibility bridge, so no events reach
// anyone here: the end-to-end stage (tests/e2e/test_kalvo_a11y.py) hears them through AT-SPI.
#include "Form1Controls.h"
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"
#include "ui/TForm1.h"

#include <QAccessible>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kalvo;
using kalvo::test::Settle;
using namespace Qt::StringLiterals;

using kalvo::test::Controls;
using kalvo::test::MainWindowFixture;
using kalvo::test::ReadFile;
using kalvo::test::WriteFile;

namespace {

// Qt creates or reuses the interface for the object. Name and Description use it directly, so they
// are for objects that have one.
QAccessibleInterface* Iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString Name(QObject* object)
{
    return Iface(object)->text(QAccessible::Name);
}

QString Description(QObject* object)
{
    return Iface(object)->text(QAccessible::Description);
}

// Reads the whole text as a screen reader gets it, which can differ from the widget's text(): an
// empty zero field reads "0,00". An object without a text interface gives "<no text>", so the
// comparison fails readably.
QString Shown(QObject* field)
{
    QAccessibleTextInterface* text = Iface(field)->textInterface();
    return text ? text->text(0, text->characterCount()) : u"<no text>"_s;
}

// Every object in the tree below root that says it has the focus, by name.
QStringList Focused(QAccessibleInterface* root)
{
    QStringList focused;
    // Goes depth first, each object before its descendants, so a view comes before its focused
    // item in the list. Null children are skipped.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        if (child->state().focused)
            focused << child->text(QAccessible::Name);
        focused << Focused(child);
    }
    return focused;
}

class Accessibility : public MainWindowFixture
{
protected:
    // Builds the window only here, after SetUp has pointed XDG_CONFIG_HOME at the test's folder.
    // It waits for activation so keys and focus reach the window. It uses EXPECT rather than
    // ASSERT because it returns a reference.
    TForm1& Start()
    {
        Form = std::make_unique<TForm1>();
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Settle();
        return *Form;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever has the focus, so tests Focus a control first. Settle lets
        // deferred reactions run.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        Settle();
    }
    void Type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        Settle();
    }
    void Focus(QWidget* w)
    {
        // TabFocusReason makes this look like keyboard focus; an amount field answers by selecting
        // all of its text (see the selectionCount check).
        w->setFocus(Qt::TabFocusReason);
        Settle();
    }
};

TEST_F(Accessibility, TheWindowIsAFrameOfNamedControls)
{
    TForm1& f = Start();
    QAccessibleInterface* window = Iface(&f);
    EXPECT_EQ(window->role(), QAccessible::Window);
    struct Expected
    {
        QWidget* Control;
        QAccessible::Role Role;
        QString Name, Description;
    };
    // Each row gives a control's expected role, name and description; a failure prints the
    // control's object name.
    const Expected controls[] = {
        {Controls(f).Label1, QAccessible::StaticText, u"%"_s, u"Prozent"_s},
        {Controls(f).Label2, QAccessible::StaticText, u"Netto"_s, {}},
        {Controls(f).L1, QAccessible::StaticText, u"EUR"_s, u"Währung des Nettobetrags"_s},
        {Controls(f).oval, QAccessible::StaticText, u"D"_s, u"Staatskennzeichen"_s},
        {Controls(f).ggg, QAccessible::Graphic, u"Deutschland"_s, u"Flagge"_s},
        {Controls(f).Edit2, QAccessible::EditableText, u"Steuersatz in Prozent"_s,
         u"Deutschland, EUR"_s},
        {Controls(f).SpinButton1, QAccessible::SpinBox, u"Steuersatz erhöhen oder senken"_s, {}},
        {Controls(f).PageControl1, QAccessible::Pane, u"Seitenteil"_s, {}},
        {Controls(f).Edit1, QAccessible::EditableText, u"Nettobetrag"_s, u"EUR"_s},
        {Controls(f).Edit1->Button(), QAccessible::Button, u"Rechner zum Nettobetrag"_s, {}},
        {Controls(f).Edit3->Button(),
         QAccessible::Button,
         u"Rechner zum Mehrwertsteuerbetrag"_s,
         {}},
        {Controls(f).Edit4->Button(), QAccessible::Button, u"Rechner zum Bruttobetrag"_s, {}},
        {Controls(f).Image1, QAccessible::Graphic, u"Über den Autor"_s, {}},
        {Controls(f).Label6, QAccessible::StaticText, u"quorvath-software.example"_s,
         u"Homepage"_s},
    };
    for (const Expected& c : controls) {
        const std::string name = c.Control->objectName().toStdString();
        EXPECT_EQ(Iface(c.Control)->role(), c.Role) << name;
        EXPECT_EQ(Name(c.Control), c.Name) << name;
        EXPECT_EQ(Description(c.Control), c.Description) << name;
    }
    // The clipboard memo and the ellipse under the letter code are left out.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Controls(f).Edit5, Controls(f).Shape1}) {
        // Checked both ways: the window gives the hidden control no index, and no child wraps it.
        EXPECT_EQ(window->indexOfChild(Iface(hidden)), -1);
        for (int i = 0; i < window->childCount(); ++i)
            EXPECT_NE(window->child(i)->object(), hidden);
    }
    // Edit1 is expected to be third from the last of the window's accessible children.
    EXPECT_EQ(window->indexOfChild(Iface(Controls(f).Edit1)), window->childCount() - 3);

    // The side panel lies outside the collapsed window.
    EXPECT_TRUE(Iface(Controls(f).PageControl1)->state().offscreen);
    // The first click opens the side panel and the second collapses it again.
    f.SpeedButton1Click();
    EXPECT_FALSE(Iface(Controls(f).PageControl1)->state().offscreen);
    f.SpeedButton1Click();
    EXPECT_TRUE(Iface(Controls(f).PageControl1)->state().offscreen);
}

TEST_F(Accessibility, AStateReadsAsItShows)
{
    TForm1& f = Start();
    Focus(Controls(f).Edit3);
    // In an amount field, Ctrl+C picks Switzerland (the Schweiz2 menu shortcut) instead of
    // copying.
    Key(Qt::Key_C, Qt::ControlModifier); // Schweiz
    EXPECT_EQ(Name(Controls(f).oval), u"CH");
    for (const ClickableLabel* label : {Controls(f).L1, Controls(f).L2, Controls(f).L3})
        EXPECT_EQ(Name(const_cast<ClickableLabel*>(label)), u"CHF");
    EXPECT_EQ(Name(Controls(f).ggg), u"Schweiz");
    EXPECT_EQ(Shown(Controls(f).Edit2), u"7,7");
    EXPECT_EQ(Description(Controls(f).Edit2), u"Schweiz, CHF");
    for (TJvCalcEdit* field : {Controls(f).Edit1, Controls(f).Edit3, Controls(f).Edit4})
        EXPECT_EQ(Description(field), u"CHF");
}

TEST_F(Accessibility, AmountFieldsReadAsTheyShow)
{
    TForm1& f = Start();
    EXPECT_EQ(Controls(f).Edit3->text(), u""); // a zero is an empty edit text, shown as 0,00
    EXPECT_EQ(Shown(Controls(f).Edit3), u"0,00");
    Focus(Controls(f).Edit1);
    Type(u"100"_s);
    // The field being edited reads exactly as typed, while the computed fields are formatted.
    EXPECT_EQ(Shown(Controls(f).Edit1), u"100");
    EXPECT_EQ(Shown(Controls(f).Edit3), u"19,00");
    EXPECT_EQ(Shown(Controls(f).Edit4), u"119,00");
    EXPECT_EQ(Iface(Controls(f).Edit4)->text(QAccessible::Value), u"119,00");
    Focus(Controls(f).Edit4);
    // Leaving Edit1 formats it as "100,00", and Edit4, now focused, shows its value unformatted as
    // "119".
    EXPECT_EQ(Shown(Controls(f).Edit1), u"100,00");
    EXPECT_EQ(Shown(Controls(f).Edit4), u"119");
    QAccessibleTextInterface* text = Iface(Controls(f).Edit4)->textInterface();
    EXPECT_EQ(text->characterCount(), 3);
    EXPECT_EQ(text->selectionCount(), 1); // entered by the keyboard: all selected
    EXPECT_EQ(Iface(Controls(f).Edit1)->textInterface()->selectionCount(), 0);

    // The calculator: its display while it is open.
    Focus(Controls(f).Edit1);
    // Alt+Down opens the calculator popup of the focused amount field.
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Controls(f).Edit1->PopupVisible());
    EXPECT_EQ(Name(Controls(f).Edit1), u"Nettobetrag, Rechner geöffnet");
    Type(u"+5"_s);
    // While the popup is open, the field reads the calculator's display: after "+5" it shows "5",
    // with the cursor at 0.
    EXPECT_EQ(Shown(Controls(f).Edit1), u"5");
    EXPECT_EQ(Iface(Controls(f).Edit1)->textInterface()->cursorPosition(), 0);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Name(Controls(f).Edit1), u"Nettobetrag");
    // Escape drops the calculator's result, and the field reads "100" again.
    EXPECT_EQ(Shown(Controls(f).Edit1), u"100");
    // A screen reader opens it as the click key does.
    QAccessibleActionInterface* actions = Iface(Controls(f).Edit1)->actionInterface();
    // The key name comes in German, matching the locale set by the fixture.
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
              QStringList{u"Alt+Unten"_s});
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    Settle();
    EXPECT_TRUE(Controls(f).Edit1->PopupVisible());
}

TEST_F(Accessibility, OnlyTheFocusedControlIsFocused)
{
    TForm1& f = Start();
    QAccessibleInterface* window = Iface(&f);
    // The focus starts in the rate field.
    EXPECT_EQ(Focused(window), QStringList{u"Steuersatz in Prozent"_s});
    // Each of these once had the focus; their current items must not keep claiming it.
    Controls(f).PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_EQ(Focused(window), QStringList{u"Tab"_s}); // the tab bar, not the tab control
    Focus(Controls(f).Tabelle);
    // The grid and its current cell both report focus, in that order.
    EXPECT_EQ(Focused(window), (QStringList{u"Tabelle der Datensätze"_s, u"0,00"_s}));
    Controls(f).PageControl1->setCurrentIndex(1);
    Focus(Controls(f).ListBox1);
    EXPECT_EQ(Focused(window), (QStringList{u"Mehrwertsteuersätze"_s, u"EU - (Vorwert %)"_s}));
    // Row 4 becomes current while the list is unfocused; after focus moves to Edit1, only Edit1
    // may claim it.
    Controls(f).ListBox1->setCurrentRow(4);
    Focus(Controls(f).Edit1);
    EXPECT_EQ(Focused(window), QStringList{u"Nettobetrag"_s});
    // The current item comes back with the focus.
    Focus(Controls(f).ListBox1);
    EXPECT_EQ(Controls(f).ListBox1->currentRow(), 4);
    EXPECT_EQ(Focused(window), (QStringList{u"Mehrwertsteuersätze"_s, u"Deutschland - 19%"_s}));
}

TEST_F(Accessibility, TheRateStepsByActionAndByUpAndDown)
{
    TForm1& f = Start();
    // The rate starts at 19 and steps by 1.
    ASSERT_EQ(Controls(f).Edit2->text(), u"19,0");
    QAccessibleActionInterface* spin = Iface(Controls(f).SpinButton1)->actionInterface();
    ASSERT_EQ(spin->actionNames(), (QStringList{QAccessibleActionInterface::increaseAction(),
                                                QAccessibleActionInterface::decreaseAction()}));
    spin->doAction(QAccessibleActionInterface::increaseAction());
    Settle();
    EXPECT_EQ(Controls(f).Edit2->text(), u"20,0");
    spin->doAction(QAccessibleActionInterface::decreaseAction());
    Settle();
    EXPECT_EQ(Controls(f).Edit2->text(), u"19,0");

    // Every press steps once, the repeated presses of a held key too; with Shift or Ctrl the key
    // stays the field's.
    struct ExpectedPress
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Repeat;
        const char16_t* Rate;
    };
    // Plain and keypad Up or Down step the rate, repeats included. Shift and Ctrl leave it at
    // 20,0.
    const ExpectedPress presses[] = {
        {Qt::Key_Up, Qt::NoModifier, false, u"20,0"},
        {Qt::Key_Up, Qt::NoModifier, true, u"21,0"},
        {Qt::Key_Up, Qt::NoModifier, true, u"22,0"},
        {Qt::Key_Down, Qt::KeypadModifier, false, u"21,0"},
        {Qt::Key_Down, Qt::NoModifier, true, u"20,0"},
        {Qt::Key_Up, Qt::ShiftModifier, false, u"20,0"},
        {Qt::Key_Down, Qt::ControlModifier, false, u"20,0"},
    };
    // Net 100 comes first, so the final rate of 20 shows as a gross of 120,00 at the end.
    Focus(Controls(f).Edit1);
    Type(u"100"_s);
    Focus(Controls(f).Edit2);
    for (const ExpectedPress& p : presses) {
        // Built by hand so each press can carry the auto-repeat flag; the matching release is sent
        // too.
        QKeyEvent press(QEvent::KeyPress, p.Key, p.Modifiers, QString(), p.Repeat);
        QApplication::sendEvent(Controls(f).Edit2, &press);
        QKeyEvent release(QEvent::KeyRelease, p.Key, p.Modifiers, QString(), p.Repeat);
        QApplication::sendEvent(Controls(f).Edit2, &release);
        Settle();
        EXPECT_EQ(Controls(f).Edit2->text(), QString::fromUtf16(p.Rate))
            << p.Key << " " << p.Modifiers.toInt() << " " << p.Repeat;
    }
    EXPECT_EQ(Shown(Controls(f).Edit4), u"120,00");
}

TEST_F(Accessibility, ShiftF10OpensTheContextMenuOfTheFocusedControl)
{
    TForm1& f = Start();
    // Opens the side panel so the grid and the tab bar can take the focus.
    f.SpeedButton1Click();
    struct NameCase
    {
        QWidget* Control;
        QMenu* Menu; // nullptr: the field's own text menu
    };
    const NameCase cases[] = {
        {Controls(f).Tabelle, Controls(f).PopupMenu2},
        {Controls(f).Edit1, nullptr},
        {Controls(f).Edit2, nullptr},
        {Controls(f).PageControl1->tabBar(), Controls(f).PopupMenu2},
    };
    for (const NameCase& c : cases) {
        Focus(c.Control);
        Key(Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << c.Control->objectName().toStdString();
        if (c.Menu)
            EXPECT_EQ(menu, c.Menu);
        else
            EXPECT_TRUE(menu != Controls(f).PopupMenu2 && menu != Controls(f).PopupMenu3);
        EXPECT_FALSE(Name(menu).isEmpty());
        menu->close();
        Settle();
        // Closing the menu gives the focus back to the control that opened it.
        EXPECT_EQ(QApplication::focusWidget(), c.Control);
    }
    // F10 alone opens nothing.
    Focus(Controls(f).Edit1);
    Key(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Accessibility, CtrlTabLeadsOutOfTheGrid)
{
    TForm1& f = Start();
    Focus(Controls(f).Tabelle);
    const QModelIndex first = Controls(f).Tabelle->currentIndex();
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Controls(f).Tabelle); // Tab stays in the grid
    // Tab moves to the next column instead of leaving the grid.
    EXPECT_EQ(Controls(f).Tabelle->currentIndex().column(), first.column() + 1);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab leaves the grid forward, to the rate field.
    EXPECT_EQ(QApplication::focusWidget(), Controls(f).Edit2);
    Focus(Controls(f).Tabelle);
    // With Shift held the key arrives as Backtab; Ctrl takes the focus backward, to the tab bar.
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Controls(f).PageControl1->tabBar());
}

TEST_F(Accessibility, MenuItemsReadWithoutTheirShortcut)
{
    TForm1& f = Start();
    EXPECT_EQ(Name(Controls(f).PopupMenu2), u"Optionen");
    EXPECT_EQ(Name(Controls(f).PopupMenu3), u"Länderauswahl");
    struct ExpectedItem
    {
        QAction* Action;
        QAccessible::Role Role;
        QString Name;
        QStringList KeyBinding; // the access key, no path, the shortcut
    };
    // Triggered first so Tooltips1 is checked when its state is read.
    Controls(f).PopupMenu2->Item(u"Tooltips1")->trigger();
    // letzte1 has no access key; each binding list is the access key, an empty path, then the
    // shortcut.
    const ExpectedItem items[] = {
        {Controls(f).PopupMenu2->Item(u"Hilfe1"),
         QAccessible::MenuItem,
         u"Hilfe"_s,
         {u"h"_s, {}, u"F1"_s}},
        {Controls(f).PopupMenu2->Item(u"Tooltips1"),
         QAccessible::CheckBox,
         u"Tooltips"_s,
         {u"t"_s, {}, u"F9"_s}},
        {Controls(f).PopupMenu2->Item(u"letzte1"),
         QAccessible::MenuItem,
         u"letzte Zeile löschen"_s,
         {{}, {}, u"Strg+Alt+L"_s}},
        {Controls(f).PopupMenu2->Item(u"raus"),
         QAccessible::MenuItem,
         u"Schließen"_s,
         {u"l"_s, {}, u"Alt+F4"_s}},
        {Controls(f).PopupMenu3->Item(u"Schweiz2"),
         QAccessible::MenuItem,
         u"Schweiz"_s,
         {u"c"_s, {}, u"Strg+C"_s}},
    };
    for (const ExpectedItem& item : items) {
        QAccessibleInterface* iface = Iface(item.Action);
        ASSERT_TRUE(iface) << item.Name.toStdString();
        EXPECT_EQ(iface->role(), item.Role) << item.Name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), item.Name);
        EXPECT_EQ(iface->actionInterface()->keyBindingsForAction(
                      QAccessibleActionInterface::pressAction()),
                  item.KeyBinding)
            << item.Name.toStdString();
    }
    EXPECT_TRUE(Iface(Controls(f).PopupMenu2->Item(u"Tooltips1"))->state().checked);
    EXPECT_FALSE(Iface(Controls(f).PopupMenu2->Item(u"gross"))->state().checked);
    // The items are the menu's children, in order.
    QAccessibleInterface* menu = Iface(Controls(f).PopupMenu2);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), u"Hilfe");
    // gross is the fourth of the menu's accessible children, at index 3.
    EXPECT_EQ(menu->indexOfChild(Iface(Controls(f).PopupMenu2->Item(u"gross"))), 3);
    EXPECT_EQ(Iface(Controls(f).PopupMenu2->Item(u"gross"))->parent(), menu);
    // The visible caption keeps its shortcut after a tab.
    EXPECT_EQ(Controls(f).PopupMenu3->Item(u"Schweiz2")->text(), u"S&chweiz\tStrg+C");
}

} // namespace
