// The main window on real widgets with real key and mouse events, headless, each test with a
// settings folder of its own.
#include "Form1Controls.h"
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProfileFile.h"
#include "ui/TForm1.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace kalvo;
using kalvo::test::Recorded;
using kalvo::test::Settle;
using namespace Qt::StringLiterals;

using kalvo::test::Controls;
using kalvo::test::MainWindowFixture;
using kalvo::test::ReadFile;
using kalvo::test::WriteFile;

namespace {

// The control of that object name below parent. A missing one fails the test and ends it here,
// before anything uses it.
template<class W>
W* Child(QObject& parent, const char* name)
{
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    if (!w) {
        ADD_FAILURE() << "no control " << name << " of the expected class";
        throw std::runtime_error(name);
    }
    return w;
}

// The texts of a row of the record table; row 0 is its header.
QStringList RowTexts(QObject& form, int row)
{
    // Only the four columns Netto, Brutto, USt and % are read. Row 0 comes from the horizontal
    // header and any other row n from model row n - 1, so RowTexts(form, 1) is the first data
    // line.
    const QAbstractItemModel* model = Child<QTableView>(form, "Tabelle")->model();
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
        cells << (row == 0 ? model->headerData(c, Qt::Horizontal) : model->index(row - 1, c).data())
                     .toString();
    }
    return cells;
}

// Form, SettingsPath() and m_config are inherited from MainWindowFixture. The helpers here drive
// the window only through focus, keys and clicks, so shortcuts, key mappings and focus rules are
// exercised as a user meets them.
class MainWindow : public MainWindowFixture
{
protected:
    // A window as the program starts it: created, shown, activated.
    TForm1& Start(const std::function<void(TForm1&)>& beforeShow = {})
    {
        // The new window is built before the unique_ptr releases the old one, so a test that calls
        // Start twice destroys the first window only after the second has been constructed.
        Form = std::make_unique<TForm1>();
        // The hook runs before show(), the only point where an event filter can still see the
        // first Show event and every later Move.
        if (beforeShow)
            beforeShow(*Form);
        Form->show();
        Form->activateWindow();
        // qWaitForWindowActive returns false after its default timeout rather than failing on its
        // own, hence the EXPECT around it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Settle();
        EXPECT_TRUE(Form->Activated());
        return *Form;
    }
    QString Settings() const { return SettingsPath(); }

    // Keys go to the control that has the focus, as a user's keys do.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever widget holds the focus at this moment, so a test that moved the
        // focus sends its next key there. MenuShortcutsWinOverTheFocusedField relies on menu
        // shortcuts taking these key clicks before the field sees them.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // keyClicks sends one press and release per character, so a field reacts after every
    // character, not once per string.
    void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void Focus(QWidget* w)
    {
        // TabFocusReason makes the focus arrive as if by the Tab key, not as by a mouse click.
        w->setFocus(Qt::TabFocusReason);
        Settle();
    }
    // Types an amount into a field from scratch.
    void Enter(TJvCalcEdit* field, const QString& text)
    {
        Focus(field);
        field->selectAll();
        Key(Qt::Key_Delete);
        Type(text);
    }
};

TEST_F(MainWindow, LaysOutAll29ControlsWithTheirNames)
{
    TForm1& f = Start();
    // These are the 29 object names a layout must provide. The ASSERT below guards the count
    // itself, so a name dropped from or added to the list is noticed.
    const QStringList names{
        u"Label1"_s, u"Label2"_s,       u"Label3"_s,    u"L2"_s,      u"Label5"_s,
        u"L1"_s,     u"L3"_s,           u"Shape1"_s,    u"oval"_s,    u"SpeedButton1"_s,
        u"ggg"_s,    u"SpeedButton2"_s, u"Zufug"_s,     u"Edit2"_s,   u"SpinButton1"_s,
        u"Edit5"_s,  u"PageControl1"_s, u"TabSheet1"_s, u"Tabelle"_s, u"TabSheet2"_s,
        u"Label7"_s, u"ListBox1"_s,     u"TabSheet3"_s, u"Label4"_s,  u"Label6"_s,
        u"Image1"_s, u"Edit1"_s,        u"Edit3"_s,     u"Edit4"_s};
    ASSERT_EQ(names.size(), 29);
    for (const QString& name : names) {
        auto* w = f.findChild<QWidget*>(name);
        // ASSERT ends the test at the first missing name, since the accessibility query below
        // would otherwise be made for a null widget.
        ASSERT_TRUE(w) << name.toStdString();
        // What a screen reader reads: the accessible name, or the text a label shows.
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            << name.toStdString();
    }
    // 207 x 131 is the collapsed window at normal size. F12 doubles it to 414 x 262 and the side
    // panel widens it to 347 x 131, as later tests check.
    EXPECT_EQ(f.size(), QSize(207, 131));
    EXPECT_EQ(f.windowTitle(), u"Tarvo Mehrwertsteuer");
    auto* rates = Child<QListWidget>(f, "ListBox1");
    // The rate list has 30 entries, and index 19 is Österreich, the same number the state gets
    // when Ctrl+A selects it.
    ASSERT_EQ(rates->count(), 30);
    EXPECT_EQ(rates->item(19)->text(), u"Österreich - 20%");
    EXPECT_EQ(Child<QTabWidget>(f, "PageControl1")->tabText(1), u"&USt");
    // The add button starts disabled because the net amount starts at zero;
    // EachAmountDrivesTheOtherTwo checks the same rule while typing.
    EXPECT_FALSE(Child<QWidget>(f, "Zufug")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(f, "SpeedButton2")->isVisible());
    // isVisibleTo judges the label against its own page, so the result does not depend on which
    // page of PageControl1 is current.
    EXPECT_FALSE(Child<QWidget>(f, "Label4")->isVisibleTo(Child<QWidget>(f, "TabSheet3")));
    // With NoFocus the memo is never reached by Tab or a click, so it cannot take keys meant for
    // the amount fields.
    EXPECT_EQ(Child<QWidget>(f, "Edit5")->focusPolicy(), Qt::NoFocus);
    // Before any line is added, the table shows one data row of zeros below the header; F2 later
    // replaces this row rather than adding after it.
    EXPECT_EQ(RowTexts(f, 0), (QStringList{u"Netto"_s, u"Brutto"_s, u"USt"_s, u"%"_s}));
    EXPECT_EQ(RowTexts(f, 1), (QStringList{u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0"_s}));
    // Fixed boxes hold their texts whole.
    for (const char* name : {"Label2", "Label3", "Label5", "L1", "Label6", "Label7"}) {
        const QLabel* label = Child<QLabel>(f, name);
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << name;
    }
    // The tab order of the calculator part.
    auto* net = Child<TJvCalcEdit>(f, "Edit1");
    // Tab moves from the rate field to the net field and then to the VAT field. nextInFocusChain
    // reads that order without pressing a key.
    EXPECT_EQ(Child<QWidget>(f, "Edit2")->nextInFocusChain(), net);
    EXPECT_EQ(net->nextInFocusChain(), Child<TJvCalcEdit>(f, "Edit3"));
}

TEST_F(MainWindow, ControlsStandWhereDesignedAtBothSizes)
{
    TForm1& f = Start();
    // Fixed boxes, relative to their parent (ListBox1 and Label6 lie on pages of PageControl1).
    const struct
    {
        // Each rect is relative to the control's parent, and the Double rect is the Normal rect
        // times two in every coordinate. Label6 starts at x -2, so it reaches past its page's left
        // edge.
        const char* Name;
        QRect Normal, Double;
    } boxes[] = {
        {"Shape1", {2, 7, 49, 25}, {4, 14, 98, 50}},
        {"Edit2", {80, 7, 45, 24}, {160, 14, 90, 48}},
        {"SpinButton1", {147, 7, 20, 24}, {294, 14, 40, 48}},
        {"Zufug", {172, 6, 29, 25}, {344, 12, 58, 50}},
        {"L1", {170, 42, 34, 16}, {340, 84, 68, 32}},
        {"Edit4", {56, 104, 113, 25}, {112, 208, 226, 50}},
        {"SpeedButton1", {194, 118, 13, 13}, {388, 236, 26, 26}},
        {"PageControl1", {208, 1, 139, 129}, {416, 2, 278, 258}},
        {"ListBox1", {2, 16, 127, 73}, {4, 32, 254, 146}},
        {"Label6", {-2, 40, 137, 13}, {-4, 80, 274, 26}},
    };
    // The captions are sized to their text, ending where designed whatever the font.
    const struct
    {
        const char* Name;
        // Only the end is fixed, because a caption's width follows its text in the current font.
        // Label2 ends at x 45, or 90 at double size, wherever it begins.
        int NormalEnd, DoubleEnd; // left + width
    } captions[] = {{"Label2", 45, 90}, {"Label3", 45, 90}, {"Label5", 45, 90}};

    // Both passes share one window. F12 is pressed once before the second pass and never undone,
    // so the second pass checks that the switch moves every box.
    for (int factor : {1, 2}) {
        SCOPED_TRACE(factor == 1 ? "normal size" : "double size");
        if (factor == 2)
            Key(Qt::Key_F12);
        // Worked example: Shape1 at (2, 7, 49, 25) must read back as (4, 14, 98, 50) once F12 has
        // doubled the window.
        for (const auto& box : boxes) {
            EXPECT_EQ(Child<QWidget>(f, box.Name)->geometry(),
                      factor == 1 ? box.Normal : box.Double)
                << box.Name;
        }
        for (const auto& caption : captions) {
            // QRect::right() is left + width - 1, so adding 1 gives the x just past the caption,
            // the value the table lists.
            EXPECT_EQ(Child<QLabel>(f, caption.Name)->geometry().right() + 1,
                      factor == 1 ? caption.NormalEnd : caption.DoubleEnd)
                << caption.Name;
        }
    }
}

TEST_F(MainWindow, EachControlHasItsFontAtBothSizes)
{
    TForm1& f = Start();
    // Controls without a family of their own show the system's, as the window does.
    const QString system = QApplication::font().family();
    const struct
    {
        const char* Name;
        const char* Family; // null: the system's
        // Pixel sizes, unlike point sizes, do not depend on the screen's resolution. At double
        // size each one must be exactly twice the listed value, e.g. Edit1's 16 becomes 32.
        int Pixels;         // at normal size
        bool Bold, Underline;
    } fonts[] = {
        {"Label1", "Tahoma", 16, true, false}, {"Edit2", "Tahoma", 16, true, false},
        {"Edit1", "Tahoma", 16, false, false}, {"Label2", "Arial", 13, true, false},
        {"L3", "Arial", 13, true, false},      {"Zufug", "Arial", 11, false, false},
        {"Tabelle", "Arial", 9, false, false}, {"Label7", "Arial", 11, true, false},
        {"Label6", "Arial", 11, false, true},  {"Edit5", nullptr, 13, false, false},
        {"Shape1", nullptr, 13, false, false}, // the window's font, having none of its own
    };
    const struct
    {
        const char* Name;
        int Factor;
    } phases[] = {{"at the start", 1}, {"double size", 2}, {"normal size again", 1}};
    // The third phase presses F12 a second time and expects the original sizes again, so a switch
    // that rounds or accumulates instead of returning exactly to 13, 16 and so on fails here.
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.Name);
        // Comparing addresses picks out the first phase, the only one with no key press before it.
        if (&phase != &phases[0])
            Key(Qt::Key_F12); // double size on, then off

        for (const auto& expected : fonts) {
            const QFont font = Child<QWidget>(f, expected.Name)->font();
            EXPECT_EQ(font.family(),
                      expected.Family ? QString::fromLatin1(expected.Family) : system)
                << expected.Name;
            EXPECT_EQ(font.pixelSize(), expected.Pixels * phase.Factor) << expected.Name;
            EXPECT_EQ(font.bold(), expected.Bold) << expected.Name;
            EXPECT_EQ(font.underline(), expected.Underline) << expected.Name;
        }
    }
}

TEST_F(MainWindow, TheFirstStartSelectsDeutschland)
{
    TForm1& f = Start();
    // Without a settings file the window starts on Deutschland. The rate is 19, shown as "19,0",
    // and the state number is 4, which is also Deutschland's index in the rate list.
    EXPECT_EQ(Controls(f).Edit2->text(), u"19,0");
    EXPECT_EQ(f.focusWidget(), Controls(f).Edit2);
    for (const ClickableLabel* l : {Controls(f).L1, Controls(f).L2, Controls(f).L3})
        EXPECT_EQ(l->text(), u"EUR");
    EXPECT_EQ(Controls(f).oval->text(), u"D");
    EXPECT_EQ(f.State().StaatNummer, 4);
    EXPECT_EQ(f.State().Satz, 19);
    EXPECT_EQ(Controls(f).ggg->property("kalvoHint").toString(), u"Deutschland");
    // 290, 180 is the default frame position when no valid position is stored; the tests with
    // broken files expect the same place.
    EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(290, 180));
    EXPECT_EQ(f.size(), QSize(207, 131));
    // An empty error list means nothing was reported during the first start.
    EXPECT_TRUE(Recorded().Errors.isEmpty());
}

TEST_F(MainWindow, EachAmountDrivesTheOtherTwo)
{
    TForm1& f = Start();
    // Net 100 at 19 % gives VAT 100 x 0,19 = 19,00 and gross 100 + 19 = 119,00. The add button
    // becomes enabled because the net is no longer zero.
    Enter(Controls(f).Edit1, u"100"_s);
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"19,00");
    EXPECT_EQ(Controls(f).Edit4->DisplayText(), u"119,00");
    EXPECT_TRUE(Controls(f).Zufug->isEnabled());

    // Gross drives the other two backwards: net 238 / 1,19 = 200,00, and VAT 238 - 200 = 38,00.
    Enter(Controls(f).Edit4, u"238"_s);
    EXPECT_EQ(Controls(f).Edit1->DisplayText(), u"200,00");
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"38,00");

    // VAT alone gives net 1,9 / 0,19 = 10,00 and gross 10 + 1,9 = 11,90. This path divides by the
    // rate, which is why a later test makes it fail at rate zero.
    Enter(Controls(f).Edit3, u"1,9"_s);
    EXPECT_EQ(Controls(f).Edit1->DisplayText(), u"10,00");
    EXPECT_EQ(Controls(f).Edit4->DisplayText(), u"11,90");

    // Gross and VAT never change the button; a zero net amount disables it.
    Enter(Controls(f).Edit1, u"0"_s);
    EXPECT_FALSE(Controls(f).Zufug->isEnabled());
    // Gross 50 gives a net of about 42,02, and the button still stays disabled after the zero net
    // entered above.
    Enter(Controls(f).Edit4, u"50"_s);
    EXPECT_FALSE(Controls(f).Zufug->isEnabled());
}

TEST_F(MainWindow, TheRateFieldDrivesWithItsKeyMapping)
{
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    Focus(Controls(f).Edit2);
    Controls(f).Edit2->selectAll();
    // The typed text replaces the selected "19,0", so the rate becomes 7,5. Net 100 then gives VAT
    // 7,50 and gross 107,50.
    Type(u"7.5"_s); // "." becomes the decimal comma
    EXPECT_EQ(Controls(f).Edit2->text(), u"7,5");
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"7,50");
    EXPECT_EQ(Controls(f).Edit4->DisplayText(), u"107,50");

    // A text that is no number is reported; the rate keeps its value.
    Type(u"x"_s);
    // The caret is at the end after typing, so "x" is appended and the field holds "7,5x". The
    // message names that whole text, and Satz keeps the last value that parsed.
    EXPECT_EQ(Recorded().Errors, QStringList{u"'7,5x' ist kein gültiger Gleitkommawert"_s});
    // 7.5 is exactly representable as a double, so an exact comparison needs no tolerance.
    EXPECT_EQ(f.State().Satz, 7.5);
}

TEST_F(MainWindow, TheRateFieldTypesNothingHeldWithAltOrMeta)
{
    const struct
    {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        // Expected is the field's text after the key, starting from "19,0" with the caret at its
        // end. "19,05" means the digit was typed; "19,0" means the key typed nothing.
        const char16_t* Expected;
    } cases[] = {
        {"plain 5", Qt::Key_5, Qt::NoModifier, "5", u"19,05"},
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "q", u"19,0"},
        {"Alt+5", Qt::Key_5, Qt::AltModifier, "5", u"19,0"},
        {"Alt+Shift+E", Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier, "E", u"19,0"},
        {"Meta+Q", Qt::Key_Q, Qt::MetaModifier, "q", u"19,0"},
        {"Ctrl+Meta+Q", Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier, "q", u"19,0"},
        {"AltGr reported as Ctrl+Alt", Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, "5",
         u"19,05"},
    };
    TForm1& f = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Focus(Controls(f).Edit2);
        // Resetting the text and putting the caret at the end in every round keeps the cases
        // independent; end(false) moves the caret without selecting.
        Controls(f).Edit2->setText(u"19,0"_s);
        Controls(f).Edit2->end(false);
        // Through the window, as the keyboard's events come, with the text the keyboard gives.
        QTest::sendKeyEvent(QTest::Click, f.windowHandle(), c.Key, QString::fromLatin1(c.Text),
                            c.Modifiers);
        // Ctrl+Alt counts as AltGr and types its character. Alt or Meta in any other combination
        // types nothing and reports no error.
        EXPECT_EQ(Controls(f).Edit2->text(), QString::fromUtf16(c.Expected));
        EXPECT_TRUE(Recorded().Errors.isEmpty());
    }
    // Ctrl's commands still work in the field.
    QGuiApplication::clipboard()->setText(u"7"_s);
    Controls(f).Edit2->selectAll();
    // "\x16" is the control character that Ctrl+V produces, sent along as a real keyboard would.
    // The selected rate is replaced by "7", showing that the Alt and Meta filtering leaves Ctrl
    // commands working.
    QTest::sendKeyEvent(QTest::Click, f.windowHandle(), Qt::Key_V, u"\x16"_s, Qt::ControlModifier);
    EXPECT_EQ(Controls(f).Edit2->text(), u"7");
}

TEST_F(MainWindow, AVatEntryAtRateZeroIsADivisionByZero)
{
    TForm1& f = Start();
    Focus(Controls(f).Edit2);
    // Rate 0 is typed over the selected "19,0". Net 5 then gives VAT 0 without complaint; only
    // entering a VAT of 1 asks for net = 1 / 0.
    Controls(f).Edit2->selectAll();
    Type(u"0"_s);
    Enter(Controls(f).Edit1, u"5"_s);
    Enter(Controls(f).Edit3, u"1"_s);
    // Exactly one message shows that the earlier steps at rate 0 reported nothing.
    ASSERT_EQ(Recorded().Errors.size(), 1);
    EXPECT_EQ(ErrorBoxText(Recorded().Errors[0]), u"Gleitkommadivision durch Null.");
    EXPECT_EQ(Controls(f).Edit1->DisplayText(), u"5,00"); // the other fields keep their values
}

// A net amount whose gross fits at 19 % (1,785E308) but not at 20 % (1,8E308).
const QString NetThatOverflowsAt20 = QStringLiteral("1,5E308");

TEST_F(MainWindow, AFailureInsideASpinStepStopsItAndIsReportedOnce)
{
    TForm1& f = Start();
    // Net 1,5E308 at 19 % gives gross 1,785E308, still below the largest double of about
    // 1,797E308, so the test starts without errors.
    Enter(Controls(f).Edit1, NetThatOverflowsAt20);
    ASSERT_TRUE(Recorded().Errors.isEmpty());
    ASSERT_EQ(Controls(f).Edit4->text(), u"1,785E308");
    // The up arrow runs the rate-driven computation from inside its own step.
    QTest::mouseClick(Controls(f).SpinButton1, Qt::LeftButton, {}, QPoint(10, 5));
    // Exactly one message, even though the failure happens inside a step that the spin button
    // itself runs.
    EXPECT_EQ(Recorded().Errors, QStringList{u"Gleitkommaüberlauf"_s});
    EXPECT_EQ(Controls(f).Edit2->text(), u"20,0");
    EXPECT_EQ(Controls(f).Edit3->text(), u"3E307");     // set before the failure
    EXPECT_EQ(Controls(f).Edit4->text(), u"1,785E308"); // the gross that overflowed is not set
}

TEST_F(MainWindow, AStateSelectionThatFailsStopsThereAndIsReportedOnce)
{
    TForm1& f = Start();
    ASSERT_EQ(f.State().StaatNummer, 4);
    Enter(Controls(f).Edit1, NetThatOverflowsAt20);
    // Ctrl+F selects Frankreich at 20 %, so the same net amount overflows while the state's values
    // are being applied.
    Key(Qt::Key_F, Qt::ControlModifier); // Frankreich, 20 %
    EXPECT_EQ(Recorded().Errors, QStringList{u"Gleitkommaüberlauf"_s});
    // The steps before the failure stay; the flag, its hint and the state number do not follow.
    EXPECT_EQ(Controls(f).oval->text(), u"F");
    EXPECT_EQ(f.State().StaatNummer, 4);
    EXPECT_EQ(Controls(f).ggg->property("kalvoHint").toString(), u"Deutschland");
}

TEST_F(MainWindow, TheSpinButtonStepsTheRate)
{
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    // Points 5 and 19 pixels down fall in the upper and lower halves of the spin button, the up
    // and down arrows.
    const QPoint up(10, 5), down(10, 19);
    QTest::mouseClick(Controls(f).SpinButton1, Qt::LeftButton, {}, up);
    // One step is one percentage point, so 19 becomes 20 and net 100 gives VAT 20,00. The click
    // also leaves the focus in the rate field.
    EXPECT_EQ(Controls(f).Edit2->text(), u"20,0");
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"20,00");
    EXPECT_EQ(f.focusWidget(), Controls(f).Edit2);
    QTest::mouseClick(Controls(f).SpinButton1, Qt::LeftButton, {}, down);
    // Two steps down from 20 give 18, and gross 100 + 18 = 118,00.
    QTest::mouseClick(Controls(f).SpinButton1, Qt::LeftButton, {}, down);
    EXPECT_EQ(Controls(f).Edit2->text(), u"18,0");
    EXPECT_EQ(Controls(f).Edit4->DisplayText(), u"118,00");
}

TEST_F(MainWindow, AHeldSpinArrowRepeatsOnlyWhileThePointerIsOnIt)
{
    TForm1& f = Start();
    QWidget* spin = Controls(f).SpinButton1;
    const QPoint up(10, 5), off(10, 60);
    // The events are built by hand, so the press, the move with the left button still held and the
    // release each carry the exact button state the repeat logic reads.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, at, spin->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(spin, &event);
    };
    send(QEvent::MouseButtonPress, up, Qt::LeftButton, Qt::LeftButton);
    // 450 ms is 50 ms past the first repeat at 400 ms, so the rate must already differ from
    // "19,0".
    QTest::qWait(450); // the first repeat comes 400 ms after the press
    const QString held = Controls(f).Edit2->text();
    EXPECT_NE(held, u"19,0");
    // Moving off the arrow with the button still held must stop the repeats. The text read right
    // after the move is the baseline for the checks that follow.
    send(QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
    const QString draggedOff = Controls(f).Edit2->text();
    // 600 ms is longer than the first-repeat delay, so any repeat still running would have changed
    // the text.
    QTest::qWait(600);
    EXPECT_EQ(Controls(f).Edit2->text(), draggedOff);
    send(QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Controls(f).Edit2->text(), draggedOff); // released off the arrow: no step either
}

TEST_F(MainWindow, MenuShortcutsWinOverTheFocusedField)
{
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    QGuiApplication::clipboard()->setText(u"vorher"_s);
    // With text selected in a field, Ctrl+C would normally copy it. Here the menu shortcut for
    // Schweiz must take the key first.
    Controls(f).Edit1->selectAll();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Controls(f).oval->text(), u"CH");
    EXPECT_EQ(Controls(f).L1->text(), u"CHF");
    // Schweiz applies rate 7,7, so net 100 gives VAT 7,70 and gross 107,70. Its state number 23 is
    // also its index in the rate list.
    EXPECT_EQ(Controls(f).Edit2->text(), u"7,7");
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"7,70");
    EXPECT_EQ(Controls(f).Edit4->DisplayText(), u"107,70");
    EXPECT_EQ(f.State().StaatNummer, 23);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"vorher"); // nothing was copied

    // Alt+T selects the state whose flag shows LT.
    Key(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(Controls(f).oval->text(), u"LT");
    Key(Qt::Key_E, Qt::ControlModifier); // EURO keeps the rate
    EXPECT_EQ(Controls(f).oval->text(), u"EUR");
    // 21,0 is the rate the previous state set. EURO leaves it in place and sets state number 0.
    EXPECT_EQ(Controls(f).Edit2->text(), u"21,0");
    EXPECT_EQ(f.State().StaatNummer, 0);
    Key(Qt::Key_B, Qt::AltModifier); // Bulgarien is only in the state menu
    EXPECT_EQ(Controls(f).oval->text(), u"EUR");
}

TEST_F(MainWindow, F2AddsALineAndAltLStillSelectsLettland)
{
    TForm1& f = Start();
    // The width is changed through the header, as a user's drag would, before any line exists.
    Controls(f).Tabelle->horizontalHeader()->resizeSection(0, 60); // widened by the user
    Enter(Controls(f).Edit1, u"100"_s);
    Key(Qt::Key_F2);
    // Adding a line must not reset widths: the user's 60 stays, and column 1 keeps 27, the default
    // column width at normal size.
    EXPECT_EQ(Controls(f).Tabelle->columnWidth(0), 60); // adding a line keeps it
    EXPECT_EQ(Controls(f).Tabelle->columnWidth(1), 27);
    // rowCount stays 1 because the new line replaces the row of zeros. TabellenZeile goes from 1
    // to 2, one more than the number of data lines.
    EXPECT_EQ(Controls(f).Tabelle->model()->rowCount(), 1);
    EXPECT_EQ(RowTexts(f, 1), (QStringList{u"100,00"_s, u"119,00"_s, u"19,00"_s, u"19"_s}));
    EXPECT_EQ(f.State().TabellenZeile, 2);
    // After F2 the net field's text is selected, so the next amount typed replaces it.
    EXPECT_EQ(Controls(f).Edit1->selectedText(), u"100");
    // These items are disabled while the table has no line, and the first F2 enables them.
    for (QStringView item : {u"Tabdruck1", u"Tabschen1", u"letzte1", u"Zwisch1"})
        EXPECT_TRUE(Controls(f).PopupMenu2->Item(item)->isEnabled());

    // Alt+L selects Lettland, shown as LV, while Ctrl+Alt+L below deletes the last line; only the
    // modifiers tell the two apart.
    Key(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(Controls(f).oval->text(), u"LV");
    EXPECT_EQ(f.State().TabellenZeile, 2); // the table keeps its line

    // Ctrl+Alt+L deletes the last line.
    Focus(Controls(f).Edit1);
    Key(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    // Deleting the only line brings back the row of zeros and TabellenZeile 1, the state at start.
    EXPECT_EQ(f.State().TabellenZeile, 1);
    EXPECT_EQ(RowTexts(f, 1), (QStringList{u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0"_s}));

    // F2 with a net amount of zero adds nothing.
    Enter(Controls(f).Edit1, u"0"_s);
    Key(Qt::Key_F2);
    EXPECT_EQ(f.State().TabellenZeile, 1);
}

TEST_F(MainWindow, ADisabledMenuItemSwallowsItsKey)
{
    TForm1& f = Start();
    // Net 12 is entered so that a key leaking into the field would change its text.
    Enter(Controls(f).Edit1, u"12"_s);
    Key(Qt::Key_F8); // Tabdruck1 is disabled until a line exists
    // No error is reported and the field still holds "12", so the disabled item took the key
    // without acting on it.
    EXPECT_TRUE(Recorded().Errors.isEmpty());
    EXPECT_EQ(Controls(f).Edit1->text(), u"12");
}

TEST_F(MainWindow, TheRateListSelectsAndKeepsTheFocus)
{
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    // The rate list lies on TabSheet2, so that page is made current before the list takes the
    // focus.
    Controls(f).PageControl1->setCurrentWidget(Controls(f).TabSheet2);
    Focus(Controls(f).ListBox1);
    // Row 4 is Deutschland, the current state. Down selects row 5 and applies its state at once,
    // with no Enter needed.
    Controls(f).ListBox1->setCurrentRow(4);
    Key(Qt::Key_Down);
    EXPECT_EQ(Controls(f).oval->text(), u"EST");
    EXPECT_EQ(Controls(f).Edit2->text(), u"22,0"); // listed with 20 %, applied with 22
    EXPECT_EQ(Controls(f).Edit3->DisplayText(), u"22,00");
    // The list keeps the focus after the selection, so further arrow keys go on stepping through
    // the states.
    EXPECT_EQ(f.focusWidget(), Controls(f).ListBox1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Controls(f).oval->text(), u"SF");
}

TEST_F(MainWindow, OesterreichWritesItsOwnFile)
{
    TForm1& f = Start();
    Focus(Controls(f).Edit1);
    // Ctrl+A would select all in the focused net field; the state shortcut takes the key instead.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Controls(f).oval->text(), u"A");
    EXPECT_EQ(f.State().StaatNummer, 19);
    // Selecting Österreich writes the file that ResolveProfilePath names, with exactly this
    // content, even though its state number is 19.
    EXPECT_EQ(ReadFile(ResolveProfilePath(u"kalvo.INI"_s)), u"[Staat]\nNummer=13\n");
}

TEST_F(MainWindow, ARatesSectionSetsTheRateOfEveryRouteAndTheListLine)
{
    // Lower-case "ch" still applies to Schweiz, and "25.5" with a dot is accepted as 25,5.
    // Nummer=23 makes Schweiz the state restored at start.
    WriteFile(Settings(), "[Staat]\nNummer=23\n[Saetze]\nch=8,1\nSF=25.5\n");
    TForm1& f = Start();
    auto* rate = Child<QLineEdit>(f, "Edit2");
    auto* list = Child<QListWidget>(f, "ListBox1");
    EXPECT_TRUE(Recorded().Errors.isEmpty());
    EXPECT_EQ(rate->text(), u"8,1"); // the start-up restore
    EXPECT_EQ(list->item(23)->text(), u"Schweiz - 8,1%");
    EXPECT_EQ(list->item(6)->text(), u"Finnland - 25,5%");
    // Deutschland has no entry in the section, so it keeps its built-in 19 %.
    EXPECT_EQ(list->item(4)->text(), u"Deutschland - 19%");

    // An ASSERT inside the lambda returns only from the lambda, not from the test, so a failure
    // there is recorded and the test goes on.
    const auto back = [&] { // to Deutschland, so that each route below changes the rate
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(rate->text(), u"19,0");
    };
    back();
    Key(Qt::Key_C, Qt::ControlModifier); // the shortcut
    EXPECT_EQ(rate->text(), u"8,1");
    back();
    Focus(list); // the rate list, moved with the keyboard
    // Row 22 is the entry just before Schweiz's 23, so one Down lands on Schweiz through the
    // list's own selection handling.
    list->setCurrentRow(22);
    Key(Qt::Key_Down);
    EXPECT_EQ(rate->text(), u"8,1");
    back();
    // Triggering the action directly runs the same handler a click in the menu would, without
    // opening the menu.
    Child<QMenu>(f, "PopupMenu3")->findChild<QAction*>(u"Schweiz2"_s)->trigger(); // the state menu
    EXPECT_EQ(rate->text(), u"8,1");
    Enter(Child<TJvCalcEdit>(f, "Edit1"), u"100"_s);
    // Net 100 at the overridden 8,1 % gives gross 108,10, so the override reaches the computation,
    // not just the displayed rate.
    EXPECT_EQ(Child<TJvCalcEdit>(f, "Edit4")->DisplayText(), u"108,10");

    // Closing keeps the section as it was.
    Form->close();
    // The section comes back exactly as written, "SF=25.5" with its dot included, and [Lage] and
    // [Darstellung] are appended. The position written is the frame position read back from the
    // window.
    EXPECT_EQ(ReadFile(Settings()),
              u"[Staat]\nNummer=23\n[Saetze]\nch=8,1\nSF=25.5\n[Lage]\n"_s +
                  u"links=%1\noben=%2\n[Darstellung]\ngross=0\n"_s.arg(Form->frameGeometry().x())
                      .arg(Form->frameGeometry().y()));
}

TEST_F(MainWindow, LinesOfTheRatesSectionThatDoNotHoldAreReportedOnceAndTheStartGoesOn)
{
    // Three lines fail for different reasons: a value that is no number, a key that is no state
    // code, and a rate above 100. EST=24 is valid and is applied.
    WriteFile(Settings(), "[Saetze]\nCH=abc\nXY=5\nSF=101\nEST=24\n");
    TForm1& f = Start();
    // All failures arrive in one message, one line per key in file order, so a broken section
    // produces a single report.
    EXPECT_EQ(Recorded().Errors,
              QStringList{u"[Saetze] CH: 'abc' ist kein gültiger Gleitkommawert\n"
                          "[Saetze] XY: kein Staatskennzeichen der Liste\n"
                          "[Saetze] SF: Wert muss zwischen 0 und 100 liegen"_s});
    EXPECT_EQ(f.State().StaatNummer, 4); // Deutschland, as without the section
    auto* list = Child<QListWidget>(f, "ListBox1");
    // The rejected CH line leaves Schweiz listed with 8 %, and Ctrl+C then applies 7,7.
    EXPECT_EQ(list->item(23)->text(), u"Schweiz - 8%");
    EXPECT_EQ(list->item(5)->text(), u"Estland - 24%");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Child<QLineEdit>(f, "Edit2")->text(), u"7,7");
}

TEST_F(MainWindow, CloseWritesTheSettingsAndTheNextStartRestoresThem)
{
    {
        TForm1& f = Start();
        Focus(Controls(f).Edit1);
        // Ctrl+C selects Schweiz (state 23) and F12 doubles the window to 414 x 262. Close stores
        // both, together with the moved position.
        Key(Qt::Key_C, Qt::ControlModifier);
        Key(Qt::Key_F12);
        EXPECT_EQ(f.size(), QSize(414, 262));
        f.move(100, 50);
        // close() returns true here, where the write succeeds; AFailedWriteKeepsTheWindowOpen
        // shows it returning false when the write fails.
        EXPECT_TRUE(f.close());
        EXPECT_EQ(ReadFile(Settings()),
                  u"[Staat]\nNummer=23\n[Lage]\nlinks=100\noben=50\n[Darstellung]\ngross=1\n");
    }
    // Start replaces Form, so the window above is destroyed and a new one reads the file just
    // written.
    TForm1& again = Start();
    EXPECT_EQ(again.State().StaatNummer, 23);
    EXPECT_EQ(Controls(again).oval->text(), u"CH");
    EXPECT_EQ(again.frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(again.size(), QSize(414, 262));
    EXPECT_TRUE(Controls(again).PopupMenu2->Item(u"gross")->isChecked());
    // Restoring gross=1 restores the derived sizes too: tab height 30, row height 24 and column
    // width 54, against 20, 12 and 27 at normal size.
    EXPECT_EQ(Controls(again).PageControl1->TabHeight(), 30);
    EXPECT_EQ(Controls(again).Tabelle->DefaultRowHeight(), 24);
    EXPECT_EQ(Controls(again).Tabelle->DefaultColWidth(), 54);
}

TEST_F(MainWindow, StoredPositionsAreClampedToTheScreen)
{
    // The cases are built from the real screen and frame sizes, so they hold on any screen the
    // headless platform reports.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // This Start only measures the frame, which stands at the default place when no position is
    // stored.
    const QSize outer = Start().frameGeometry().size(); // the collapsed window with its frame
    const int w = outer.width(), h = outer.height();
    const struct
    {
        int Left, Top;
        QPoint Expected;
    } cases[] = {
        {-50, -10, {0, 0}},
        {screen.width() - w, 0, {screen.width() - w, 0}},          // ends at the edge: stays
        {screen.width() - w + 1, 0, {screen.width() - w - 20, 0}}, // one past: back by 20
        {0, screen.height() - h + 1, {0, screen.height() - h - 20}},
    };
    // Worked example: with a 1000-pixel-wide screen and a 215-pixel frame, links=785 ends exactly
    // at the edge and stays. links=786 overshoots by 1 and is placed at 1000 - 215 - 20 = 765, and
    // a negative value becomes 0.
    for (const auto& c : cases) {
        WriteFile(Settings(),
                  QStringLiteral("[Lage]\nlinks=%1\noben=%2\n").arg(c.Left).arg(c.Top).toUtf8());
        // Each Start destroys the previous window and reads the file written for this case.
        TForm1& f = Start();
        EXPECT_EQ(f.frameGeometry().topLeft(), c.Expected) << c.Left << "," << c.Top;
    }
}

// Records where a window was mapped and every place it was moved to.
class PlaceRecorder : public QObject
{
public:
    // Shown keeps only the first Show, so a later re-show cannot overwrite where the window first
    // appeared. Moves keeps every Move, in order.
    std::optional<QPoint> Shown;
    QList<QPoint> Moves;

protected:
    // The filter is installed only on the form, which is a QWidget, and the frame position is read
    // from its native window at each event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Where the native window, frame included, stands on the screen.
        const QPoint place = static_cast<QWidget*>(watched)->windowHandle()->framePosition();
        if (event->type() == QEvent::Show && !Shown)
            Shown = place;
        else if (event->type() == QEvent::Move)
            Moves << place;
        // Returning false passes every event on to the window, so recording changes nothing about
        // its handling.
        return false;
    }
};

TEST_F(MainWindow, TheWindowIsShownAtItsPlaceAndNeverOffTheScreen)
{
    const struct
    {
        const char* File;
        QPoint Place;
        const char16_t* Error; // nullptr: none
    } cases[] = {
        {"", {290, 180}, nullptr},
        {"[Lage]\nlinks=100\noben=50\n", {100, 50}, nullptr},
        {"[Lage]\nlinks=-500\noben=323\n", {0, 323}, nullptr},
        // The first activation reports the value; the window waits at its place meanwhile.
        {"[Staat]\nNummer=x\n[Lage]\nlinks=100\noben=50\n",
         {100, 50},
         u"'x' ist kein gültiger Integerwert"},
        {"[Lage]\nlinks=100\noben=5x\n", {290, 180}, u"'5x' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // The error list and the settings file are reset every round, so one case's message or
        // position cannot carry into the next.
        Recorded().Clear();
        QFile::remove(Settings());
        if (*c.File)
            WriteFile(Settings(), c.File);
        PlaceRecorder places;
        // The filter goes on before show(), so Shown holds the very first mapping, not a place
        // corrected afterwards.
        TForm1& f = Start([&](TForm1& form) { form.installEventFilter(&places); });
        ASSERT_TRUE(places.Shown);
        EXPECT_EQ(*places.Shown, c.Place);
        // Every intermediate move is checked as well, so a window first placed at -500 and only
        // then pulled back still fails.
        for (const QPoint& p : places.Moves)
            EXPECT_TRUE(p.x() >= 0 && p.y() >= 0) << p.x() << "," << p.y();
        EXPECT_EQ(f.frameGeometry().topLeft(), c.Place);
        // "oben=5x" sends the whole stored position back to 290, 180. A bad Nummer leaves a valid
        // stored position in use and is reported once, at the first activation.
        EXPECT_EQ(Recorded().Errors,
                  c.Error ? QStringList{QString::fromUtf16(c.Error)} : QStringList{});
        // The filter is removed before places goes out of scope at the end of the round, while the
        // form lives on until the next Start replaces it.
        f.removeEventFilter(&places);
    }
}

TEST_F(MainWindow, MaximizedAndFullScreenAreRefusedInEveryLayout)
{
    TForm1& f = Start();
    // The place is taken once, so every request in every layout must leave the frame exactly
    // there.
    const QPoint place = f.frameGeometry().topLeft();
    const struct
    {
        const char* Name;
        std::function<void()> Request;
    } requests[] = {
        {"QWidget::showMaximized", [&] { f.showMaximized(); }},
        {"QWindow::showMaximized", [&] { f.windowHandle()->showMaximized(); }},
        {"QWidget::showFullScreen", [&] { f.showFullScreen(); }},
        {"QWindow::setWindowStates",
         [&] { f.windowHandle()->setWindowStates(Qt::WindowMaximized | Qt::WindowFullScreen); }},
    };
    const struct
    {
        const char* Name;
        std::function<void()> Step;
        QSize Size;
    } layouts[] = {
        {"collapsed", [] {}, {207, 131}},
        {"double size", [&] { Key(Qt::Key_F12); }, {414, 262}},
        {"double size, side panel",
         [&] { QTest::mouseClick(Controls(f).SpeedButton1, Qt::LeftButton); },
         {694, 262}},
        {"side panel", [&] { Key(Qt::Key_F12); }, {347, 131}},
    };
    // The steps add up over the loop: F12 doubles the collapsed window, the button opens the side
    // panel at double size, and the second F12 returns to normal size with the panel still open.
    for (const auto& layout : layouts) {
        layout.Step();
        Settle();
        for (const auto& request : requests) {
            SCOPED_TRACE(std::string(layout.Name) + ", " + request.Name);
            // Fixed in size, and the platform is told so: no maximize button.
            EXPECT_EQ(f.minimumSize(), layout.Size);
            EXPECT_EQ(f.maximumSize(), layout.Size);
            EXPECT_EQ(f.windowHandle()->minimumSize(), layout.Size);
            EXPECT_EQ(f.windowHandle()->maximumSize(), layout.Size);
            EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_FALSE(f.windowFlags() & Qt::WindowFullscreenButtonHint);

            // The requests go through both the QWidget and the QWindow interfaces, so a refusal
            // built into only one of them fails.
            request.Request();
            Settle();
            // WindowActive is masked off because an active window may carry that flag; maximized,
            // minimized and full screen must all stay clear.
            EXPECT_EQ(f.windowHandle()->windowStates() & ~Qt::WindowActive, Qt::WindowNoState);
            EXPECT_EQ(f.windowState() & ~Qt::WindowActive, Qt::WindowNoState);
            EXPECT_EQ(f.size(), layout.Size);
            EXPECT_EQ(f.frameGeometry().topLeft(), place);
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.updatesEnabled());
        }
    }
}

TEST_F(MainWindow, StoredValuesThatAreNoIntegers)
{
    const struct
    {
        const char* File;
        const char16_t* Error; // nullptr: none
        const char16_t* Oval;
        QSize Size;
    } cases[] = {
        {"[Staat]\nNummer=x\n", u"'x' ist kein gültiger Integerwert", u"D", {207, 131}},
        {"[Staat]\nNummer=\n", u"'' ist kein gültiger Integerwert", u"D", {207, 131}},
        {"[Staat]\nNummer=0\n", nullptr, u"EUR", {207, 131}},
        {"[Staat]\nNummer=30\n", nullptr, u"D", {207, 131}},
        {"[Staat]\nNummer=$10\n[Darstellung]\ngross=2\n", nullptr, u"NL", {207, 131}},
        {"[Darstellung]\ngross=x\n", u"'x' ist kein gültiger Integerwert", u"D", {207, 131}},
        {"\x01\x02\xff\xfe[Staat\n=\n\n", nullptr, u"D", {207, 131}},
    };
    for (const auto& c : cases) {
        Recorded().Clear();
        // Each case overwrites the file and starts a new window, so the checks below see only that
        // file's effect.
        WriteFile(Settings(), c.File);
        TForm1& f = Start();
        SCOPED_TRACE(c.File);
        // An unparsable Nummer or gross gives exactly one message and the default place, and an
        // empty Nummer counts as unparsable. Nummer=0 selects EURO, and 30, one past the last list
        // index, quietly falls back to Deutschland.
        if (c.Error) {
            EXPECT_EQ(Recorded().Errors, QStringList{QString::fromUtf16(c.Error)});
            // Reported once, and the window is on the screen, not off it.
            EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(290, 180));
        } else {
            EXPECT_TRUE(Recorded().Errors.isEmpty());
        }
        // "$10" is accepted without a message and selects NL, and gross=2 leaves the window at
        // normal size. A file of control bytes with a broken section header starts like no file at
        // all.
        EXPECT_EQ(Controls(f).oval->text(), QString::fromUtf16(c.Oval));
        EXPECT_EQ(f.size(), c.Size);
    }
    // After a start with "x" a close writes valid values again.
    WriteFile(Settings(), "[Staat]\nNummer=x\n");
    TForm1& f = Start();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(ReadFile(Settings()),
              u"[Staat]\nNummer=0\n[Lage]\nlinks=290\noben=180\n[Darstellung]\ngross=0\n");
}

TEST_F(MainWindow, BadSettingsFilesStartTheWindowVisiblyWithAtMostOneMessage)
{
    // The settings folder is expected under m_config's path; the unwritable-folder cases put a
    // plain file at that name.
    const QString folder = m_config.path() + u"/Quorvath-Software"_s;
    const struct
    {
        const char* Name;
        std::function<void()> Prepare;
    } cases[] = {
        {"binary junk",
         [&] {
             QByteArray junk;
             // The junk is a fixed, repeatable 4096-byte sequence, so a failing run can be
             // reproduced exactly.
             for (int i = 0; i < 4096; ++i)
                 junk += char((i * 7919) % 256);
             WriteFile(Settings(), junk);
         }},
        {"a 10 MB line",
         [&] { WriteFile(Settings(), "[Staat]\nNummer=" + QByteArray(10 << 20, '7') + "\n"); }},
        {"a 10 MB line elsewhere",
         [&] { WriteFile(Settings(), "[Fremd]\nx=" + QByteArray(10 << 20, 'x') + "\n"); }},
        {"missing sections", [&] { WriteFile(Settings(), "links=5\noben=7\n[Lage\n"); }},
        {"values out of range",
         [&] {
             WriteFile(Settings(), "[Staat]\nNummer=-7\n[Lage]\nlinks=2147483647\n"
                                   "oben=-2147483648\n[Darstellung]\ngross=99\n");
         }},
        {"Nummer=x", [&] { WriteFile(Settings(), "[Staat]\nNummer=x\n"); }},
        {"an unwritable folder", [&] { WriteFile(folder, "a file, not a folder"); }},
        {"a read-only file",
         [&] {
             WriteFile(Settings(), "[Staat]\nNummer=9\n");
             QFile::setPermissions(Settings(), QFile::ReadOwner | QFile::ReadGroup);
         }},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Write permission comes back first, because the read-only case leaves the file unwritable
        // and a later case writes over it.
        QFile::setPermissions(Settings(), QFile::ReadOwner | QFile::WriteOwner);
        // The folder is removed both as a directory and as a plain file, since the previous case
        // may have left either.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        Recorded().Clear();
        c.Prepare();
        TForm1& f = Start();
        EXPECT_TRUE(f.isVisible());
        // The whole frame must lie on the primary screen, even with stored values such as
        // 2147483647 and -2147483648.
        EXPECT_TRUE(screen.contains(f.frameGeometry()))
            << f.frameGeometry().x() << "," << f.frameGeometry().y();
        // At most one message, and only of the integer kind. The 10 MB digit line is no valid
        // integer, while unreadable, unwritable or malformed files report nothing at start.
        EXPECT_LE(Recorded().Errors.size(), 1);
        for (const QString& e : Recorded().Errors)
            EXPECT_TRUE(e.contains(u"ist kein gültiger Integerwert"_s)) << e.toStdString();
        // Each window is destroyed before the next case prepares its files.
        Form.reset();
    }
    // The settings file is made writable again after the loop, whose last case left it read-only.
    QFile::setPermissions(Settings(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(MainWindow, AFailedWriteKeepsTheWindowOpen)
{
    // A plain file where the settings folder belongs makes the write on close fail.
    WriteFile(m_config.path() + u"/Quorvath-Software"_s, "a file where the folder should be");
    TForm1& f = Start();
    // A failed write refuses the close and reports the path once, so the user keeps the window and
    // its values.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Recorded().Errors,
              QStringList{u"In "_s + Settings() + u" kann nicht geschrieben werden"_s});
}

TEST_F(MainWindow, TheExitCommandEndsTheEventLoopAndWritesNothing)
{
    TForm1& f = Start();
    Key(Qt::Key_C, Qt::ControlModifier); // a change the close would store
    // The command runs inside the application's own event loop, which must end with code 0.
    QTimer::singleShot(0, Child<QAction>(f, "raus"), &QAction::trigger);
    QTimer deadline;
    deadline.setSingleShot(true);
    // If the command does not end the loop within 5 s, the deadline ends it with code 1, so a
    // broken exit fails the test instead of hanging it.
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [] { QCoreApplication::exit(1); });
    deadline.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop was not asked to end";
    // A still-active deadline shows that the loop ended before the deadline fired, through the
    // command's code 0.
    EXPECT_TRUE(deadline.isActive());
    // The Ctrl+C change is not stored, because the exit command writes no settings.
    EXPECT_EQ(ReadFile(Settings()), u"<none>");
}

TEST_F(MainWindow, DoubleSizeAndTheSidePanel)
{
    TForm1& f = Start();
    // The side-panel button widens the collapsed window from 207 to 347 pixels and changes its
    // text to "<".
    QTest::mouseClick(Controls(f).SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(f.size(), QSize(347, 131));
    EXPECT_EQ(Controls(f).SpeedButton1->text(), u"<");
    EXPECT_TRUE(Controls(f).Label4->isVisibleTo(Controls(f).TabSheet3));
    // The grid fills its page (not just its laid-out 131 x 101 inside it), at either size.
    const auto fillsItsPage = [&] {
        Settle();
        EXPECT_EQ(Controls(f).Tabelle->geometry(), Controls(f).TabSheet1->rect());
    };
    fillsItsPage();

    Key(Qt::Key_F12);
    // With the panel open, double size is 694 wide, twice 347. Row height goes from 12 to 24,
    // column width from 27 to 54, Edit1 from (56, 40, 113, 25) to (112, 80, 226, 50), and its font
    // from 16 to 32 pixels.
    EXPECT_EQ(f.size(), QSize(694, 262));
    EXPECT_EQ(Controls(f).PageControl1->TabHeight(), 30);
    EXPECT_EQ(Controls(f).Tabelle->DefaultRowHeight(), 24);
    EXPECT_EQ(Controls(f).Tabelle->DefaultColWidth(), 54);
    EXPECT_EQ(Controls(f).Edit1->geometry(), QRect(112, 80, 226, 50));
    EXPECT_EQ(Controls(f).Edit1->font().pixelSize(), 32);
    fillsItsPage();
    QTest::mouseClick(Controls(f).SpeedButton1, Qt::LeftButton);
    // Closing the panel at double size gives 414 x 262. F12 then returns to 207 x 131, with tab
    // height 20, row height 12, column width 27 and the gross item unchecked.
    EXPECT_EQ(f.size(), QSize(414, 262));
    EXPECT_EQ(Controls(f).SpeedButton1->text(), u">");

    Key(Qt::Key_F12);
    EXPECT_EQ(f.size(), QSize(207, 131));
    EXPECT_EQ(Controls(f).PageControl1->TabHeight(), 20);
    EXPECT_EQ(Controls(f).Tabelle->DefaultRowHeight(), 12);
    EXPECT_EQ(Controls(f).Tabelle->DefaultColWidth(), 27);
    EXPECT_EQ(Controls(f).Edit1->geometry(), QRect(56, 40, 113, 25));
    EXPECT_FALSE(Controls(f).PopupMenu2->Item(u"gross")->isChecked());
}

TEST_F(MainWindow, DoubleSizeTakesItsSizesFromTheLayoutNeverFromTheWindow)
{
    // At a fractional screen scale the size the window reads back can be a pixel short (620
    // device pixels at 1.5 are 413.3 of ours); switching must not carry that along.
    const struct
    {
        bool expanded;
        QSize shortSize, doubled, normal;
    } cases[] = {
        {false, {206, 130}, {414, 262}, {207, 131}},
        {true, {346, 130}, {694, 262}, {347, 131}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expanded ? "expanded" : "collapsed");
        TForm1& f = Start();
        if (c.expanded)
            QTest::mouseClick(Controls(f).SpeedButton1, Qt::LeftButton);
        // setFixedSize leaves the window one pixel short in each direction, as a fractional scale
        // could report, before the first switch.
        f.setFixedSize(c.shortSize);
        for (int round = 0; round < 2; ++round) {
            Key(Qt::Key_F12);
            // F12 must give exactly twice the designed size, 414 x 262 or 694 x 262, not twice the
            // short size, which would be 412 x 260 or 692 x 260.
            EXPECT_EQ(f.size(), c.doubled);
            Key(Qt::Key_F12);
            // Switching back must give the designed 207 x 131 or 347 x 131 again; two rounds check
            // that neither direction drifts.
            EXPECT_EQ(f.size(), c.normal);
        }
        // The side button keeps its designed place at normal size, whether the panel is open or
        // not.
        EXPECT_EQ(Controls(f).SpeedButton1->geometry(), QRect(194, 118, 13, 13));
    }
}

TEST_F(MainWindow, TooltipsShowTheHintsOfNineControls)
{
    TForm1& f = Start();
    // Hints are off at start, so the flag has no tooltip until F9 is pressed.
    EXPECT_TRUE(Controls(f).oval->toolTip().isEmpty());
    // F9 turns the hints on as tooltips, and the flag's hint names the current state.
    Key(Qt::Key_F9);
    EXPECT_EQ(Controls(f).oval->toolTip(), u"rechte Maus zur \nLänderauswahl");
    EXPECT_EQ(Controls(f).ggg->toolTip(), u"Deutschland");
    EXPECT_EQ(Controls(f).Zufug->toolTip(),
              u"Übernahme eines Datensatzes\nin die Tabelle (auch F2)");
    Focus(Controls(f).Edit1);
    Key(Qt::Key_C, Qt::ControlModifier); // the flag's hint follows the state
    EXPECT_EQ(Controls(f).ggg->toolTip(), u"Schweiz");
    // A second F9 turns the hints off again on every control, Image1 included.
    Key(Qt::Key_F9);
    EXPECT_TRUE(Controls(f).oval->toolTip().isEmpty());
    EXPECT_TRUE(Controls(f).Image1->toolTip().isEmpty());
}

TEST_F(MainWindow, HelpAndAboutBoxes)
{
    TForm1& f = Start();
    Key(Qt::Key_F1);
    // F1 shows one information box; its text is split at line breaks to check its length and its
    // first and last lines.
    ASSERT_EQ(Recorded().Informations.size(), 1);
    const QStringList help = Recorded().Informations[0].split(u'\n');
    EXPECT_EQ(help.size(), 15);
    EXPECT_EQ(help[0], u"Tastatur:");
    EXPECT_EQ(help[14], u"Tabelle füllen auch mit F2!");
    // F6 adds a second box, whose second line carries the version text.
    Key(Qt::Key_F6);
    ASSERT_EQ(Recorded().Informations.size(), 2);
    EXPECT_EQ(Recorded().Informations[1].split(u'\n')[1], u"Version 5.0  -  01.03.2024");

    // A window that stays on top is on top again after the box.
    Key(Qt::Key_F7);
    // F7 sets the stay-on-top flag; the F1 box that follows must neither clear it nor uncheck the
    // matching menu item.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    Key(Qt::Key_F1);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Controls(f).PopupMenu2->Item(u"Ontop1")->isChecked());
}

TEST_F(MainWindow, TheWebLinkOpensTheMakersAddress)
{
    TForm1& f = Start();
    // The link lies on TabSheet3 of the side panel, so the panel is opened and that page made
    // current before the click.
    QTest::mouseClick(Child<QWidget>(f, "SpeedButton1"), Qt::LeftButton);
    Child<QTabWidget>(f, "PageControl1")->setCurrentWidget(Child<QWidget>(f, "TabSheet3"));
    auto* link = Child<QLabel>(f, "Label6");
    ASSERT_TRUE(link->isVisible());
    QTest::mouseClick(link, Qt::LeftButton);
    // Exactly one address is opened, and nothing fails.
    EXPECT_EQ(Recorded().Urls, QStringList{u"https://quorvath-software.example"_s});
    EXPECT_TRUE(Recorded().Errors.isEmpty());
}

TEST_F(MainWindow, MenusOpenWhereTheyShould)
{
    TForm1& f = Start();
    const QRect frame = f.frameGeometry();
    // F5 opens the options menu at a fixed offset of 10, 40 from the frame's top-left corner,
    // whatever the mouse position.
    Key(Qt::Key_F5);
    EXPECT_TRUE(Controls(f).PopupMenu2->isVisible());
    EXPECT_EQ(Controls(f).PopupMenu2->pos(), frame.topLeft() + QPoint(10, 40));
    Controls(f).PopupMenu2->hide();

    // A double click on Label2 opens the same options menu.
    QTest::mouseDClick(Controls(f).Label2, Qt::LeftButton);
    EXPECT_TRUE(Controls(f).PopupMenu2->isVisible());
    Controls(f).PopupMenu2->hide();

    // A left click on the flag opens the state menu.
    QTest::mouseClick(Controls(f).oval, Qt::LeftButton);
    EXPECT_TRUE(Controls(f).PopupMenu3->isVisible());
    // Left of the window, not over it; the menu of 30 states may be moved up to fit the screen.
    EXPECT_EQ(Controls(f).PopupMenu3->geometry().right() + 1, frame.left() - 5);
    EXPECT_LE(Controls(f).PopupMenu3->pos().y(), frame.top() + 20);
    Controls(f).PopupMenu3->hide();

    // Right button: the state menu on the flag, the options menu elsewhere.
    QContextMenuEvent onFlag(QContextMenuEvent::Mouse, QPoint(3, 3),
                             Controls(f).ggg->mapToGlobal(QPoint(3, 3)));
    // Context menu events are sent directly to each control, with positions inside it, as a right
    // click would deliver them.
    QApplication::sendEvent(Controls(f).ggg, &onFlag);
    EXPECT_TRUE(Controls(f).PopupMenu3->isVisible());
    Controls(f).PopupMenu3->hide();
    QContextMenuEvent onLabel(QContextMenuEvent::Mouse, QPoint(3, 3),
                              Controls(f).Label3->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(Controls(f).Label3, &onLabel);
    EXPECT_TRUE(Controls(f).PopupMenu2->isVisible());
    Controls(f).PopupMenu2->hide();

    // Menu texts carry their shortcut after a tab, using German key names.
    EXPECT_EQ(Controls(f).PopupMenu3->Item(u"Schweiz2")->text(), u"S&chweiz\tStrg+C");
    EXPECT_EQ(Controls(f).PopupMenu2->Item(u"letzte1")->text(),
              u"letzte Zeile löschen\tStrg+Alt+L");
    // Europa1 exists in the options menu but stays hidden.
    EXPECT_FALSE(Controls(f).PopupMenu2->Item(u"Europa1")->isVisible());
}

TEST_F(MainWindow, PrintingWithoutAPrintServiceSaysSoAtOnce)
{
    // No print server at this address: the command must report, not hang or print to a file.
    qputenv("CUPS_SERVER", (m_config.path() + u"/no-cups.sock"_s).toLocal8Bit());
    // With PRINTER and LPDEST unset and CUPS_SERVER pointing at a socket that does not exist, no
    // default printer can be found.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    // F2 adds a line first, because the print item stays disabled without one.
    Key(Qt::Key_F2);
    Key(Qt::Key_F8);
    EXPECT_EQ(Recorded().Errors, QStringList{u"Zur Zeit ist kein Standard-Drucker gewählt"_s});
    // No PDF appears in the test folder, so the command did not fall back to printing into a file.
    EXPECT_TRUE(QDir(m_config.path()).entryList({u"*.pdf"_s}).isEmpty());
}

TEST_F(MainWindow, TheClipboardGetsTheTable)
{
    TForm1& f = Start();
    Enter(Controls(f).Edit1, u"100"_s);
    // At 19 %, net 100 gives 119,00 and 19,00, and net 50 gives 59,50 and 9,50.
    Key(Qt::Key_F2);
    Enter(Controls(f).Edit1, u"50"_s);
    Key(Qt::Key_F2);
    // The header and each line end in "\r\n", cells are separated by tabs, amounts use decimal
    // commas, and the rate is a whole number.
    const QString expected =
        u"Netto\tBrutto\tUSt\t%\r\n100,00\t119,00\t19,00\t19\r\n50,00\t59,50\t9,50\t19\r\n"_s;
    // Copying twice must give the same text, so a repeat replaces the clipboard's content rather
    // than adding to it.
    for (int run = 0; run < 2; ++run) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    }
    QString memo = expected;
    memo.replace(u"\r\n"_s, u"\n"_s);
    // The memo shows the same table with "\n" line ends.
    EXPECT_EQ(Controls(f).Edit5->toPlainText(), memo);
}

} // namespace
