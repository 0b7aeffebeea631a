/*
 * Implements the numeric field's value rules without any window. Typed or pasted text is passed
 * through NormalizeNumberText before it is read, so ReadEditText, ParseEditText and
 * IsAcceptableKey see only the decimal separator and no thousands separators. ClampValue applies
 * the ValueLimits conventions. IsAcceptableKey builds the text a keystroke would produce with
 * CandidateText, then accepts it only if its decimal places, syntax and sign fit. The layout
 * helpers compute where the painted text starts and how much room it has.
 */
#include "NumEditLogic.h"

#include "core/Errors.h"

#include <QList>

#include <algorithm>

namespace kalvo {

namespace {

// The text without the spaces (only those) at its start and end.
QStringView WithoutSpacesAround(QStringView text)
{
    // Only the space character is trimmed; tabs and other whitespace stay in the text.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    qsizetype start = 0;
    while (start < end && text[start] == u' ')
        ++start;
    return text.mid(start, end - start);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString FixedPattern(unsigned decimalPlaces)
{
    QString pattern = QStringLiteral("0");
    // FixedPattern(2) gives "0.00", and FixedPattern(0) gives "0".
    if (decimalPlaces > 0)
        pattern += u'.' + QString(static_cast<qsizetype>(decimalPlaces), u'0');
    return pattern;
}

} // namespace

QString NormalizeNumberText(QStringView text, NumberSeparators separators)
{
    QString s = WithoutSpacesAround(text).toString();

    // When both separators are the same character, nothing is removed, because that character has
    // to stay the decimal separator.
    if (separators.Decimal != separators.Thousands)
        s.remove(separators.Thousands);
    const auto isSeparator = [&](QChar c) {
        return separators.Decimal == c || separators.Thousands == c;
    };
    // With German separators (decimal ",", thousands "."), " 1.234,5 " is trimmed to "1.234,5" and
    // loses "." to become "1234,5"; neither "." nor "," is replaced, since both are separators.
    // With decimal "," and thousands " ", "1.5" becomes "1,5".
    if (!isSeparator(u'.'))
        s.replace(u'.', separators.Decimal);
    if (!isSeparator(u','))
        s.replace(u',', separators.Decimal);

    // An empty field reads as 0, and a lone minus reads as -0.
    if (s.isEmpty())
        return QStringLiteral("0");
    if (s == u"-")
        return QStringLiteral("-0");
    return s;
}

bool IsWellGrouped(QStringView text, NumberSeparators separators)
{
    const QChar group = separators.Thousands;
    if (separators.Decimal == group || !text.contains(group))
        return true;
    text = WithoutSpacesAround(text);
    const qsizetype end = text.size();
    qsizetype start = 0;
    if (start < end && (text[start] == u'+' || text[start] == u'-'))
        ++start;
    // The integer digits end where normalising puts the decimal separator, or at the exponent.
    qsizetype integerEnd = start;
    // MapSeparatorKey lets a "," or "." that is not the thousands separator end the integer part,
    // just as normalising would turn it into the decimal separator.
    while (integerEnd < end &&
           MapSeparatorKey(text[integerEnd], separators) != separators.Decimal &&
           text[integerEnd] != u'E' && text[integerEnd] != u'e')
        ++integerEnd;
    // A group separator after the integer part fails: German "1,234.5" has its integer part end at
    // ",", and the rest still contains ".".
    if (text.mid(integerEnd, end - integerEnd).contains(group))
        return false;
    const QStringView integer = text.mid(start, integerEnd - start);
    if (!integer.contains(group))
        return true;
    const QList<QStringView> groups = integer.split(group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView digits = groups[i];
        // The first group has one to three digits and every later group exactly three: German
        // "1.234.567" splits into "1", "234" and "567" and passes, while "12.34" fails on "34".
        const bool sized = i == 0 ? digits.size() >= 1 && digits.size() <= 3 : digits.size() == 3;
        if (!sized || !std::all_of(digits.begin(), digits.end(), IsDigit))
            return false;
    }
    // No grouping program writes a leading zero group: "0.123" is a decimal fraction.
    return groups.front()[0] != u'0';
}

std::optional<long double> IsNumberText(QStringView text, NumberSeparators separators)
{
    for (const QChar c : text) {
        if (!(IsDigit(c) || c == u'+' || c == u'-' || c == u'E' || c == u'e' ||
              c == separators.Decimal))
            return std::nullopt;
    }
    // The whole text: a check of its start alone would let in keys that leave a text which no
    // longer reads as a number.
    return ReadNumber(text, separators);
}

long double ClampValue(long double v, ValueLimits limits, bool raiseIfChanged,
                       unsigned decimalPlaces, NumberSeparators separators)
{
    const long double min = limits.MinValue, max = limits.MaxValue;
    long double result = v;
    // Limits {0, 100} clamp both ways. Limits {5, 0} only raise: 3 becomes 5, 100 stays. Limits
    // {0, -5} only lower. Equal limits, or min > max with neither limit 0, leave v unchanged.
    if (min < max) {
        result = v < min ? min : v > max ? max : v;
    } else if (min > max && max == 0) {
        result = v < min ? min : v;
    } else if (min > max && min == 0) {
        result = v > max ? max : v;
    }
    // With raiseIfChanged, a value outside the limits throws instead of being clamped.
    if (raiseIfChanged && result != v)
        throw ERangeError(RangeErrorMessage(limits, decimalPlaces, separators));
    return result;
}

QString RangeErrorMessage(ValueLimits limits, unsigned decimalPlaces, NumberSeparators separators)
{
    const QString pattern = FixedPattern(decimalPlaces);
    return QStringLiteral("Wert muss zwischen %1 und %2 liegen")
        .arg(FormatNumber(pattern, limits.MinValue, separators),
             FormatNumber(pattern, limits.MaxValue, separators));
}

std::optional<long double> ReadEditText(QStringView text, ValueLimits limits,
                                        unsigned decimalPlaces, NumberSeparators separators)
{
    // Unreadable text gives nothing here; ParseEditText leaves that case to TextToNumber. Neither
    // function raises for a value outside the limits.
    const auto value = ReadNumber(NormalizeNumberText(text, separators), separators);
    if (!value)
        return std::nullopt;
    return ClampValue(*value, limits, false, decimalPlaces, separators);
}

long double ParseEditText(QStringView text, ValueLimits limits, unsigned decimalPlaces,
                          NumberSeparators separators)
{
    const long double value = TextToNumber(NormalizeNumberText(text, separators), separators);
    return ClampValue(value, limits, false, decimalPlaces, separators);
}

QString EditPattern(unsigned decimalPlaces)
{
    QString pattern = QStringLiteral("0");
    if (decimalPlaces > 0)
        pattern += u'.' + QString(static_cast<qsizetype>(decimalPlaces), u'#');
    return pattern;
}

QString EditText(long double value, unsigned decimalPlaces, bool zeroEmpty,
                 NumberSeparators separators)
{
    // -0 also compares equal to 0, so it gives an empty text too.
    if (value == 0 && zeroEmpty)
        return {};
    return FormatNumber(EditPattern(decimalPlaces), value, separators);
}

QString FormatForDisplay(long double value, QStringView displayFormat, NumberSeparators separators)
{
    if (!displayFormat.isEmpty())
        return FormatNumber(displayFormat, value, separators);
    return GeneralNumberText(value, 15, separators);
}

QString CandidateText(QStringView text, qsizetype selectionStart, qsizetype selectionEnd, QChar key)
{
    // Positions are clamped, and an end before the start is raised to it: CandidateText("12", 1,
    // 0, '5') gives "152".
    selectionStart = std::clamp<qsizetype>(selectionStart, 0, text.size());
    selectionEnd = std::clamp<qsizetype>(selectionEnd, selectionStart, text.size());
    QString candidate;
    candidate.reserve(text.size() + 1);
    candidate += text.left(selectionStart);
    candidate += key;
    candidate += text.mid(selectionEnd);
    return candidate;
}

bool IsAcceptableKey(QStringView text, qsizetype selectionStart, qsizetype selectionEnd, QChar key,
                     unsigned decimalPlaces, ValueLimits limits, NumberSeparators separators)
{
    const QString candidate =
        NormalizeNumberText(CandidateText(text, selectionStart, selectionEnd, key), separators);

    // Decimals are counted up to an exponent that follows the separator, or else up to the end.
    // With 2 places, German "1,234" has 3 and is refused, while "1,2E5" counts 1.
    const qsizetype point = candidate.indexOf(separators.Decimal);
    if (point >= 0) {
        qsizetype exponent = candidate.indexOf(u'E', 0, Qt::CaseInsensitive);
        if (exponent <= point)
            exponent = candidate.size();
        if (exponent - point - 1 > static_cast<qsizetype>(decimalPlaces))
            return false;
    }

    const auto value = IsNumberText(candidate, separators);
    if (!value)
        return false;
    // A minus is refused only when the limits exclude negatives. A lone "-" normalises to "-0",
    // which is not below 0, so typing it first is always let in.
    if (*value < 0 && limits.MinValue >= 0 && limits.MaxValue > 0)
        return false;
    return true;
}

QChar MapSeparatorKey(QChar key, NumberSeparators separators)
{
    // A "," or "." that is the thousands separator stays as it is.
    if ((key == u',' || key == u'.') && key != separators.Thousands)
        return separators.Decimal;
    return key;
}

bool IsCalculatorKey(QChar key, NumberSeparators separators)
{
    // The thousands separator never goes to the calculator, even when it is "," or ".", which the
    // switch below would otherwise accept.
    if (key == separators.Thousands)
        return false;
    // Upper-casing lets "c", "q" and "r" count as "C", "Q" and "R".
    const QChar upper = key.toUpper();
    if (upper == separators.Decimal || IsDigit(upper))
        return true;
    switch (upper.unicode()) {
    case 8:
    case 13:
    case u'%':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u'=':
    case u'C':
    case u'Q':
    case u'R':
    case u'_':
        return true;
    default:
        return false;
    }
}

QString GroupIntegerDigits(QStringView text, bool grouping, NumberSeparators separators)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    qsizetype end = start;
    while (end < text.size() && text[end] != separators.Decimal && text[end] != u'E' &&
           text[end] != u'e')
        ++end;

    QString integer;
    int digits = 0;
    // Every character between the sign and the decimal separator or exponent counts as a digit;
    // they are copied from right to left, with a separator before each further group of three.
    // With German separators, "12345" gives "12.345".
    for (qsizetype i = end - 1; i >= start; --i) {
        if (grouping && digits > 0 && digits % 3 == 0)
            integer.prepend(separators.Thousands);
        integer.prepend(text[i]);
        ++digits;
    }
    return text.left(start).toString() + integer + text.mid(end).toString();
}

int DisplayTextLeft(TAlignment alignment, bool popupShown, int clientWidth, int buttonWidth,
                    int textWidth, int leftMargin)
{
    if (popupShown || alignment == TAlignment::taLeftJustify)
        return leftMargin;
    // With a button, one extra pixel is kept between the text and the button.
    const int w = buttonWidth > 0 ? textWidth + 1 : textWidth;
    // Right of the margin even when the text does not fit: an amount cut at its left end reads
    // as a smaller amount ("1.190.000,00" as "190.000,00").
    if (alignment == TAlignment::taRightJustify)
        return std::max(leftMargin, clientWidth - buttonWidth - w - leftMargin - 2);
    return std::max(leftMargin, (clientWidth - buttonWidth - w) / 2);
}

int DisplayTextRoom(int clientWidth, int buttonWidth, int leftMargin)
{
    // Example: client 100, button 20, margin 2 gives 73; a text of that width, right-aligned,
    // starts exactly at the margin.
    return clientWidth - buttonWidth - 2 * leftMargin - 2 - (buttonWidth > 0 ? 1 : 0);
}

} // namespace kalvo
