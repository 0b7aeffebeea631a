/*
 * Checks that RatesInForce, built from the key/value lines of a rate section, gives each catalogue
 * row its applied rate unless a valid line overrides it. The override also replaces the row's list
 * text, which is formatted with German or English number separators. Each rejected line adds one
 * problem string to Problems(), made of "[Saetze]", the key as written and a German message. An
 * empty section leaves every row as the catalogue has it.
 */
#include "core/RateOverrides.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kalvo;

namespace {

using Lines = std::vector<std::pair<QString, QString>>;

// Catalogue row indices used in the cases below; StateCatalogueTest also treats 5 as Estland and
// 23 as Schweiz.
constexpr int Estland = 5, Finnland = 6, Schweiz = 23, Slowakei = 24, Rumaenien = 21;

TEST(RatesInForce, WithoutTheSectionEveryRowIsTheCatalogues)
{
    // Without overrides, the applied rate and the listed text differ for some rows: Schweiz
    // applies 7.7 but lists 8%, and Estland applies 22 but lists 20%.
    const RatesInForce rates = RatesInForce::FromSection(Lines{});
    EXPECT_TRUE(rates.Problems().isEmpty());
    EXPECT_EQ(rates.Rate(Schweiz), 7.7);
    EXPECT_EQ(rates.Rate(Estland), 22);
    EXPECT_EQ(rates.ListText(Schweiz, NumberSeparators::German()), u"Schweiz - 8%");
    EXPECT_EQ(rates.ListText(Estland, NumberSeparators::German()), u"Estland - 20%");
    // Row 0 lists a placeholder instead of a percentage.
    EXPECT_EQ(rates.ListText(0, NumberSeparators::German()), u"EU - (Vorwert %)");
}

TEST(RatesInForce, TheFiveRatesOf2026)
{
    // Keys match whatever their case ("est", "Sk"), and values may use a comma or a dot and carry
    // surrounding spaces (" 24 ").
    const RatesInForce rates = RatesInForce::FromSection(Lines{
        {QStringLiteral("CH"), QStringLiteral("8.1")},
        {QStringLiteral("SF"), QStringLiteral("25,5")},
        {QStringLiteral("est"), QStringLiteral(" 24 ")},
        {QStringLiteral("Sk"), QStringLiteral("23")},
        {QStringLiteral("RO"), QStringLiteral("21.0")},
    });
    // On failure, every reported problem is printed, one per line.
    EXPECT_TRUE(rates.Problems().isEmpty()) << rates.Problems().join(u'\n').toStdString();
    const struct
    {
        int Row;
        double Rate;
        const char16_t* German;
        const char16_t* English;
    } rows[] = {
        {Schweiz, 8.1, u"Schweiz - 8,1%", u"Schweiz - 8.1%"},
        {Finnland, 25.5, u"Finnland - 25,5%", u"Finnland - 25.5%"},
        {Estland, 24, u"Estland - 24%", u"Estland - 24%"},
        {Slowakei, 23, u"Slowakei - 23%", u"Slowakei - 23%"},
        {Rumaenien, 21, u"Rumänien - 21%", u"Rumänien - 21%"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rates.Rate(r.Row), r.Rate) << r.Row;
        // Whole rates print without decimals; fractions use the separator set that is passed in,
        // so 25.5 lists as "25,5" in German and "25.5" in English.
        EXPECT_EQ(rates.ListText(r.Row, NumberSeparators::German()), QString::fromUtf16(r.German));
        EXPECT_EQ(rates.ListText(r.Row, NumberSeparators::English()),
                  QString::fromUtf16(r.English));
    }
    // Rows that no line names keep their catalogue text.
    EXPECT_EQ(rates.ListText(4, NumberSeparators::German()), u"Deutschland - 19%");
}

TEST(RatesInForce, ValuesAndBounds)
{
    // Each case is a section holding a single CH line. A rejected value leaves Schweiz at its
    // catalogue rate of 7.7 with the text "8%". Both bounds, 0 and 100, are accepted.
    const struct
    {
        const char16_t* Value;
        double Rate;             // the rate in force for Schweiz
        const char16_t* Problem; // what is reported, or nothing
        const char16_t* Listed;
    } cases[] = {
        {u"0", 0, nullptr, u"Schweiz - 0%"},
        {u"100", 100, nullptr, u"Schweiz - 100%"},
        {u"8,125", 8.125, nullptr, u"Schweiz - 8,13%"},
        {u"8.10", 8.1, nullptr, u"Schweiz - 8,1%"},
        {u"1.000", 1, nullptr, u"Schweiz - 1%"}, // "." is the decimal separator here
        {u"100.01", 7.7, u"[Saetze] CH: Wert muss zwischen 0 und 100 liegen", u"Schweiz - 8%"},
        {u"-1", 7.7, u"[Saetze] CH: Wert muss zwischen 0 und 100 liegen", u"Schweiz - 8%"},
        {u"abc", 7.7, u"[Saetze] CH: 'abc' ist kein gültiger Gleitkommawert", u"Schweiz - 8%"},
        {u"", 7.7, u"[Saetze] CH: '' ist kein gültiger Gleitkommawert", u"Schweiz - 8%"},
        {u"8,1%", 7.7, u"[Saetze] CH: '8,1%' ist kein gültiger Gleitkommawert", u"Schweiz - 8%"},
        {u"1,234.5", 7.7, u"[Saetze] CH: '1,234.5' ist kein gültiger Gleitkommawert",
         u"Schweiz - 8%"},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf16(c.Value);
        // "8,125" is kept as 8.125 but lists as "8,13%", rounded to two decimals. "1,234.5" is
        // rejected because it mixes both separators.
        const RatesInForce rates = RatesInForce::FromSection(Lines{{QStringLiteral("CH"), value}});
        EXPECT_EQ(rates.Rate(Schweiz), c.Rate) << value.toStdString();
        EXPECT_EQ(rates.Problems(),
                  c.Problem ? QStringList{QString::fromUtf16(c.Problem)} : QStringList{})
            << value.toStdString();
        EXPECT_EQ(rates.ListText(Schweiz, NumberSeparators::German()), QString::fromUtf16(c.Listed))
            << value.toStdString();
    }
}

TEST(RatesInForce, KeysThatNameNoRateAreReportedAndTheFirstLineOfAKeyCounts)
{
    // A key outside the catalogue is reported, and so is EUR, because that row has no rate. For a
    // repeated key only the first line counts, and later lines are ignored without a problem. So
    // "CH 9" is skipped, and "sf 25.5" is skipped after the invalid "SF x".
    const RatesInForce rates = RatesInForce::FromSection(Lines{
        {QStringLiteral("XY"), QStringLiteral("5")},
        {QStringLiteral("EUR"), QStringLiteral("5")},
        {QStringLiteral("ch"), QStringLiteral("8.1")},
        {QStringLiteral("CH"), QStringLiteral("9")},
        {QStringLiteral("SF"), QStringLiteral("x")},
        {QStringLiteral("sf"), QStringLiteral("25.5")},
    });
    EXPECT_EQ(rates.Problems(),
              (QStringList{
                  QStringLiteral("[Saetze] XY: kein Staatskennzeichen der Liste"),
                  QStringLiteral("[Saetze] EUR: EURO hat keinen eigenen Steuersatz"),
                  QStringLiteral("[Saetze] SF: 'x' ist kein gültiger Gleitkommawert"),
              }));
    EXPECT_EQ(rates.Rate(Schweiz), 8.1);
    // 24 is Finnland's catalogue rate, kept because its first line was invalid.
    EXPECT_EQ(rates.Rate(Finnland), 24);
    EXPECT_EQ(rates.ListText(0, NumberSeparators::German()), u"EU - (Vorwert %)");
}

} // namespace
