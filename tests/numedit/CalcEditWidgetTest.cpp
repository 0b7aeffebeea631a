// The amount field on real widgets with real key and mouse events, headless.
#include "WidgetTestSupport.h"
#include "core/NumberText.h"
#include "numedit/TJvCustomNumEdit.h"
#include "numedit/TJvPopupCalculator.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kalvo;
using kalvo::test::Recorded;
using kalvo::test::Settle;

namespace {

// A small window with an amount field and a plain line edit to move the focus to.
class CalcEditWindow : public ::testing::Test
{
protected:
    // Builds a fresh window for each test. The field gets German separators and the format ",0.00"
    // before it holds any text, so every test works with comma decimals, dot grouping and two
    // decimal places. The Change spy is attached before the window is shown, so the counts in the
    // tests include every change from the first key on. The field is focused only once the window
    // is active. The last assertion stops a test outright rather than letting it run without the
    // focus.
    void SetUp() override
    {
        Window = new QWidget;
        Window->setGeometry(100, 100, 300, 200);
        Field = new TJvCalcEdit(Window);
        Field->SetSeparators(NumberSeparators::German());
        Field->setObjectName(QStringLiteral("Edit1"));
        Field->setGeometry(56, 40, 113, 25);
        Field->SetDisplayFormat(QStringLiteral(",0.00"));
        Other = new QLineEdit(Window);
        Other->setGeometry(56, 100, 113, 25);
        Changes = std::make_unique<QSignalSpy>(Field, &TJvCustomComboEdit::Change);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        Field->setFocus(Qt::TabFocusReason);
        Settle();
        ASSERT_TRUE(Field->hasFocus());
    }
    void TearDown() override
    {
        // The spy watches the field, and the field is deleted with the window as its child, so the
        // spy goes first.
        Changes.reset();
        delete Window;
    }

    // Every caller opens the calculator before calling this. The cast takes the field's popup to
    // be a TJvPopupCalculator.
    TJvPopupCalculator* Calculator() const
    {
        return static_cast<TJvPopupCalculator*>(Field->Popup());
    }
    // Each character is sent as its own key press, so the field checks it the way it checks a
    // user's typing.
    void Type(const char* keys) { QTest::keyClicks(Field, QString::fromLatin1(keys)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Field, key, modifiers);
    }
    // Settle() is called so the field's focus-out work is done before the test looks at it.
    void FocusElsewhere()
    {
        Other->setFocus(Qt::TabFocusReason);
        Settle();
    }
    // The calculator key button with this face.
    TJvCalcButton* CalcKey(const QString& face) const
    {
        // Searches only the open calculator's panel and returns the first button whose face
        // matches, or nullptr if none does.
        for (TJvCalcButton* b : Calculator()->Panel()->Buttons()) {
            if (b->text() == face)
                return b;
        }
        return nullptr;
    }

    QWidget* Window = nullptr;
    TJvCalcEdit* Field = nullptr;
    QLineEdit* Other = nullptr;
    // Counts the field's Change signals; tests clear it just before the steps whose changes they
    // count.
    std::unique_ptr<QSignalSpy> Changes;
};

TEST_F(CalcEditWindow, TypingIsCheckedKeyByKey)
{
    // Eight keys, seven of them taken: each accepted key fires one Change, and the refused third
    // decimal digit costs one beep.
    Type("1234,567");
    EXPECT_EQ(Field->text(), u"1234,56");
    EXPECT_EQ(Recorded().Beeps, 1); // the 7 was refused
    EXPECT_EQ(Changes->count(), 7);

    Field->clear();
    // Clears the recorded beeps so the second half counts from zero: "a" and "%" are refused with
    // one beep each, which makes 2.
    Recorded().Clear();
    Type("1.234"); // the thousands separator is let in and ignored
    EXPECT_EQ(Field->text(), u"1.234");
    EXPECT_EQ(Field->Value(), 1234);
    Type("a%");
    EXPECT_EQ(Field->text(), u"1.234");
    EXPECT_EQ(Recorded().Beeps, 2);
}

TEST_F(CalcEditWindow, LeavingFormatsThePaintedTextAndKeepsTheEditText)
{
    // Six keys give six Changes. After leaving, DisplayText() shows the grouped form with both
    // decimals of ",0.00", while text() still holds what was typed.
    Type("1234,5");
    EXPECT_TRUE(Field->Editing());
    FocusElsewhere();
    EXPECT_FALSE(Field->Editing());
    EXPECT_EQ(Field->DisplayText(), u"1.234,50");
    EXPECT_EQ(Field->text(), u"1234,5");
    EXPECT_EQ(Changes->count(), 6); // no change event for the reformatting

    // Coming back shows the edit text, all of it selected for typing over.
    Field->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_TRUE(Field->Editing());
    EXPECT_EQ(Field->selectedText(), u"1234,5");
}

TEST_F(CalcEditWindow, AnUnreadableTextKeepsTheFocusAndIsReported)
{
    // Home and then "+" put the sign before the 5, making "+5"; Delete removes the character after
    // the cursor.
    Type("5");
    Field->home(false);
    Type("+");
    Key(Qt::Key_Delete); // "+5" loses its 5
    EXPECT_EQ(Field->text(), u"+");
    // Value() gives 0 for the bare sign, yet leaving the field is refused: the focus stays, the
    // text is selected, and one error quoting the text is recorded.
    EXPECT_EQ(Field->Value(), 0);
    FocusElsewhere();
    EXPECT_TRUE(Field->hasFocus());
    EXPECT_EQ(Field->selectedText(), u"+");
    EXPECT_EQ(Recorded().Errors,
              QStringList{QStringLiteral("'+' ist kein gültiger Gleitkommawert")});
}

TEST_F(CalcEditWindow, APasteThatIsNoNumberIsUndone)
{
    Type("12");
    Changes->clear();
    // The clipboard holds text that typing could not enter. The whole paste is undone: the text is
    // back to "12" and selected, with one beep and no Change.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field->text(), u"12");
    EXPECT_EQ(Field->selectedText(), u"12");
    EXPECT_EQ(Recorded().Beeps, 1);
    EXPECT_EQ(Changes->count(), 0);

    // A grouped number as the program shows it pastes, and stays as pasted.
    QGuiApplication::clipboard()->setText(QStringLiteral("1.234,50"));
    // The second paste replaces the whole selection. The beep count stays at 1 because nothing
    // more was refused.
    Field->selectAll();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field->text(), u"1.234,50");
    EXPECT_EQ(Field->Value(), 1234.5L);
    EXPECT_EQ(Recorded().Beeps, 1);
}

TEST_F(CalcEditWindow, EscRevertsToTheValueAndSelectsIt)
{
    // Esc goes back to the value last read: nothing has read "12," yet.
    Type("12,");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Field->text(), u"");

    // The program's change handlers read the value on every change.
    QObject::connect(Field, &TJvCustomComboEdit::Change, Field, [this] { Field->Value(); });
    Type("12,");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Field->text(), u"12");
    EXPECT_EQ(Field->selectedText(), u"12");
}

TEST_F(CalcEditWindow, SettingTheValueFiresChangeOnlyForANewText)
{
    // Moving the focus away first makes DisplayText() the formatted form. SetValue rounds to the
    // format's two decimals, so 12.3456 becomes "12,35" and reads back as 12.35.
    FocusElsewhere();
    Field->SetValue(12.3456L);
    EXPECT_EQ(Changes->count(), 1);
    EXPECT_EQ(Field->text(), u"12,35");
    EXPECT_EQ(Field->DisplayText(), u"12,35");
    EXPECT_EQ(Field->Value(), 12.35L);
    // Setting 12.35 again gives the same text, so the count stays at 1. Zero leaves text() empty
    // while the painted form is "0,00".
    Field->SetValue(12.35L);
    EXPECT_EQ(Changes->count(), 1);
    Field->SetValue(0);
    EXPECT_EQ(Field->text(), u"");
    EXPECT_EQ(Field->DisplayText(), u"0,00");
}

TEST_F(CalcEditWindow, AltDownOpensTheCalculatorAndEnterHandsTheResultBack)
{
    // The calculator is 104 by 127 pixels. QRect::right() is left + width - 1, so a left edge at
    // field.right() - 103 puts its last column on the field's last column. Its top is one row
    // below field.bottom().
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Field->PopupVisible());
    EXPECT_TRUE(Calculator()->isVisible());
    EXPECT_EQ(Calculator()->size(), QSize(104, 127));
    // Below the field, right edges aligned.
    const QRect field(Field->mapToGlobal(QPoint(0, 0)), Field->size());
    EXPECT_EQ(Calculator()->pos(), QPoint(field.right() - 103, field.bottom() + 1));

    // While the calculator is open, keys typed into the field go to it: after "2+3" its display
    // shows the 3 being entered.
    Type("2+3");
    EXPECT_EQ(Calculator()->PopupDisplayText(), u"3");
    EXPECT_EQ(Field->text(), u""); // nothing typed reaches the text
    EXPECT_EQ(Changes->count(), 0);
    // Return hands back 5 with exactly one Change and closes the calculator, leaving the field
    // focused, editable and with its text selected.
    Key(Qt::Key_Return);
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_FALSE(Calculator()->isVisible());
    EXPECT_EQ(Field->text(), u"5");
    EXPECT_EQ(Field->selectedText(), u"5");
    EXPECT_EQ(Changes->count(), 1);
    EXPECT_TRUE(Field->hasFocus());
    EXPECT_FALSE(Field->isReadOnly());
}

TEST_F(CalcEditWindow, TheCalculatorStartsFromTheFieldsNumber)
{
    // Each row gives the field's text before opening, what the calculator shows, the text after
    // Return and the number of Changes.
    const struct
    {
        const char16_t* Text;
        const char16_t* Display;
        const char16_t* AfterEnter;
        int ChangeEvents;
    } cases[] = {
        {u"", u"0", u"0", 1},
        {u"1234,50", u"1234,5", u"1234,5", 1},
        {u"1234,5", u"1234,5", u"1234,5", 0},
        {u"1.234,5", u"1234,5", u"1234,5", 1},
    };
    // The display drops grouping and trailing decimal zeros, so "1234,50" and "1.234,5" both show
    // "1234,5", and handing that back changes the text: one Change. "1234,5" comes back as it was,
    // so none. An empty field opens at "0" and gets "0".
    for (const auto& c : cases) {
        Field->setText(QString::fromUtf16(c.Text));
        Changes->clear();
        Key(Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(Calculator()->PopupDisplayText(), QString::fromUtf16(c.Display));
        Key(Qt::Key_Return);
        EXPECT_EQ(Field->text(), QString::fromUtf16(c.AfterEnter));
        EXPECT_EQ(Changes->count(), c.ChangeEvents) << QString::fromUtf16(c.Text).toStdString();
    }
}

TEST_F(CalcEditWindow, PercentClosesAtOnce)
{
    Type("100");
    Changes->clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    // Percent ends the calculation without Return: 100 plus 19 percent of 100 is 119, handed back
    // with one Change.
    Type("+19%");
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"119");
    EXPECT_EQ(Changes->count(), 1);
}

TEST_F(CalcEditWindow, EscClosesWithoutTakingTheValue)
{
    Type("7");
    Changes->clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    // Esc throws away the calculator's 81: the field keeps "7", with no Change and no beep.
    Type("9*9");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"7");
    EXPECT_EQ(Changes->count(), 0);
    EXPECT_EQ(Recorded().Beeps, 0);
}

TEST_F(CalcEditWindow, TheErrorStateStaysOpenAndBeeps)
{
    Type("7");
    Key(Qt::Key_Down, Qt::AltModifier);
    // 5/0 followed by Return shows "Error" with one beep. The calculator stays open, whereas
    // Return otherwise closes it.
    Type("5/0");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Field->PopupVisible());
    EXPECT_EQ(Calculator()->PopupDisplayText(), u"Error");
    EXPECT_EQ(Recorded().Beeps, 1);
    Key(Qt::Key_Escape); // the close reads the value: one more beep
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Recorded().Beeps, 2);
    EXPECT_EQ(Field->text(), u"7");
}

TEST_F(CalcEditWindow, TheCalculatorTakesTheFieldsSettingsWheneverItIsMade)
{
    // The calculator is made when it first opens: settings the field was given before that reach
    // it as surely as those given after.
    const struct
    {
        const char* Name;
        bool OpenedBefore;
    } cases[] = {{"given before the calculator was made", false},
                 {"given after the calculator was made", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorded().Clear();
        // A new field for each case, so in the first case its calculator has not been made yet. It
        // is deleted at the end of the pass.
        auto* field = new TJvCalcEdit(Window);
        field->setGeometry(56, 70, 113, 25);
        field->show();
        field->setFocus(Qt::TabFocusReason);
        Settle();
        if (c.OpenedBefore) {
            QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(field->PopupVisible());
            QTest::keyClick(field, Qt::Key_Escape);
        }
        // Both settings are given here, after the calculator may already exist. English separators
        // make "." the decimal point, so "7.5" must show as 7.5. With beeps off, neither the
        // division by zero nor closing from the error state may beep: a count of 0 shows the
        // setting reached the calculator.
        field->SetBeepOnError(false);
        field->SetSeparators(NumberSeparators::English());
        QTest::keyClicks(field, QStringLiteral("7.5"));
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(field->PopupVisible());
        auto* calculator = static_cast<TJvPopupCalculator*>(field->Popup());
        EXPECT_EQ(calculator->PopupDisplayText(), u"7.5");
        QTest::keyClicks(field, QStringLiteral("/0"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(calculator->PopupDisplayText(), u"Error");
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(field->PopupVisible());
        EXPECT_EQ(field->text(), u"7.5");
        EXPECT_EQ(Recorded().Beeps, 0);
        delete field;
    }
}

TEST_F(CalcEditWindow, TheThousandsSeparatorNeverReachesTheCalculator)
{
    Key(Qt::Key_Down, Qt::AltModifier);
    // Under German separators "." is the grouping mark, so the calculator takes "1.6" as 16.
    Type("1.6");
    EXPECT_EQ(Calculator()->PopupDisplayText(), u"16");
    Type("q"); // the square root of what the calculator read
    EXPECT_EQ(Calculator()->PopupDisplayText(), u"4");
}

TEST_F(CalcEditWindow, TheFieldKeepsTheFocusThroughKeysAndClicks)
{
    Key(Qt::Key_Down, Qt::AltModifier);
    // Clicked calculator buttons and typed keys make up one calculation, 7*6. Through all of it
    // the popup never becomes the active window.
    QTest::mouseClick(CalcKey(QStringLiteral("7")), Qt::LeftButton);
    QTest::mouseClick(CalcKey(QStringLiteral("*")), Qt::LeftButton);
    Type("6");
    EXPECT_TRUE(Field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), Field);
    EXPECT_TRUE(Window->isActiveWindow());
    EXPECT_FALSE(Calculator()->isActiveWindow());
    // Clicking "=" closes the calculator and hands back 42, and the focus stays in the field.
    QTest::mouseClick(CalcKey(QStringLiteral("=")), Qt::LeftButton);
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"42");
    EXPECT_TRUE(Field->hasFocus());
}

TEST_F(CalcEditWindow, TheButtonOpensAndAPressWhileOpenAcceptsWithoutReopening)
{
    FocusElsewhere();
    QSignalSpy buttonClicks(Field, &TJvCustomComboEdit::ButtonClick);
    // A field without the focus takes it first, its whole text selected.
    Field->setText(QStringLiteral("8"));
    // Clicking the button of an unfocused field gives it the focus and opens the calculator,
    // firing one ButtonClick.
    QTest::mouseClick(Field->Button(), Qt::LeftButton);
    EXPECT_TRUE(Field->hasFocus());
    ASSERT_TRUE(Field->PopupVisible());
    EXPECT_EQ(buttonClicks.count(), 1);
    Type("+5"); // the value handed back is the display's, "+" still pending
    Changes->clear();
    // A click while the calculator is open closes it and takes 5 with one Change. It fires no
    // second ButtonClick.
    QTest::mouseClick(Field->Button(), Qt::LeftButton);
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"5");
    EXPECT_EQ(Changes->count(), 1);
    EXPECT_EQ(buttonClicks.count(), 1);
}

TEST_F(CalcEditWindow, APressElsewhereClosesWithoutTakingTheValue)
{
    Type("3");
    Key(Qt::Key_Down, Qt::AltModifier);
    Type("+4");
    // A click on the other line edit closes the calculator and throws away 3+4: the field keeps
    // "3".
    QTest::mouseClick(Other, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"3");
}

TEST_F(CalcEditWindow, AnOverflowIsReportedAndTakesNothing)
{
    Type("1E300");
    Changes->clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    // 1E300 times 1e9 is about 1e309, beyond the double range. The calculator closes, the field
    // keeps its text with no Change, and one overflow error is recorded.
    Type("*1000000000=");
    Settle();
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(Field->text(), u"1E300");
    EXPECT_EQ(Changes->count(), 0);
    EXPECT_EQ(Recorded().Errors, QStringList{QStringLiteral("Gleitkommaüberlauf")});
}

TEST_F(CalcEditWindow, ReadOnlyStopsTheButtonAndTheClickKey)
{
    // When read-only, neither Alt+Down nor a button click opens the calculator, the button fires
    // no ButtonClick, and typed digits do not enter.
    Field->SetReadOnly(true);
    QSignalSpy buttonClicks(Field, &TJvCustomComboEdit::ButtonClick);
    Key(Qt::Key_Down, Qt::AltModifier);
    QTest::mouseClick(Field->Button(), Qt::LeftButton);
    EXPECT_FALSE(Field->PopupVisible());
    EXPECT_EQ(buttonClicks.count(), 0);
    Type("5");
    EXPECT_EQ(Field->text(), u"");
}

TEST_F(CalcEditWindow, WithoutDirectInputOnlyTheCalculatorEntersValues)
{
    // With direct input off, typing and pasting both leave the field empty, but a result from the
    // calculator ("6=") still enters.
    Field->SetDirectInput(false);
    Type("5");
    EXPECT_EQ(Field->text(), u"");
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field->text(), u"");
    Key(Qt::Key_Down, Qt::AltModifier);
    Type("6=");
    EXPECT_EQ(Field->text(), u"6");
}

TEST_F(CalcEditWindow, TheTextNeverRunsUnderTheButton)
{
    // The button's frame ends at 91 + 20 = 111, two pixels inside the 113-wide field, and the
    // right text margin reserves its width of 20.
    EXPECT_EQ(Field->Button()->parentWidget()->geometry(), QRect(91, 2, 20, 21));
    EXPECT_EQ(Field->textMargins().right(), 20);
    // A height of 5 is not kept: the field stays at MinimumHeight().
    Field->resize(113, 5);
    EXPECT_EQ(Field->height(), Field->MinimumHeight());
}

// The field's own picture, and the last column of its text area (left of the button) where
// something is painted.
struct Ink
{
    QImage picture;
    int last = -1; // -1: nothing painted
};

// Grabs the field and takes the background colour from the pixel just left of the button at
// mid-height. It then scans columns 2 to buttonLeft - 1 over rows 3 to height - 4, leaving out the
// outer two columns and three rows. Any pixel of another colour marks its column, and because the
// outer loop keeps overwriting last, the rightmost marked column wins.
Ink PaintedInk(TJvCalcEdit* field)
{
    Ink ink{field->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    const int buttonLeft = field->Button()->parentWidget()->geometry().left();
    const QRgb ground = ink.picture.pixel(buttonLeft - 1, field->height() / 2);
    for (int x = 2; x < buttonLeft; ++x) {
        for (int y = 3; y < field->height() - 3; ++y) {
            if (ink.picture.pixel(x, y) != ground) {
                ink.last = x;
                break;
            }
        }
    }
    return ink;
}

TEST_F(CalcEditWindow, AnAmountWiderThanTheFieldIsPaintedWithAllItsDigits)
{
    // The font is set explicitly so the widths tested here come from a known font and size.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16); // as the program's fields
    Field->setFont(font);
    const int buttonLeft = Field->Button()->parentWidget()->geometry().left();
    // Each amount against one that differs only in its first or in its last digit: were either
    // cut off, both would paint the same picture.
    const struct
    {
        long double value, firstOther, lastOther;
        bool enabled;
    } cases[] = {
        {1234.5L, 7234.5L, 1234.57L, true}, // fits at full size
        {1190000, 7190000, 1190000.07L, true},
        {-1234567.89L, -7234567.89L, -1234567.8L, true},
        {999999999999.99L, 699999999999.99L, 999999999999.9L, true},
        {1190000, 7190000, 1190000.07L, false},
    };
    // With the focus away, each painted text is the formatted display. The check below holds the
    // text at least two columns clear of the button.
    FocusElsewhere();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(double(c.value)) + (c.enabled ? "" : " disabled"));
        Field->setEnabled(c.enabled);
        Field->SetValue(c.value);
        const Ink ink = PaintedInk(Field);
        ASSERT_GE(ink.last, 0) << "nothing painted";
        // Ending clear of the button, where right-aligned text ends.
        EXPECT_LE(ink.last, buttonLeft - 3);
        Field->SetValue(c.firstOther);
        EXPECT_TRUE(PaintedInk(Field).picture != ink.picture) << "first digit not painted";
        Field->SetValue(c.lastOther);
        EXPECT_TRUE(PaintedInk(Field).picture != ink.picture) << "last digit not painted";
    }
    // The last case left the field disabled; it is enabled again before the calculator part.
    Field->setEnabled(true);

    // The calculator's display, painted in the field while it is open: fifteen digits.
    Field->setFocus(Qt::TabFocusReason);
    Settle();
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Field->PopupVisible());
    // Fifteen digits fill the calculator's entry. Backspace and 6 then change only the last digit,
    // and a changed picture shows that digit is painted.
    Type("123456789012345");
    ASSERT_EQ(Calculator()->PopupDisplayText(), u"123456789012345");
    const Ink display = PaintedInk(Field);
    EXPECT_LE(display.last, buttonLeft - 3);
    Key(Qt::Key_Backspace);
    Type("6");
    EXPECT_TRUE(PaintedInk(Field).picture != display.picture) << "last digit not painted";
    // Closes without taking the value.
    Key(Qt::Key_Escape);
}

TEST(CalcEditSeparators, TwoFieldsWithOtherSeparatorsSideBySide)
{
    // Each field keeps the separators it was handed: nothing process-wide.
    QWidget window;
    auto* german = new TJvCalcEdit(&window);
    auto* english = new TJvCalcEdit(&window);
    german->SetSeparators(NumberSeparators::German());
    english->SetSeparators(NumberSeparators::English());
    for (TJvCalcEdit* field : {german, english})
        field->SetDisplayFormat(QStringLiteral(",0.00"));
    // Both fields round to 1234567.89 under ",0.00". text() uses each field's own decimal mark
    // without grouping, and DisplayText() adds each field's own grouping mark.
    german->SetValue(1234567.891L);
    english->SetValue(1234567.891L);
    EXPECT_EQ(german->text(), u"1234567,89");
    EXPECT_EQ(english->text(), u"1234567.89");
    EXPECT_EQ(german->DisplayText(), u"1.234.567,89");
    EXPECT_EQ(english->DisplayText(), u"1,234,567.89");
}

TEST(CalcEditEnglish, EnglishSeparators)
{
    QWidget window;
    auto* field = new TJvCalcEdit(&window);
    field->SetSeparators(NumberSeparators::English());
    field->SetDisplayFormat(QStringLiteral(",0.00"));
    window.show();
    field->setFocus();
    // The third decimal digit after the English point is refused, which leaves "1234.56".
    QTest::keyClicks(field, QStringLiteral("1234.567"));
    EXPECT_EQ(field->text(), u"1234.56");
    field->SetValue(1234.5L);
    // Leaving the field is what gives DisplayText() its formatted, grouped form.
    field->clearFocus();
    Settle();
    EXPECT_EQ(field->DisplayText(), u"1,234.50");
}

} // namespace
