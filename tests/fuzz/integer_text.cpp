// The settings file's integers: ReadInteger and StrToInt against std::from_chars on a copy of
// the text and against integers built from known pieces; whatever is accepted prints back and
// reads back equal; decimal numbers outside 32 bits are refused.
//
// Input: [flags] [8 bytes of a 64-bit integer] [text]
//   flags bit 0: the text is UTF-16 (little-endian code units) instead of UTF-8.
// The whole input is also taken as the pieces of a built integer (BuildInteger): blanks and
// sign, form, leading zeros and case, a magnitude and its shift, and maybe a character that
// breaks the form.

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "core/IntegerText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

using namespace kalvo;
using namespace kalvo::fuzz;

namespace {

// A 32-bit two's complement pattern as the signed value it stands for.
std::int32_t FromBits(std::uint64_t bits)
{
    const std::int64_t low = std::int64_t(bits & 0xFFFFFFFFu);
    return std::int32_t(low >= 0x80000000 ? low - 0x100000000 : low);
}

// A signed decimal number, when it lies within the 32-bit range.
std::optional<std::int32_t> Fits32(bool negative, std::uint64_t magnitude)
{
    if (magnitude > std::uint64_t(1) << 32)
        return std::nullopt;
    const std::int64_t v = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(v);
}

// The integer form read by std::from_chars, not by a scanner of our own: ASCII only; the blanks in
// front, one sign and a "$", "0x" or "0X" prefix (base 16) are taken off a copy, and from_chars
// must take all the rest as an unsigned number. Decimal values must fit the signed 32 bits,
// hexadecimal ones any 32-bit pattern (negated for "-").
std::optional<std::int32_t> ReferenceRead(QStringView text)
{
    std::string copy;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        copy += char(c.unicode());
    }
    std::string_view v = copy;
    v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
    const bool negative = v.starts_with('-');
    if (v.starts_with('-') || v.starts_with('+'))
        v.remove_prefix(1);
    int base = 10;
    for (const std::string_view prefix : {"$", "0x", "0X"}) {
        if (v.starts_with(prefix)) {
            v.remove_prefix(prefix.size());
            base = 16;
            break;
        }
    }
    std::uint64_t magnitude = 0;
    const auto read = std::from_chars(v.data(), v.data() + v.size(), magnitude, base);
    if (v.empty() || read.ec != std::errc() || read.ptr != v.data() + v.size())
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        return FromBits(negative ? -magnitude : magnitude);
    }
    return Fits32(negative, magnitude);
}

// An integer text built from known pieces (blanks, sign, prefix, leading zeros, the digits of a
// magnitude written by std::to_chars in either case) with the value they make, or a text made
// unreadable by a character that has no place where it stands.
struct BuiltInteger
{
    QString Text;
    std::optional<std::int32_t> Value;
};

BuiltInteger BuildInteger(ByteReader& in)
{
    const std::uint8_t frame = in.Byte(), form = in.Byte();
    std::uint64_t magnitude = 0;
    for (int i = 0; i < 8; ++i)
        magnitude = magnitude << 8 | in.Byte();
    magnitude >>= in.Byte() % 64; // small magnitudes as often as large ones

    const int base = form & 3 ? 16 : 10;
    const char* const prefixes[] = {"", "$", "0x", "0X"};
    const char* const prefix = prefixes[form & 3];
    const char sign = "\0+-\0"[(frame >> 2) & 3];
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), magnitude, base);
    std::string number(digits, written.ptr);
    if (form & 4)
        std::transform(number.begin(), number.end(), number.begin(), ::toupper);
    const bool noDigits = (form >> 3 & 7) == 7;
    if (noDigits)
        number.clear();
    else
        number.insert(0, (form >> 3) & 3, '0');

    std::string core = std::string(sign ? 1 : 0, sign) + prefix + number;
    BuiltInteger b;
    if (!noDigits) {
        const bool negative = sign == '-';
        if (base == 16 && magnitude <= 0xFFFFFFFFu)
            b.Value = FromBits(negative ? -magnitude : magnitude);
        if (base == 10)
            b.Value = Fits32(negative, magnitude);
    }
    QString text = QString(frame & 3, u' ') + QString::fromLatin1(core);
    if (frame >> 6 == 3) {
        // A character that breaks the form wherever it is put into the number; a blank breaks it
        // inside the number and behind it.
        const std::uint8_t kind = in.Byte(), where = in.Byte();
        const QChar never[] = {u'g', u'_', u'.', u'\u00A0', u'\u0663', u'\t'};
        const qsizetype start = frame & 3;
        if (kind & 1)
            text.insert(
                std::min(start + 1 + where % std::max<qsizetype>(core.size(), 1), text.size()),
                u' ');
        else
            text.insert(start + where % (core.size() + 1), never[(kind >> 1) % std::size(never)]);
        b.Value.reset();
    }
    b.Text = text;
    return b;
}

std::string Show(std::optional<std::int32_t> v)
{
    return v ? std::to_string(*v) : std::string("refused");
}

void Check(QStringView text)
{
    const auto value = ReadInteger(text);
    const auto expected = ReferenceRead(text);
    if (value != expected)
        Fail("ReadInteger reads the integer form",
             "text " + Quote(text) + ": " + Show(value) + ", expected " + Show(expected));
    try {
        const std::int32_t v = StrToInt(text);
        if (!value || v != *value)
            Fail("StrToInt gives what ReadInteger gives", "text " + Quote(text));
    } catch (const EConvertError& e) {
        if (value)
            Fail("StrToInt accepts what ReadInteger accepts", "text " + Quote(text));
        if (e.Message() !=
            u'\'' + text.toString() + QStringLiteral("' ist kein gültiger Integerwert"))
            Fail("StrToInt's message names the text", Quote(e.Message()));
    }
    if (!value)
        return;

    // What is accepted prints back, in decimal and in both hexadecimal forms, and reads back.
    const auto bits = static_cast<std::uint32_t>(*value);
    const QString printed[] = {
        QString::number(*value),
        QStringLiteral("  ") + QString::number(*value),
        u'$' + QString::number(bits, 16).toUpper(),
        QStringLiteral("0x") + QString::number(bits, 16),
    };
    for (const QString& p : printed) {
        if (ReadInteger(p) != value)
            Fail("an accepted integer printed back reads back equal",
                 "text " + Quote(text) + " read " + std::to_string(*value) + ", printed " +
                     Quote(p) + " reads " + Show(ReadInteger(p)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint8_t flags = in.Byte();
    std::int64_t wide = 0;
    const std::string_view raw = in.Bytes(sizeof wide);
    std::memcpy(&wide, raw.data(), raw.size());
    const std::string_view rest = in.Rest();

    QString text;
    if (flags & 1) {
        for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
            text += QChar(char16_t(std::uint8_t(rest[i]) | std::uint8_t(rest[i + 1]) << 8));
    } else {
        text = QString::fromUtf8(rest);
    }
    Check(text);

    // A decimal number is accepted exactly when it fits 32 bits.
    const QString decimal = QString::number(wide);
    const auto read = ReadInteger(decimal);
    const bool fits = wide >= std::numeric_limits<std::int32_t>::min() &&
                      wide <= std::numeric_limits<std::int32_t>::max();
    if (fits ? read != std::int32_t(wide) : read.has_value())
        Fail("decimal texts read within 32 bits and are refused outside",
             "text " + Quote(decimal) + ": " + Show(read));
    Check(decimal);

    // The same bytes once more, as the pieces of an integer built to be read.
    ByteReader builder(data, size);
    const BuiltInteger built = BuildInteger(builder);
    const auto builtRead = ReadInteger(built.Text);
    if (builtRead != built.Value)
        Fail("ReadInteger reads a built integer as its pieces say",
             "text " + Quote(QStringView(built.Text)) + ": " + Show(builtRead) + ", expected " +
                 Show(built.Value));
    Check(built.Text);
    return 0;
}
