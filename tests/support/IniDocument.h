// An INI text whole in memory: the model the tests and the fuzz target hold the settings file
// service to.
#pragma once

#include "core/IniStream.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo {

// The lines of one INI text, whole in memory and kept byte for byte: the plain form of the settings
// file's rules, written apart from the streaming service (IniChanges) that it checks.
class IniDocument
{
public:
    static constexpr qsizetype MaxValueLength = IniMaxValueLength;

    IniDocument() = default;
    static IniDocument Parse(std::string_view bytes);

    // The value of the first matching key in the first matching section, trimmed of blanks.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    std::string Serialize() const;

    // The same, with names and values as text: values are decoded from UTF-8 and cut to
    // MaxValueLength characters.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    std::vector<std::string> m_lines;
};

} // namespace kalvo
