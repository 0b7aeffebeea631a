// Thousands of random key presses, clicks, drags, pastes, middle clicks, input-method texts and
// text-menu choices on the real main window, with the real message boxes answered. The program
// must never crash or hang, and after every single event:
//  - an amount field that has the keyboard focus is in its editing state;
//  - an amount field holds a number, except that the field being edited may hold what a
//    deleting key left of one ("+" of "+5"; leaving the field then refuses it);
//  - unless a failure was reported since the amounts last agreed, the three amounts the fields
//    hold agree with the rate: VAT = net x rate / 100 and gross = net + VAT;
//  - a line that F2 adds holds the amounts of the fields and the rate, and agrees with itself
//    under the same condition.
// Each route keeps its own promise as well: a click on the button of a field without the focus
// enters the field with its whole text selected; a press between the calculator's keys, or on a
// key that the release slides off, leaves the calculator open; a paste changes no text while
// the calculator is open, nor with an empty clipboard (and does not beep then), nor when the
// pasted text groups its thousands as no grouping program would. The run fails when no check ran.
//
//   monkey_test [actions] [seconds]      (KALVO_MONKEY_SEED reproduces a run,
//                                         KALVO_MONKEY_TRACE=1 prints every action)
#include "Form1Controls.h"
#include "core/AppServices.h"
#include "core/NumberText.h"
#include "numedit/NumEditLogic.h"
#include "numedit/TJvPopupCalculator.h"
#include "ui/AppServicesQt.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>

using namespace kalvo;

using kalvo::test::Controls;

namespace {

constexpr NumberSeparators German = NumberSeparators::German();

std::mt19937 Random;

int Pick(int n)
{
    return static_cast<int>(Random() % static_cast<unsigned>(n));
}

QString RandomText()
{
    static const std::array<QString, 8> numbers{
        QStringLiteral("1.234,50"), QStringLiteral("1234.5"),   QStringLiteral("12.34"),
        QStringLiteral("0.123"),    QStringLiteral("1.234"),    QStringLiteral("-12.345.678,9"),
        QStringLiteral("1,234.5"),  QStringLiteral("98765,43"),
    };
    if (Pick(3) == 0)
        return numbers[Pick(numbers.size())];
    static const QString alphabet = QStringLiteral("0123456789,.-+Ee %abcXYZ\t;=ä€");
    QString text;
    const int length = Pick(4) == 0 ? Pick(200) : Pick(12);
    for (int i = 0; i < length; ++i)
        text += alphabet[Pick(alphabet.size())];
    return text;
}

// What one action did, for the checks of its route.
struct MonkeyAction
{
    enum ActionKind
    {
        Key,
        Click,
        Drag,
        Paste,
        MiddleClick,
        InputMethod,
        TextMenu,
    } Kind = Key;
    QWidget* Target = nullptr;
    QPoint PressAt;
    QPoint ReleaseAt;
    bool Double = false;   // a double click
    bool Deleting = false; // may leave a part of a number: Backspace, Delete, cut, undo, ...
    QString Pasted;        // the clipboard text of a paste
    QString Keys;          // the key pressed
};

QString Describe(const MonkeyAction& a)
{
    static const char* kinds[] = {"key",          "click",        "drag",     "paste",
                                  "middle click", "input method", "text menu"};
    QString what = QString::fromLatin1(kinds[a.Kind]);
    if (a.Target)
        what += QStringLiteral(" on ") + a.Target->objectName() + u'/' +
                QString::fromLatin1(a.Target->metaObject()->className());
    if (!a.Keys.isEmpty())
        what += u' ' + a.Keys;
    if (a.Kind == MonkeyAction::Paste || a.Kind == MonkeyAction::MiddleClick ||
        a.Kind == MonkeyAction::InputMethod)
        what += QStringLiteral(" of \"") + a.Pasted + u'"';
    return what;
}

// A key a user might press. F8 (printing) and the exit command stay out: the first would fill
// the print queue, the second end the run.
void PressKey(QWidget* target, MonkeyAction& action)
{
    static const Qt::Key typed[] = {
        Qt::Key_0,       Qt::Key_1,         Qt::Key_2,        Qt::Key_3,      Qt::Key_4,
        Qt::Key_5,       Qt::Key_6,         Qt::Key_7,        Qt::Key_8,      Qt::Key_9,
        Qt::Key_Comma,   Qt::Key_Period,    Qt::Key_Minus,    Qt::Key_Plus,   Qt::Key_E,
        Qt::Key_Space,   Qt::Key_Backspace, Qt::Key_Delete,   Qt::Key_Return, Qt::Key_Escape,
        Qt::Key_Tab,     Qt::Key_Left,      Qt::Key_Right,    Qt::Key_Home,   Qt::Key_End,
        Qt::Key_Up,      Qt::Key_Down,      Qt::Key_Asterisk, Qt::Key_Slash,  Qt::Key_Equal,
        Qt::Key_Percent, Qt::Key_Q,         Qt::Key_R,        Qt::Key_C,      Qt::Key_A,
        Qt::Key_X,       Qt::Key_V,         Qt::Key_K,        Qt::Key_U,      Qt::Key_Insert,
        Qt::Key_F1,      Qt::Key_F2,        Qt::Key_F5,       Qt::Key_F6,     Qt::Key_F7,
        Qt::Key_F9,      Qt::Key_F12,
    };
    const Qt::Key key = typed[Pick(std::size(typed))];
    Qt::KeyboardModifiers modifiers;
    switch (Pick(14)) {
    case 0:
        modifiers = Qt::ControlModifier; // the state shortcuts, Ctrl+Y, Ctrl+X ...
        break;
    case 1:
        modifiers = Qt::AltModifier; // Alt+Down opens the calculator, Alt+L ...
        break;
    case 2:
        modifiers = Qt::MetaModifier;
        break;
    case 3:
        modifiers = Qt::ControlModifier | Qt::AltModifier; // AltGr on some keyboards
        break;
    case 4:
        modifiers = Qt::ShiftModifier;
        break;
    default:
        break;
    }
    action.Keys = QKeySequence(key | modifiers).toString();
    const bool command = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    action.Deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                      (command && (key == Qt::Key_X || key == Qt::Key_K || key == Qt::Key_U));
    if (key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::NoModifier) {
        QTest::keyClick(target, char('a' + (key - Qt::Key_A)));
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

QWidget* AnyVisibleWidget(TForm1& form)
{
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    // An open calculator gets every other click: its keypad is small among the window's
    // controls.
    for (TJvCalcEdit* field : {Controls(form).Edit1, Controls(form).Edit3, Controls(form).Edit4}) {
        if (field->PopupVisible() && Pick(2) == 0) {
            widgets = field->Popup()->findChildren<QWidget*>();
            widgets << field->Popup();
        }
    }
    QWidget* w = widgets[Pick(widgets.size())];
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return nullptr;
    return w;
}

QPoint AnyPointOf(const QWidget* w)
{
    return {Pick(w->width()), Pick(w->height())};
}

void Click(TForm1& form, MonkeyAction& action)
{
    // The calculators' buttons now and then, so that the calculators are open often enough.
    QWidget* w = Pick(6) == 0 ? std::array<QWidget*, 3>{Controls(form).Edit1->Button(),
                                                        Controls(form).Edit3->Button(),
                                                        Controls(form).Edit4->Button()}[Pick(3)]
                              : AnyVisibleWidget(form);
    if (!w)
        return;
    action.Target = w;
    action.PressAt = action.ReleaseAt = AnyPointOf(w);
    action.Double = Pick(8) == 0;
    QTest::mouseClick(w, Qt::LeftButton, {}, action.PressAt);
    if (action.Double) {
        // QTest's double click on a widget is the double-click event alone, which leaves the
        // button held (a spin button would go on stepping): the second release comes after it.
        QTest::mouseDClick(w, Qt::LeftButton, {}, action.PressAt);
        QTest::mouseRelease(w, Qt::LeftButton, {}, action.PressAt);
    }
}

// Pressed in one place and released in another, on the widget or beside it.
void Drag(TForm1& form, MonkeyAction& action)
{
    QWidget* w = AnyVisibleWidget(form);
    if (!w)
        return;
    action.Target = w;
    action.PressAt = AnyPointOf(w);
    action.ReleaseAt =
        QPoint(Pick(3 * w->width()) - w->width(), Pick(3 * w->height()) - w->height());
    QTest::mousePress(w, Qt::LeftButton, {}, action.PressAt);
    QTest::mouseRelease(w, Qt::LeftButton, {}, action.ReleaseAt);
}

void Paste(QWidget* target, MonkeyAction& action)
{
    action.Target = target;
    action.Pasted = RandomText();
    if (action.Pasted.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(action.Pasted);
    if (Pick(2) == 0)
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
}

void MiddleClick(const std::array<TJvCalcEdit*, 3>& fields, MonkeyAction& action)
{
    TJvCalcEdit* field = fields[Pick(3)];
    action.Target = field;
    action.Pasted = RandomText();
    QGuiApplication::clipboard()->setText(action.Pasted, QClipboard::Selection);
    action.PressAt = action.ReleaseAt = AnyPointOf(field);
    QTest::mouseClick(field, Qt::MiddleButton, {}, action.PressAt);
}

void InputMethod(MonkeyAction& action)
{
    QObject* target = QGuiApplication::focusObject();
    if (!target)
        return;
    action.Pasted = RandomText().left(3);
    QInputMethodEvent event;
    event.setCommitString(action.Pasted);
    QCoreApplication::sendEvent(target, &event);
}

// A right click on an amount field and one item of its text menu, as a user would choose it.
void TextMenu(const std::array<TJvCalcEdit*, 3>& fields, MonkeyAction& action)
{
    TJvCalcEdit* field = fields[Pick(3)];
    action.Target = field;
    action.PressAt = AnyPointOf(field);
    QTest::mouseClick(field, Qt::RightButton, {}, action.PressAt);
    QContextMenuEvent open(QContextMenuEvent::Mouse, action.PressAt,
                           field->mapToGlobal(action.PressAt));
    QCoreApplication::sendEvent(field, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return;
    QList<QAction*> items;
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && item->isEnabled())
            items << item;
    }
    menu->hide();
    if (!items.isEmpty()) {
        QAction* item = items[Pick(items.size())];
        action.Deleting = item->objectName() != u"edit-paste";
        action.Pasted = QGuiApplication::clipboard()->text();
        item->trigger();
    }
    menu->close();
}

// What a text reads as, the way the program reads an amount; none when it reads as nothing.
std::optional<long double> Amount(const QString& text)
{
    return ReadEditText(text, {}, 2, German);
}

// Whether a grouping program could have written the thousands separators of a German text:
// none, or only between groups of three integer digits after a first group of one to three
// digits that is no 0.
bool GroupedAsHere(const QString& text)
{
    static const QRegularExpression grouped(
        QStringLiteral(R"(^ *[+-]?[1-9][0-9]{0,2}(\.[0-9]{3})+([,Ee][^.]*)? *$)"));
    return !text.contains(u'.') || grouped.match(text).hasMatch();
}

bool Near(long double a, long double b, long double tolerance)
{
    const long double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= tolerance + 1e-9L * scale;
}

// VAT = net * rate / 100 and gross = net + VAT, for amounts held to the cent.
bool Agree(long double net, long double vat, long double gross, long double rate, QString& why)
{
    const long double cents = 0.0051L * (1 + std::fabs(rate) / 100);
    if (Near(vat, net * rate / 100, cents) && Near(gross, net + vat, 3 * cents))
        return true;
    why = QStringLiteral("net %1, VAT %2, gross %3, rate %4")
              .arg(double(net), 0, 'g', 17)
              .arg(double(vat), 0, 'g', 17)
              .arg(double(gross), 0, 'g', 17)
              .arg(double(rate), 0, 'g', 17);
    return false;
}

// The field as it was before an action.
struct FieldBefore
{
    QString Text;
    bool Focused = false; // has the keyboard focus
    bool Editing = false;
    bool CalculatorOpen = false;
};

class Checker
{
public:
    Checker(TForm1& form)
        : m_form(form), m_fields{Controls(form).Edit1, Controls(form).Edit3, Controls(form).Edit4}
    {}

    const std::array<TJvCalcEdit*, 3>& Fields() const { return m_fields; }

    void Before()
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            m_before[i] = {m_fields[i]->text(), m_fields[i]->hasFocus(), m_fields[i]->Editing(),
                           m_fields[i]->PopupVisible()};
        m_lines = m_form.State().TabellenZeile;
    }

    // After one action; failed tells whether the window reported a failure meanwhile.
    bool After(const MonkeyAction& action, bool failed, int beeps, QString& why)
    {
        if (failed)
            m_failureSinceAgreement = true;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (!CheckField(i, action, why))
                return false;
        }
        if (!failed && !CheckRoute(action, beeps, why))
            return false;
        if (!CheckAmounts(why) || !CheckNewLine(why))
            return false;
        return true;
    }

private:
    bool CheckField(std::size_t i, const MonkeyAction& action, QString& why)
    {
        TJvCalcEdit* f = m_fields[i];
        const FieldBefore& before = m_before[i];
        const QString name = f->objectName();
        if (f->hasFocus() && !f->Editing()) {
            why = name + QStringLiteral(" has the focus but was left");
            return false;
        }
        const QString text = f->text();
        if (Amount(text))
            return true;
        // Leaving a field refuses a text that is no number, so only the field being edited can
        // hold one, and only what a deleting key left of a number ("+" of "+5"): what the keys'
        // check lets in reads.
        static const QRegularExpression numberCharacters(QStringLiteral(R"(^[0-9+\-Ee,. ]*$)"));
        const bool deleted = f->Editing() && action.Deleting && text != before.Text &&
                             numberCharacters.match(text).hasMatch();
        const bool kept = f->Editing() && before.Editing && text == before.Text;
        if (deleted || kept)
            return true;
        why = name + QStringLiteral(" holds no number: \"") + text + u'"';
        return false;
    }

    bool CheckRoute(const MonkeyAction& action, int beeps, QString& why)
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            TJvCalcEdit* f = m_fields[i];
            const FieldBefore& before = m_before[i];
            const QString name = f->objectName();
            auto* calculator = static_cast<TJvPopupCalculator*>(f->Popup());
            // The button of a field without the focus: the field takes it, all text selected.
            if (action.Kind == MonkeyAction::Click && !action.Double &&
                action.Target == f->Button() && !before.Focused && !before.Editing) {
                if (m_form.focusWidget() != f || f->selectedText() != f->text()) {
                    why = QStringLiteral("the button of %1 left it with \"%2\" of \"%3\" selected")
                              .arg(name, f->selectedText(), f->text());
                    return false;
                }
            }
            // Only a press on the popup's own surface, or a clicked key, ends the calculator.
            if (before.CalculatorOpen && !f->PopupVisible() &&
                (action.Kind == MonkeyAction::Click || action.Kind == MonkeyAction::Drag)) {
                const bool keypad =
                    action.Target == calculator->Panel() ||
                    (action.Target == calculator && calculator->childAt(action.PressAt) != nullptr);
                const bool slidOff = action.Kind == MonkeyAction::Drag &&
                                     qobject_cast<TJvCalcButton*>(action.Target) &&
                                     action.Target->parentWidget() == calculator->Panel() &&
                                     !action.Target->rect().contains(action.ReleaseAt);
                if (keypad || slidOff) {
                    why = QStringLiteral("a %1 ended the calculator of %2")
                              .arg(Describe(action), name);
                    return false;
                }
            }
            // Pastes into the field being edited.
            // (A field that is entered by the paste's click rewrites its text first.)
            const bool pasteHere =
                before.Editing &&
                ((action.Kind == MonkeyAction::Paste && action.Target == f) ||
                 (action.Kind == MonkeyAction::MiddleClick && action.Target == f &&
                  QGuiApplication::clipboard()->supportsSelection()));
            if (pasteHere && f->text() != before.Text) {
                if (before.CalculatorOpen) {
                    why = QStringLiteral("a paste changed %1 under the calculator").arg(name);
                    return false;
                }
                if (action.Pasted.isEmpty() || !GroupedAsHere(action.Pasted)) {
                    why = QStringLiteral("%1 took the paste of \"%2\": \"%3\"")
                              .arg(name, action.Pasted, f->text());
                    return false;
                }
            }
            if (pasteHere && action.Kind == MonkeyAction::Paste && action.Pasted.isEmpty() &&
                Amount(before.Text) && beeps > 0) {
                why = QStringLiteral("an empty clipboard pasted into %1 beeped").arg(name);
                return false;
            }
        }
        return true;
    }

    long double Held(const TJvCalcEdit* f) const { return Amount(f->text()).value_or(0); }

    bool CheckAmounts(QString& why)
    {
        if (m_failureSinceAgreement) {
            QString ignored;
            const bool agree = Agree(Held(m_fields[0]), Held(m_fields[1]), Held(m_fields[2]),
                                     m_form.State().Satz, ignored);
            if (agree)
                m_failureSinceAgreement = false;
            return true;
        }
        ++m_checked;
        if (!Agree(Held(m_fields[0]), Held(m_fields[1]), Held(m_fields[2]), m_form.State().Satz,
                   why)) {
            why = QStringLiteral("the fields disagree: ") + why;
            return false;
        }
        const TCalcState& s = m_form.State();
        if (!Agree(s.Netto, s.Steuer, s.Brutto, s.Satz, why)) {
            why = QStringLiteral("the stored amounts disagree: ") + why;
            return false;
        }
        return true;
    }

    bool CheckNewLine(QString& why)
    {
        const TCalcState& s = m_form.State();
        if (s.TabellenZeile != m_lines + 1)
            return true;
        const RecordTable& table = m_form.Table();
        const int row = m_lines;
        const auto cell = [&](int column) {
            return ReadNumber(table.Cell(column, row), German).value_or(NAN);
        };
        const long double net = cell(0), gross = cell(1), vat = cell(2), rate = cell(3);
        const long double fieldNet = Held(m_fields[0]), fieldVat = Held(m_fields[1]),
                          fieldGross = Held(m_fields[2]);
        ++m_linesChecked;
        if (!Near(net, fieldNet, 0.005L) || !Near(vat, fieldVat, 0.005L) ||
            !Near(gross, fieldGross, 0.005L) || !Near(rate, s.Satz, 0.05L)) {
            why = QStringLiteral("line %1 (%2 | %3 | %4 | %5) is not what the fields hold")
                      .arg(row)
                      .arg(table.Cell(0, row), table.Cell(1, row), table.Cell(2, row),
                           table.Cell(3, row));
            return false;
        }
        if (!m_failureSinceAgreement && !Agree(net, vat, gross, s.Satz, why)) {
            why = QStringLiteral("line %1 disagrees: ").arg(row) + why;
            return false;
        }
        return true;
    }

public:
    int Checked() const { return m_checked; }
    int LinesChecked() const { return m_linesChecked; }

private:
    TForm1& m_form;
    std::array<TJvCalcEdit*, 3> m_fields;
    std::array<FieldBefore, 3> m_before;
    int m_lines = 0;
    bool m_failureSinceAgreement = false;
    int m_checked = 0;
    int m_linesChecked = 0;
};

void Trace(int done, const MonkeyAction& action, const std::array<TJvCalcEdit*, 3>& fields)
{
    // Each field's text, "*" for the keyboard focus and "e" for its editing state.
    QString line = QString::number(done) + u' ' + Describe(action) + u':';
    for (const TJvCalcEdit* f : fields) {
        line += QStringLiteral(" %1=\"%2\"").arg(f->objectName(), f->text());
        if (f->hasFocus())
            line += u'*';
        if (f->Editing())
            line += u'e';
    }
    const QWidget* focus = QApplication::focusWidget();
    line += QStringLiteral(" focus=") + (focus ? focus->objectName() : QStringLiteral("-"));
    std::printf("%s\n", qPrintable(line));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int actions = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 120;
    // CTest gives a fixed seed, so that its verdict depends on the tree; by hand, without
    // KALVO_MONKEY_SEED, every run explores from a seed of its own (printed for a replay).
    bool fixed = false;
    const unsigned given = qEnvironmentVariable("KALVO_MONKEY_SEED").toUInt(&fixed);
    const unsigned seed = fixed ? given : std::random_device{}();
    Random.seed(seed);
    std::printf("monkey: %d actions, at most %d s, seed %u\n", actions, seconds, seed);

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    TForm1 form;
    InstallQtServices(&form);
    // Count the failures the window reports, and still show them in the real box.
    int errors = 0, beeps = 0;
    QMap<QString, int> kinds; // message without its quoted text, and how often
    const auto showError = AppServices().ReportError;
    AppServices().ReportError = [&](const QString& message) {
        ++errors;
        QString kind = message;
        kind.replace(QRegularExpression(QStringLiteral("'.*'")), QStringLiteral("'…'"));
        ++kinds[kind];
        showError(message);
    };
    const auto beep = AppServices().Beep;
    AppServices().Beep = [&] {
        ++beeps;
        beep();
    };
    AppServices().OpenUrl = [](const QString&) {};
    // Answer every box: the real ones open their own event loop, which runs this timer.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &app, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start(20);

    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(200);
    // The user works in the active window: a box that took the activation gives it back, or a
    // click on the window would.
    const auto activate = [&form] {
        const auto active = [&form] { return QApplication::activeWindow() == &form; };
        if (active())
            return;
        form.activateWindow();
        static_cast<void>(QTest::qWaitFor(active, 500));
    };
    activate();
    Checker checker(form);
    const bool trace = qEnvironmentVariableIsSet("KALVO_MONKEY_TRACE");
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    while (done < actions && clock.elapsed() < seconds * 1000) {
        ++done;
        activate();
        const int errorsBefore = errors, beepsBefore = beeps;
        checker.Before();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        MonkeyAction action;
        switch (Pick(20)) {
        case 0:
        case 1:
        case 2:
            action.Kind = MonkeyAction::Click;
            Click(form, action);
            break;
        case 3:
            action.Kind = MonkeyAction::Drag;
            Drag(form, action);
            break;
        case 4:
        case 5:
            action.Kind = MonkeyAction::Paste;
            Paste(target, action);
            break;
        case 6:
            action.Kind = MonkeyAction::MiddleClick;
            MiddleClick(checker.Fields(), action);
            break;
        case 7:
            action.Kind = MonkeyAction::InputMethod;
            InputMethod(action);
            break;
        case 8:
            action.Kind = MonkeyAction::TextMenu;
            TextMenu(checker.Fields(), action);
            break;
        default:
            action.Kind = MonkeyAction::Key;
            action.Target = target;
            PressKey(target, action);
            break;
        }
        QCoreApplication::processEvents();
        // Menus the monkey opened are closed again: choosing in the window's menus is the keys'
        // job.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QElapsedTimer boxes;
        boxes.start();
        while (QApplication::activeModalWidget() && boxes.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!form.isVisible()) {
            std::printf("monkey: the window closed after %d actions (seed %u)\n", done, seed);
            return 1;
        }
        if (trace)
            Trace(done, action, checker.Fields());
        QString why;
        if (!checker.After(action, errors != errorsBefore, beeps - beepsBefore, why)) {
            std::printf("monkey: after action %d (%s): %s (seed %u)\n", done,
                        qPrintable(Describe(action)), qPrintable(why), seed);
            return 1;
        }
    }
    std::printf("monkey: %d actions in %.1f s, %d failures reported and answered, amounts checked "
                "after %d of them, %d added lines checked\n",
                done, clock.elapsed() / 1000.0, errors, checker.Checked(), checker.LinesChecked());
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        std::printf("  %5d x %s\n", it.value(), qPrintable(it.key()));
    if (checker.Checked() == 0) {
        std::printf("monkey: no action was checked (seed %u)\n", seed);
        return 1;
    }
    return 0;
}
