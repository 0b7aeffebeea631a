/*
 * Builds the rate each catalogue row applies, starting from the catalogue and taking over good
 * lines of the [Saetze] section. The constructor copies every row's built-in rate. FromSection
 * starts from those and replaces a row's rate only when the key names a state with its own rate
 * and its value reads and lies in 0..100. Every rejected line is recorded with its key. ListText
 * rebuilds an overridden row's list text from the catalogue name and the rate in force.
 */
#include "RateOverrides.h"

#include "Errors.h"

namespace kalvo {

namespace {

// Compares with each row's letter code in catalogue order, ignoring case: "ch" finds row 23.
std::optional<int> RowOfLetterCode(QStringView code)
{
    for (const TStateEntry& row : StateCatalogue) {
        if (row.LetterCode.compare(code, Qt::CaseInsensitive) == 0)
            return row.Index;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> ReadSectionRate(QStringView value)
{
    QString text = value.trimmed().toString();
    text.replace(u',', u'.');
    const std::optional<long double> rate = ReadNumber(text, NumberSeparators::English());
    if (!rate)
        return std::nullopt;
    return static_cast<double>(*rate);
}

RatesInForce::RatesInForce()
{
    // Uses row.Index as the array slot, so each row's Index must equal its position. EURO's slot
    // gets its catalogue rate 0, and m_given stays all false.
    for (const TStateEntry& row : StateCatalogue)
        m_rates[static_cast<std::size_t>(row.Index)] = row.Rate;
}

RatesInForce RatesInForce::FromSection(std::span<const std::pair<QString, QString>> lines)
{
    RatesInForce rates;
    std::array<bool, StateCount> seen{};
    for (const auto& [key, value] : lines) {
        const QString line = QStringLiteral("[Saetze] ") + key + QStringLiteral(": ");
        const std::optional<int> row = RowOfLetterCode(key);
        if (!row) {
            rates.m_problems << line + QStringLiteral("kein Staatskennzeichen der Liste");
            continue;
        }
        // EURO is rejected before the duplicate check, so every EURO line is reported, not only
        // the first.
        if (!StateCatalogue[static_cast<std::size_t>(*row)].HasRate) {
            rates.m_problems << line + QStringLiteral("EURO hat keinen eigenen Steuersatz");
            continue;
        }
        // std::exchange marks the row and returns the old mark. A repeated key is therefore
        // skipped without a problem entry. Because the mark is set before the value is read, a
        // first line with a bad value also makes a later good line of that key be ignored.
        if (std::exchange(seen[static_cast<std::size_t>(*row)], true))
            continue;
        const std::optional<double> rate = ReadSectionRate(value);
        if (!rate) {
            rates.m_problems << line + EConvertError::NotAFloat(value).Message();
            continue;
        }
        // The negated form also rejects NaN and an infinity from narrowing. 100 is accepted and
        // 100.5 is rejected.
        if (!(*rate >= 0 && *rate <= 100)) {
            rates.m_problems << line + QStringLiteral("Wert muss zwischen 0 und 100 liegen");
            continue;
        }
        rates.m_rates[static_cast<std::size_t>(*row)] = *rate;
        rates.m_given[static_cast<std::size_t>(*row)] = true;
    }
    return rates;
}

bool RatesInForce::Overridden(int row) const
{
    // row must lie in 0..StateCount-1; nothing checks it.
    return m_given[static_cast<std::size_t>(row)];
}

QString RatesInForce::ListText(int row, NumberSeparators separators) const
{
    const TStateEntry& entry = StateCatalogue[static_cast<std::size_t>(row)];
    if (!Overridden(row))
        return entry.ListText.toString();
    // The name is the text before the first " - ". "Schweiz - 8%" with the rate 8.1 becomes
    // "Schweiz - 8,1%" under German separators, and CH=8 still gives the rebuilt "Schweiz - 8%".
    const QStringView name = entry.ListText.left(entry.ListText.indexOf(u" - "));
    return name.toString() + QStringLiteral(" - ") + FormatNumber(u"0.##", Rate(row), separators) +
           u'%';
}

} // namespace kalvo
