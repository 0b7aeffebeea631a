// Reading and rewriting INI text as a stream of lines: memory stays bounded by the names and values
// involved, whatever the size of the text or of one of its lines.
//
// The rules are those of the profile service (ProfileFile.h): a line ends at "\r\n", "\n" or a
// lone "\r" and is written back with "\n"; a byte order mark at the start of the text is no part
// of a name; names compare without regard to the case of ASCII letters; the first matching
// section and, in it, the first matching key count; values are read trimmed of blanks and tabs.
#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;

namespace kalvo {

// Values are read as at most this many UTF-16 units.
inline constexpr qsizetype IniMaxValueLength = 2047;

// The text of a value as read: decoded from UTF-8 (a byte order mark at its start is a character
// like any other) and cut to IniMaxValueLength units, never inside a surrogate pair.
QString IniValueText(std::string_view raw);

// Keys to set in an INI text, in the order they were set. The text itself is only streamed
// through in chunks: it is read once to find where each change goes and once more to copy it,
// every line that no change touches kept byte for byte. The result is the same as setting the
// keys one after the other in the whole text: a key's line is replaced (keeping the name as the
// text spells it), or the key is put into its section after the section's last non-blank line,
// or the section with the key is appended at the end.
class IniChanges
{
public:
    static constexpr qint64 DefaultChunkSize = 64 * 1024;

    // A value's line breaks become blanks: a value is one line.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void WriteString(const QString& section, const QString& key, const QString& value);

    bool IsEmpty() const { return m_changes.empty(); }
    void Clear() { m_changes.clear(); }

    // The value of section/key in the text of `source` (read from its start; null for no text)
    // as the changes would leave it, or defaultValue.
    QString ReadString(QIODevice* source, const QString& section, const QString& key,
                       const QString& defaultValue, qint64 chunkSize = DefaultChunkSize) const;

    // The keys of section, with their values, in the text of `source` as the changes would leave
    // it: in the order of the text, the first line of a key counting. Names longer than
    // SectionKeyBytes are no keys here; an unreadable text reads as an empty section.
    static constexpr std::size_t SectionKeyBytes = 255;
    std::vector<std::pair<QString, QString>> ReadSection(QIODevice* source, const QString& section,
                                                         qint64 chunkSize = DefaultChunkSize) const;

    // Writes the text of `source` (null for no text) with the changes made into `target`.
    // `source` is read twice from its start, so it must allow seeking. False when reading or
    // writing fails or the source changed between the two readings; what was written to
    // `target` then is of no use.
    bool Apply(QIODevice* source, QIODevice& target, qint64 chunkSize = DefaultChunkSize) const;

    struct Change
    {
        std::string Section, Key, Value;
    };
    const std::vector<Change>& Changes() const { return m_changes; }

private:
    std::vector<Change> m_changes;
};

} // namespace kalvo
