#include "CalculatorEngine.h"

#include "core/Errors.h"
#include "core/VatComputation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace kalvo {

namespace {

constexpr QChar KeyBackspace = QChar(8);
constexpr QChar KeyEnter = QChar(13);

bool IsOperatorKey(QChar key)
{
    return key == u'+' || key == u'-' || key == u'*' || key == u'/' || key == u'=' || key == u'%' ||
           key == KeyEnter;
}

bool IsResultKey(QChar key)
{
    return key == u'=' || key == u'%' || key == KeyEnter;
}

} // namespace

CalculatorEngine::CalculatorEngine(std::function<void()> beep) : m_beep(std::move(beep)) {}

void CalculatorEngine::SetSeparators(NumberSeparators separators)
{
    if (separators == m_separators)
        return;
    m_separators = separators;
    SeparatorsChanged();
}

void CalculatorEngine::SeparatorsChanged() {}

void CalculatorEngine::ProcessKey(QChar key)
{
    if (key >= u'a' && key <= u'z')
        key = QChar(key.unicode() - (u'a' - u'A'));
    if (m_entryState == TCalcEntryState::cesError && key != u'C')
        return;

    if (key == u',' || key == u'.' || key == m_separators.Decimal) {
        BeginEntry();
        if (!m_displayText.contains(m_separators.Decimal))
            SetDisplayText(m_displayText + m_separators.Decimal);
        return;
    }

    if (key >= u'0' && key <= u'9') {
        DigitKey(key);
    } else if (key == KeyBackspace) {
        BackspaceKey();
    } else if (IsOperatorKey(key)) {
        OperatorKey(key);
    } else if (key == u'C') {
        m_entryState = TCalcEntryState::cesFresh;
        ShowNumber(0.0);
        m_pendingOperator = u'=';
    } else if (key == u'Q') {
        SquareRootKey();
    } else if (key == u'R') {
        ReciprocalKey();
    } else if (key == u'_') {
        // The entry state stays: typing goes on from the reformatted text.
        ShowNumber(-DisplayValue());
    }
}

void CalculatorEngine::LoadNumber(double value)
{
    ShowNumber(value);
    m_entryState = TCalcEntryState::cesFresh;
    m_pendingOperator = u'=';
}

double CalculatorEngine::DisplayValue() const
{
    if (m_entryState == TCalcEntryState::cesError)
        return 0.0;
    // A 15-digit display of a value near the double limit can read back beyond it.
    return StoreDouble(TextToNumber(m_displayText.trimmed(), m_separators));
}

void CalculatorEngine::ShowNumber(double value)
{
    // The display only ever holds a number that reads back; never "INF" or "NAN", and never a
    // value so near the double limit that its rounded digits lie beyond it (1,8E308 for
    // 1.76E308 with two digits), which no later key could read.
    if (std::isnan(value))
        throw EInvalidOp();
    if (std::isinf(value))
        throw EOverflow();
    const QString text = GeneralNumberText(value, std::max(2, m_precision), m_separators);
    const std::optional<long double> shown = ReadNumber(text, m_separators);
    if (!shown || std::fabs(*shown) > DBL_MAX)
        throw EOverflow();
    SetDisplayText(text);
}

void CalculatorEngine::SetDisplayText(const QString& text)
{
    if (text == m_displayText)
        return;
    m_displayText = text;
    DisplayChanged();
}

void CalculatorEngine::DisplayChanged()
{
    if (OnDisplayChanged)
        OnDisplayChanged();
}

void CalculatorEngine::Beep() const
{
    if (m_beepOnError && m_beep)
        m_beep();
}

void CalculatorEngine::BeginEntry()
{
    if (m_entryState != TCalcEntryState::cesFresh)
        return;
    m_entryState = TCalcEntryState::cesEntering;
    SetDisplayText(QStringLiteral("0"));
}

void CalculatorEngine::EnterError()
{
    m_entryState = TCalcEntryState::cesError;
    SetDisplayText(QStringLiteral("Error"));
    Beep();
}

int CalculatorEngine::DigitLimit() const
{
    return std::max(2, m_precision);
}

void CalculatorEngine::DigitKey(QChar digit)
{
    BeginEntry();
    // A lone "0" is replaced, so no number starts with a leading zero. The emptied text is never
    // shown: the digit always fits into it.
    const QString text = m_displayText == u"0" ? QString() : m_displayText;
    if (text.contains(u'E'))
        return;
    const int limit = DigitLimit() + (text.contains(u'-') ? 1 : 0);
    if (text.size() < limit)
        SetDisplayText(text + digit);
    else
        Beep();
}

void CalculatorEngine::BackspaceKey()
{
    BeginEntry();
    const qsizetype n = m_displayText.size();
    if (n <= 1 || (n == 2 && m_displayText.front() == u'-'))
        SetDisplayText(QStringLiteral("0"));
    else
        SetDisplayText(m_displayText.left(n - 1));
}

void CalculatorEngine::OperatorKey(QChar key)
{
    if (m_entryState == TCalcEntryState::cesEntering) {
        m_entryState = TCalcEntryState::cesFresh;
        long double x = DisplayValue();
        const long double operand = m_operand;
        if (key == u'%') {
            if (m_pendingOperator == u'*' || m_pendingOperator == u'/')
                x = x / 100;
            else if (m_pendingOperator == u'+' || m_pendingOperator == u'-')
                x = (operand * x) / 100;
        }
        // The result is checked against the double range before anything of it is shown.
        if (m_pendingOperator == u'*') {
            ShowNumber(StoreDouble(operand * x));
        } else if (m_pendingOperator == u'+') {
            ShowNumber(StoreDouble(operand + x));
        } else if (m_pendingOperator == u'-') {
            ShowNumber(StoreDouble(operand - x));
        } else if (m_pendingOperator == u'/') {
            if (x == 0)
                EnterError();
            else
                ShowNumber(StoreDouble(operand / x));
        }
    }
    // Read back from the display, so results are carried on with the display's digits. Read
    // before storing anything, so a display that does not read leaves operator and operand.
    const double operand = DisplayValue();
    m_pendingOperator = key;
    m_operand = operand;
    if (IsResultKey(key) && OnResultKey)
        OnResultKey();
}

void CalculatorEngine::SquareRootKey()
{
    m_entryState = TCalcEntryState::cesFresh;
    const double v = DisplayValue();
    if (v < 0.0)
        EnterError();
    else
        ShowNumber(StoreDouble(std::sqrt(static_cast<long double>(v))));
}

void CalculatorEngine::ReciprocalKey()
{
    m_entryState = TCalcEntryState::cesFresh;
    const double v = DisplayValue();
    if (v == 0.0)
        EnterError();
    else
        ShowNumber(StoreDouble(1.0L / v)); // the reciprocal of a subnormal overflows
}

} // namespace kalvo
