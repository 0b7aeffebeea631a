/*
 * Keeps net, VAT and gross consistent with the rate in a TCalcState. Each Compute function stores
 * the driving amount, then derives the other two in long double from the stored doubles, storing
 * and setting each in turn. StoreDouble and Divide raise the program's arithmetic errors where the
 * result would become infinite or undefined.
 */
#include "VatComputation.h"

#include "Errors.h"

#include <cmath>

namespace kalvo {

namespace {

using Extended = long double;

} // namespace

double StoreDouble(long double x)
{
    const double d = static_cast<double>(x);
    // Only an infinity created by narrowing raises. An x that is already infinite, or NaN, passes
    // through unchanged.
    if (std::isinf(d) && std::isfinite(x))
        throw EOverflow();
    return d;
}

long double Divide(long double a, long double b)
{
    // 0 / 0 raises EInvalidOp, and any other a over 0 raises EZeroDivide.
    if (b == 0) {
        if (a == 0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return a / b;
}

double RateFromText(QStringView text, NumberSeparators separators)
{
    if (text.isEmpty())
        return 0;
    return StoreDouble(TextToNumber(text, separators));
}

QString RateText(double rate, NumberSeparators separators)
{
    return FormatNumber(u"0.0", rate, separators);
}

void ReadRate(TCalcState& state, QStringView rateText, NumberSeparators separators)
{
    state.Satz = RateFromText(rateText, separators);
}

void ComputeFromNet(TCalcState& state, long double net, AmountFields& fields)
{
    state.Netto = StoreDouble(net);
    state.Steuer = StoreDouble(Extended(state.Netto) * state.Satz / 100);
    fields.SetVatValue(state.Steuer);
    // Gross adds the stored, rounded VAT, not its extended value.
    state.Brutto = StoreDouble(Extended(state.Steuer) + state.Netto);
    fields.SetGrossValue(state.Brutto);
}

void ComputeFromVat(TCalcState& state, long double vat, AmountFields& fields)
{
    state.Steuer = StoreDouble(vat);
    // VAT 19 at rate 19 gives 1900 / 19 = 100 net. At rate 0 a non-zero VAT raises EZeroDivide
    // after Steuer is already stored.
    state.Netto = StoreDouble(Divide(100 * Extended(state.Steuer), state.Satz));
    fields.SetNetValue(state.Netto);
    state.Brutto = StoreDouble(Extended(state.Steuer) + state.Netto);
    fields.SetGrossValue(state.Brutto);
}

void ComputeFromGross(TCalcState& state, long double gross, AmountFields& fields)
{
    state.Brutto = StoreDouble(gross);
    // Gross 119 at rate 19 gives 119 * 19 / 119 = 19 VAT and 100 net. Rate -100 divides by zero.
    state.Steuer =
        StoreDouble(Divide(Extended(state.Brutto) * state.Satz, Extended(state.Satz) + 100));
    fields.SetVatValue(state.Steuer);
    state.Netto = StoreDouble(Extended(state.Brutto) - state.Steuer);
    fields.SetNetValue(state.Netto);
}

void SpinUp(TCalcState& state)
{
    state.Satz = StoreDouble(Extended(state.Satz) + 1);
}

void SpinDown(TCalcState& state)
{
    const double lowered = StoreDouble(Extended(state.Satz) - 1);
    // A rate of 0.5 goes to -0.5 and is clamped to 0.
    state.Satz = lowered >= 0 ? lowered : 0;
}

QChar MapRateKey(QChar key, NumberSeparators separators)
{
    if (key != u',' && key != u'.')
        return key;
    // German separators write 0 as "0,0", which selects the comma.
    return FormatNumber(u"0.0", 0, separators) == u"0,0" ? QChar(u',') : QChar(u'.');
}

} // namespace kalvo
