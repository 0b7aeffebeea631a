// The main window's controls as a test finds them: by their component names, typed. The window
// itself keeps them to itself.
#pragma once

#include "ui/TForm1.h"

#include <QtGlobal>

namespace kalvo::test {

// Looks a control up anywhere below the form by object name and, through findChild's cast, by
// type. A control that was renamed or changed to an unrelated class is not found. W needs a
// staticMetaObject for the message.
template<class W>
W* Control(const QWidget& form, const char* name)
{
    auto* w = form.findChild<W*>(QString::fromLatin1(name));
    // qFatal ends the whole test run, not just the current test: a missing control means the
    // fixture itself is broken, not that one expectation failed.
    if (!w)
        qFatal("the main window has no %s named %s", W::staticMetaObject.className(), name);
    return w;
}

// Looks up every control once, in the constructor, so building one from a form that lacks any of
// them stops the run at once. The pointers are not owned. They stay valid only while the form
// lives, for example until MainWindowFixture's TearDown resets Form.
struct Form1Controls
{
    // The lookups run in the members' declaration order below, whatever order this list is written
    // in.
    explicit Form1Controls(const QWidget& form)
        : Shape1(Control<EllipseShape>(form, "Shape1")),
          oval(Control<ClickableLabel>(form, "oval")), ggg(Control<PixelArtImage>(form, "ggg")),
          Edit2(Control<KeyMappingLineEdit>(form, "Edit2")),
          Label1(Control<ClickableLabel>(form, "Label1")),
          SpinButton1(Control<SpinArrows>(form, "SpinButton1")),
          Zufug(Control<TJvxSpeedButton>(form, "Zufug")),
          Label2(Control<ClickableLabel>(form, "Label2")),
          Edit1(Control<TJvCalcEdit>(form, "Edit1")), L1(Control<ClickableLabel>(form, "L1")),
          Label3(Control<ClickableLabel>(form, "Label3")),
          Edit3(Control<TJvCalcEdit>(form, "Edit3")), L2(Control<ClickableLabel>(form, "L2")),
          Label5(Control<ClickableLabel>(form, "Label5")),
          Edit4(Control<TJvCalcEdit>(form, "Edit4")), L3(Control<ClickableLabel>(form, "L3")),
          SpeedButton1(Control<TJvxSpeedButton>(form, "SpeedButton1")),
          SpeedButton2(Control<TJvxSpeedButton>(form, "SpeedButton2")),
          Edit5(Control<QPlainTextEdit>(form, "Edit5")),
          PageControl1(Control<FixedTabHeightTabWidget>(form, "PageControl1")),
          TabSheet1(Control<QWidget>(form, "TabSheet1")),
          Tabelle(Control<TextGridView>(form, "Tabelle")),
          TabSheet2(Control<QWidget>(form, "TabSheet2")),
          Label7(Control<ClickableLabel>(form, "Label7")),
          ListBox1(Control<ClickingListWidget>(form, "ListBox1")),
          TabSheet3(Control<QWidget>(form, "TabSheet3")),
          Label4(Control<ClickableLabel>(form, "Label4")),
          Label6(Control<ClickableLabel>(form, "Label6")),
          Image1(Control<PixelArtImage>(form, "Image1")),
          PopupMenu2(Control<ItemTableMenu>(form, "PopupMenu2")),
          PopupMenu3(Control<ItemTableMenu>(form, "PopupMenu3"))
    {}

    // Each pointer is into the form's own child tree; none is ever null, since Control does not
    // return without a match.
    EllipseShape* Shape1;
    ClickableLabel* oval;
    PixelArtImage* ggg;
    KeyMappingLineEdit* Edit2;
    ClickableLabel* Label1;
    SpinArrows* SpinButton1;
    TJvxSpeedButton* Zufug;
    ClickableLabel* Label2;
    TJvCalcEdit* Edit1;
    ClickableLabel* L1;
    ClickableLabel* Label3;
    TJvCalcEdit* Edit3;
    ClickableLabel* L2;
    ClickableLabel* Label5;
    TJvCalcEdit* Edit4;
    ClickableLabel* L3;
    TJvxSpeedButton* SpeedButton1;
    TJvxSpeedButton* SpeedButton2;
    QPlainTextEdit* Edit5;
    FixedTabHeightTabWidget* PageControl1;
    QWidget* TabSheet1;
    TextGridView* Tabelle;
    QWidget* TabSheet2;
    ClickableLabel* Label7;
    ClickingListWidget* ListBox1;
    QWidget* TabSheet3;
    ClickableLabel* Label4;
    ClickableLabel* Label6;
    PixelArtImage* Image1;
    ItemTableMenu* PopupMenu2;
    ItemTableMenu* PopupMenu3;
};

// The controls of a window, found afresh.
inline Form1Controls Controls(const QWidget& form)
{
    // Tests call Controls(f) again and again, and each call repeats every lookup, so a control the
    // window swapped out is still found as it is now.
    return Form1Controls(form);
}

} // namespace kalvo::test
