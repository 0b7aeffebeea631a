/*
 * Parses INI text into a vector of raw lines, then reads or edits it by scanning those lines from
 * the top, so each line keeps its bytes. Value and SetValue share the same helpers: a '[' line
 * opens a section, ASCII letters compare without case, and blank lines, ';' or '#' lines and lines
 * without '=' are not keys. A BOM on the first line is ignored, but only for matching. Both stop
 * at the end of the first section with the wanted name. Serialize ends every line with '\n', so
 * CRLF input comes back with LF endings.
 */
#include "IniDocument.h"

namespace kalvo {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Only spaces and tabs count as blanks; an all-blank line trims to empty.
std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Folds ASCII A-Z only; every other byte, UTF-8 sequences included, must match exactly, so "Ä" and
// "ä" differ.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view WithoutBom(std::string_view line, std::size_t index)
{
    // Only the first line can carry a BOM. The stored line keeps it, so Serialize writes it back.
    if (index == 0 && line.substr(0, Utf8Bom.size()) == Utf8Bom)
        line.remove_prefix(Utf8Bom.size());
    return line;
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    // "[ Main ] x" gives "Main". Without ']' the rest of the line is the name, so "[Main" also
    // names Main.
    return Trim(line.substr(0, line.find(']')));
}

struct KeyLine
{
    std::string_view Key;
    std::string_view Value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return std::nullopt;
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    // Splits at the first '=': "a=b=c" gives key "a" and value "b=c"; "=x" gives an empty key.
    return KeyLine{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

std::string OneLine(std::string_view value)
{
    std::string s(value);
    for (char& c : s) {
        // A CR or LF would make Parse split the value into more lines on the next read: "a\r\nb"
        // becomes "a  b".
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return s;
}

} // namespace

IniDocument IniDocument::Parse(std::string_view bytes)
{
    // A line ends at "\r\n", "\n" or a lone "\r": a carriage return inside a line could not be
    // written back as it was read.
    IniDocument doc;
    // Empty input gives no lines, and a final line break adds no empty line: "a\n" is one line,
    // "a\n\n" two.
    while (!bytes.empty()) {
        const auto end = bytes.find_first_of("\r\n");
        doc.m_lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // The '\n' of a CRLF must lie inside the bytes, so a '\r' at the very end counts as a lone
        // one.
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    return doc;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    bool sectionSeen = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = WithoutBom(m_lines[i], i);
        if (const auto name = SectionName(line)) {
            // A header reached while inside the matching section ends the search, so a key that
            // appears only in a later section of the same name is not found.
            if (inSection)
                return std::nullopt; // only the first section of that name counts
            inSection = !sectionSeen && EqualNoCase(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        // Lines before the first header belong to no section and are never matched.
        if (!inSection)
            continue;
        // The first matching key wins; later duplicates are ignored.
        if (const auto kv = ParseKeyLine(line); kv && EqualNoCase(kv->Key, key))
            return std::string(kv->Value);
    }
    return std::nullopt;
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string text = OneLine(value);
    std::optional<std::size_t> sectionLine;
    std::size_t lastContent = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = WithoutBom(m_lines[i], i);
        if (const auto name = SectionName(line)) {
            if (sectionLine)
                break;
            if (EqualNoCase(*name, section)) {
                sectionLine = i;
                lastContent = i;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (const auto kv = ParseKeyLine(line); kv && EqualNoCase(kv->Key, key)) {
            // Keeps the existing key's spelling but drops the blanks around '=' and the old value.
            m_lines[i] = std::string(kv->Key) + '=' + text;
            return;
        }
        // Comments count as content, so a new key goes before trailing blank lines. With "[A]",
        // "x=1", "", "[B]", setting A/y inserts "y=2" at index 2, and the blank line before [B]
        // stays.
        if (!Trim(line).empty())
            lastContent = i;
    }
    if (sectionLine) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                       std::string(key) + '=' + text);
        return;
    }
    // No section of that name: the header and the key are appended at the end, in the caller's
    // spelling.
    m_lines.push_back('[' + std::string(section) + ']');
    m_lines.push_back(std::string(key) + '=' + text);
}

std::string IniDocument::Serialize() const
{
    std::size_t size = 0;
    for (const auto& line : m_lines)
        size += line.size() + 1;
    std::string out;
    out.reserve(size);
    for (const auto& line : m_lines) {
        out += line;
        out += '\n';
    }
    return out;
}

QString IniDocument::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const
{
    // toStdString gives UTF-8, so names with non-ASCII letters match only in the same case.
    const auto raw = Value(section.toStdString(), key.toStdString());
    return raw ? IniValueText(*raw) : defaultValue;
}

void IniDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    SetValue(section.toStdString(), key.toStdString(), value.toStdString());
}

} // namespace kalvo
