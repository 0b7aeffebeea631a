/*
 * Builds the calculator keypad as a frame that is also the calculator engine: 19 fixed-size key
 * buttons placed at set pixel positions. Mouse clicks and typed keys both end in KeyButtonClicked,
 * which turns the key's kind into a character and passes it to the engine's ProcessKey. Each key's
 * kind doubles as its index into one shared character string, which ties KeyCharacter and
 * FindKeyButton together. The decimal key's face follows the engine's separators, and a font
 * change on the panel is pushed down to every key.
 */
#include "TJvCalculatorPanel.h"

#include "core/AppServices.h"
#include "core/EventGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

namespace kalvo {

namespace {

constexpr QColor Purple(128, 0, 128);
constexpr QColor Maroon(128, 0, 0);

// One key: its kind and the top-left corner of its button on the panel.
struct KeyPlace
{
    CalcKeyKind Kind;
    QPoint Position;
};

// Created in kind order: digits, sign change, decimal, the operators, equals, backspace, clear.
constexpr std::array<KeyPlace, 19> KeyLayout{{
    {CalcKeyKind::cbNum0, {6, 75}},  {CalcKeyKind::cbNum1, {6, 52}},
    {CalcKeyKind::cbNum2, {29, 52}}, {CalcKeyKind::cbNum3, {52, 52}},
    {CalcKeyKind::cbNum4, {6, 29}},  {CalcKeyKind::cbNum5, {29, 29}},
    {CalcKeyKind::cbNum6, {52, 29}}, {CalcKeyKind::cbNum7, {6, 6}},
    {CalcKeyKind::cbNum8, {29, 6}},  {CalcKeyKind::cbNum9, {52, 6}},
    {CalcKeyKind::cbSgn, {52, 75}},  {CalcKeyKind::cbDcm, {29, 75}},
    {CalcKeyKind::cbDiv, {75, 6}},   {CalcKeyKind::cbMul, {75, 29}},
    {CalcKeyKind::cbSub, {75, 52}},  {CalcKeyKind::cbAdd, {75, 75}},
    {CalcKeyKind::cbEql, {52, 98}},  {CalcKeyKind::cbBck, {29, 98}},
    {CalcKeyKind::cbClr, {6, 98}},
}};

QString Face(CalcKeyKind kind, NumberSeparators separators)
{
    switch (kind) {
    case CalcKeyKind::cbSgn:
        return QStringLiteral("±");
    case CalcKeyKind::cbDcm:
        return QString(separators.Decimal);
    case CalcKeyKind::cbBck:
        return QStringLiteral("<-");
    default:
        return QString(KeyCharacter(kind, separators));
    }
}

QColor FaceColor(CalcKeyKind kind)
{
    switch (kind) {
    case CalcKeyKind::cbDiv:
    case CalcKeyKind::cbMul:
    case CalcKeyKind::cbSub:
    case CalcKeyKind::cbAdd:
    case CalcKeyKind::cbEql:
        return Purple;
    case CalcKeyKind::cbClr:
    case CalcKeyKind::cbBck:
        return Maroon;
    default:
        return {}; // the button text colour
    }
}

// The bold message-box font used for the key faces.
QFont PanelFont()
{
    QFont font = QApplication::font("QMessageBox");
    font.setBold(true);
    return font;
}

} // namespace

QChar KeyCharacter(CalcKeyKind kind, NumberSeparators separators)
{
    // Indexed by the kind's enum value, so this string must list one character per kind in enum
    // order; for example, cbEql is 19, giving '='.
    static constexpr char16_t Keys[] = u"0123456789_./*-+Q%R=\bC";
    if (kind == CalcKeyKind::cbDcm)
        return separators.Decimal;
    return QChar(Keys[static_cast<int>(kind)]);
}

TJvCalcButton::TJvCalcButton(CalcKeyKind kind, TJvCalculatorPanel* panel)
    : TJvxSpeedButton(panel), m_kind(kind)
{
    setText(Face(kind, panel->Separators()));
    SetTextColor(FaceColor(kind));
}

// The engine is given a callback that beeps.
TJvCalculatorPanel::TJvCalculatorPanel(QWidget* parent)
    : QFrame(parent), CalculatorEngine([] { kalvo::Beep(); })
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    // The panel's background takes the button colour, so the gaps between keys match the keys.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setFont(PanelFont());
    resize(NaturalSize);
    for (const KeyPlace& key : KeyLayout) {
        auto* button = new TJvCalcButton(key.Kind, this);
        // The equals key is 44 pixels wide and spans two columns (x 52 to 96); every other key is
        // 21 pixels square.
        const int width = key.Kind == CalcKeyKind::cbEql ? 44 : 21;
        button->setGeometry(QRect(key.Position, QSize(width, 21)));
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            // An exception from a click first runs OnKeyFailure, then is rethrown for RunGuarded
            // to deal with.
            RunGuarded([&] {
                try {
                    KeyButtonClicked(button);
                } catch (...) {
                    // The owner's recovery first (the popup closes); the failure goes on.
                    if (OnKeyFailure)
                        OnKeyFailure();
                    throw;
                }
            });
        });
        m_buttons.push_back(button);
    }
}

TJvCalcButton* TJvCalculatorPanel::FindKeyButton(QChar key) const
{
    // Comma, point and the current decimal separator all map to the decimal key, Enter (13) maps
    // to '=' and Esc (27) to 'C'.
    const NumberSeparators separators = Separators();
    if (key == u',' || key == u'.' || key == separators.Decimal)
        key = u'.';
    else if (key == QChar(13))
        key = u'=';
    else if (key == QChar(27))
        key = u'C';
    // Upper-casing lets 'c' find the clear key.
    key = key.toUpper();
    static constexpr QStringView Keys = u"0123456789_./*-+Q%R=\bC";
    // A key's position in the string equals the kind's value, for example '=' gives 19, which is
    // cbEql. Kinds without a button, such as 'Q' at 16, fall through to nullptr.
    const qsizetype index = Keys.indexOf(key);
    if (index < 0)
        return nullptr;
    for (TJvCalcButton* button : m_buttons) {
        if (static_cast<qsizetype>(button->Kind()) == index)
            return button;
    }
    return nullptr;
}

void TJvCalculatorPanel::PressKey(QChar key)
{
    TJvCalcButton* button = FindKeyButton(key);
    if (!button) {
        // The key goes on as typed, not normalized or upper-cased.
        ProcessKey(key);
        return;
    }
    if (!button->isEnabled())
        return;
    // Shown pressed for a moment, so that a typed key is seen on the keypad.
    button->setDown(true);
    button->repaint();
    QElapsedTimer clock;
    clock.start();
    // A busy wait: no events are processed while the key is shown pressed.
    while (clock.elapsed() < 20) {
    }
    // The destructor releases the button even when KeyButtonClicked throws.
    struct Release
    {
        TJvCalcButton* Button;
        ~Release()
        {
            Button->setDown(false);
            Button->repaint();
        }
    } release{button};
    KeyButtonClicked(button);
}

void TJvCalculatorPanel::KeyButtonClicked(TJvCalcButton* button)
{
    // The decimal key sends the current separator rather than '.'.
    ProcessKey(KeyCharacter(button->Kind(), Separators()));
}

void TJvCalculatorPanel::DisplayChanged()
{
    CalculatorEngine::DisplayChanged();
}

void TJvCalculatorPanel::SeparatorsChanged()
{
    // Only the decimal key's face depends on the separators.
    for (TJvCalcButton* button : m_buttons) {
        if (button->Kind() == CalcKeyKind::cbDcm)
            button->setText(Face(button->Kind(), Separators()));
    }
}

void TJvCalculatorPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The keys take the panel's font again and keep their own colours.
    if (event->type() == QEvent::FontChange) {
        for (TJvCalcButton* button : m_buttons)
            button->setFont(font());
    }
}

TJvLocCalculator::TJvLocCalculator(QWidget* parent) : TJvCalculatorPanel(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TJvLocCalculator::paintEvent(QPaintEvent* event)
{
    TJvCalculatorPanel::paintEvent(event);
    // A raised bevel one pixel wide.
    QPainter p(this);
    // Shrinking by one pixel keeps the right and bottom lines inside the widget; light on the top
    // and left edges and dark on the others give a raised look.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace kalvo
