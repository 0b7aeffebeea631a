/*
 * Turns the record table into positioned text for one printed page and into tab-separated
 * clipboard text. Print positions use a fixed page height of 6777 units, scaled to the printable
 * height of h device pixels. The totals are recomputed from the cells' text, so a cell that does
 * not read back as a number ends the layout early with a message.
 */
#include "TableTransfer.h"

#include "core/Errors.h"

namespace kalvo {

namespace {

using Extended = long double;

// Trunc(factor * s), the product formed in the extended format.
int Scaled(Extended factor, double s)
{
    // The product is truncated, not rounded.
    return static_cast<int>(factor * s);
}

// The text right-aligned in at least width characters ("%4s", "%15s", "%5s").
QString Pad(const QString& text, int width)
{
    return text.rightJustified(width, u' ', false);
}

} // namespace

PrintLayout TablePrintLayout(const RecordTable& table, int tabellenZeile, int h,
                             NumberSeparators separators)
{
    PrintLayout layout;
    const double s = static_cast<double>(h) / 6777.0;
    layout.S = s;
    // With h 3388, s is about 0.49993, so 600 units give x 299 rather than 300.
    const int x = Scaled(600, s);
    auto& items = layout.Items;

    items.push_back({x, Scaled(200, s), QStringLiteral("Umsatzsteuerberechnungen")});
    items.push_back({x, Scaled(600, s),
                     Pad(QStringLiteral("Nr."), 4) + Pad(table.Cell(0, 0), 15) +
                         Pad(table.Cell(1, 0), 15) + Pad(table.Cell(2, 0), 15) +
                         Pad(table.Cell(3, 0), 5)});

    std::array<double, 3> sums{0, 0, 0};
    // Rows 1 to TabellenZeile - 1 hold the written lines; row 0 is the header, already printed.
    for (int i = 1; i <= tabellenZeile - 1; ++i) {
        items.push_back({x, Scaled(Extended(100) * i + 800, s),
                         Pad(QString::number(i), 4) + Pad(table.Cell(0, i), 15) +
                             Pad(table.Cell(1, i), 15) + Pad(table.Cell(2, i), 15) +
                             Pad(table.Cell(3, i), 5) + QStringLiteral(" %")});
        for (int column = 0; column < 3; ++column) {
            const auto value = ReadNumber(table.Cell(column, i), separators);
            if (!value) {
                layout.Failure = EConvertError::NotAFloat(table.Cell(column, i)).Message();
                return layout;
            }
            // The running sum is rounded back to double after each cell is added.
            sums[column] = static_cast<double>(sums[column] + *value);
        }
    }

    // The totals sit two line steps below the last line. With s 1 and TabellenZeile 3, the lines
    // print at 900 and 1000 and the totals at 800 + 400 = 1200.
    const int totalsY = Scaled(800, s) + static_cast<int>(Extended(tabellenZeile + 1) * s * 100);
    QString totals = Pad(QStringLiteral("ges."), 4);
    for (const double sum : sums)
        totals += Pad(FormatNumber(u"##0.00", sum, separators), 15);
    items.push_back({x, totalsY, totals});
    return layout;
}

QString TableClipboardText(const RecordTable& table, int tabellenZeile)
{
    QString text;
    // Row 0 is the header, so TabellenZeile 1 gives the header line alone.
    for (int r = 0; r < tabellenZeile; ++r) {
        text += table.Cell(0, r) + u'\t' + table.Cell(1, r) + u'\t' + table.Cell(2, r) + u'\t' +
                table.Cell(3, r) + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace kalvo
