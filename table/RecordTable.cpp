/*
 * Keeps the table as text cells, with row 0 as the header, and moves the caller's TabellenZeile
 * counter in step with the row count. Amounts are stored already formatted by FormatNumber, so the
 * separators shown are the ones in use when a line was written.
 */
#include "RecordTable.h"

namespace kalvo {

namespace {

constexpr QStringView AmountPattern = u"##0.00";
constexpr QStringView RatePattern = u"##0.#";

} // namespace

void RecordTable::SetRowCount(int count)
{
    // A negative count gives no rows; growing keeps the existing rows and appends empty ones.
    m_rows.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void RecordTable::WritePlaceholder(QStringView amountPattern, QStringView ratePattern,
                                   NumberSeparators separators)
{
    const QString zero = FormatNumber(amountPattern, 0, separators);
    // Row 1 must already exist; every caller sets the row count to 2 first.
    m_rows[1] = {zero, zero, zero, FormatNumber(ratePattern, 0, separators)};
}

void RecordTable::SetUp(TCalcState& state, NumberSeparators separators)
{
    state.TabellenZeile = 1;
    SetRowCount(2);
    m_rows[0] = {QStringLiteral("Netto"), QStringLiteral("Brutto"), QStringLiteral("USt"),
                 QStringLiteral("%")};
    const QString zero = FormatNumber(u"###,##0.00", 0, separators);
    m_rows[1] = {zero, zero, zero, FormatNumber(u"###,##0.#", state.Satz, separators)};
}

bool RecordTable::AddLine(TCalcState& state, const TableLine& line, NumberSeparators separators)
{
    // Written as a negation so that a NaN net amount, for which every comparison is false, is
    // refused along with zero and negatives.
    if (!(line.Netto > 0))
        return false;
    const int r = state.TabellenZeile;
    // Rows past the row count are not part of the table; make room for the new one.
    if (static_cast<int>(m_rows.size()) <= r)
        SetRowCount(r + 1);
    m_rows[r] = {FormatNumber(AmountPattern, line.Netto, separators),
                 FormatNumber(AmountPattern, line.Brutto, separators),
                 FormatNumber(AmountPattern, line.Steuer, separators),
                 FormatNumber(RatePattern, line.Satz, separators)};
    state.TabellenZeile = r + 1;
    // Afterwards the row count equals the new counter: adding at row 1 gives TabellenZeile 2 and
    // two rows.
    SetRowCount(state.TabellenZeile);
    return true;
}

void RecordTable::DeleteLastLine(TCalcState& state, NumberSeparators separators)
{
    // With two or more lines, dropping the last one only shrinks the rows; otherwise the counter
    // stays at 1 and row 1 is rewritten.
    if (state.TabellenZeile > 2) {
        --state.TabellenZeile;
        SetRowCount(state.TabellenZeile);
        return;
    }
    state.TabellenZeile = 1;
    SetRowCount(2);
    WritePlaceholder(u"###,##0.00", u"###,##0.#", separators);
}

void RecordTable::Clear(TCalcState& state, NumberSeparators separators)
{
    SetRowCount(2);
    state.TabellenZeile = 1;
    WritePlaceholder(AmountPattern, RatePattern, separators);
}

} // namespace kalvo
