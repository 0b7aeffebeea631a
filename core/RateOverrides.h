// Rates the user brings up to date: the optional section [Saetze] of the settings file, with the
// letter codes of the states as keys ("CH=8.1") and rates in percent as values.
#pragma once

#include "NumberText.h"
#include "StateCatalogue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace kalvo {

inline constexpr QStringView RatesSection = u"Saetze";

// The rate each row applies: the catalogue's, or the section's where it gives a good one.
class RatesInForce
{
public:
    RatesInForce();

    // Reads the section's lines (key, value) in file order. A value that does not read or lies
    // outside 0..100, a key that names no state and EURO's key leave the built-in rates; each is
    // described in Problems(), naming its line ("[Saetze] CH: 'abc' ist kein gültiger
    // Gleitkommawert"). The first line of a key counts, as everywhere in the file.
    static RatesInForce FromSection(std::span<const std::pair<QString, QString>> lines);

    double Rate(int row) const { return m_rates[static_cast<std::size_t>(row)]; }
    // Whether the section gave the row's rate.
    bool Overridden(int row) const;
    const QStringList& Problems() const { return m_problems; }

    // The row's line in the rate list: the catalogue's text, or for an overridden rate its name
    // with the rate in force ("Schweiz - 8,1%", at most two decimals, no trailing zeros).
    QString ListText(int row, NumberSeparators separators) const;

private:
    std::array<double, StateCount> m_rates{};
    std::array<bool, StateCount> m_given{}; // the section gave this row's rate
    QStringList m_problems;
};

// A rate as the section writes it: "." or "," as the decimal separator, whatever the locale.
std::optional<double> ReadSectionRate(QStringView value);

} // namespace kalvo
