#include "IniStream.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace kalvo {

namespace {

// Enough bytes for IniMaxValueLength units: the UTF-8 decoder takes at most three bytes for one
// unit, valid or not.
constexpr std::size_t ValueCaptureBytes = 16 * 1024;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Blanks = " \t";

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view TrimRight(std::string_view s)
{
    const auto last = s.find_last_not_of(Blanks);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string OneLine(std::string_view value)
{
    std::string s(value);
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

// The start of a name or a value whose end is not known yet. At most `cap` bytes are kept: blanks
// beyond them may still turn out to trail the text, anything else makes it longer than the cap.
class CappedText
{
public:
    void Reset(std::size_t cap)
    {
        m_bytes.clear();
        m_cap = cap;
        m_over = false;
    }

    void Add(std::string_view s)
    {
        if (m_over)
            return;
        const std::size_t room = m_cap - m_bytes.size();
        m_bytes.append(s.substr(0, room));
        if (s.size() > room)
            m_over = s.find_first_not_of(Blanks, room) != std::string_view::npos;
    }

    bool Over() const { return m_over; }
    // The text without its trailing blanks; once over the cap, its first `cap` bytes.
    std::string_view Text() const
    {
        return m_over ? std::string_view(m_bytes) : TrimRight(m_bytes);
    }

private:
    std::string m_bytes;
    std::size_t m_cap = 0;
    bool m_over = false;
};

// One line as far as anybody looks at it. A run of blank lines, or of other lines, of the text
// travels as one line: nothing tells its lines apart.
struct IniLine
{
    enum class EKind : std::uint8_t
    {
        Blank,  // nothing but blanks and tabs
        Header, // "[name]"
        Key,    // "name=value" with a name looked for
        Other,  // comments, keys nobody looks for, anything else
    };
    EKind Kind = EKind::Blank;
    bool NameFits = false; // a header's name is no longer than the longest name looked for
    std::string Name;      // header (when it fits) or key, trimmed
    std::string Value;     // key, when values are read: trimmed, at most ValueCaptureBytes
    qint64 Line = -1;      // the first line of the text it stands for; -1 for a line of a change
    qint64 Count = 1;      // the lines of the text it stands for
    std::string Text;      // a line of a change
};

// The names some change or reader looks for: only they need to be told apart.
struct NamesLookedFor
{
    std::vector<std::string> Keys;
    std::size_t Cap = 0; // the longest section or key name
    bool ReadValues = false;
    bool AnyKey = false; // every key up to Cap bytes is looked for

    void Add(std::string_view section, std::string_view key)
    {
        Keys.emplace_back(key);
        Cap = std::max({Cap, section.size(), key.size()});
    }
    bool IsKey(std::string_view name) const
    {
        return AnyKey || std::any_of(Keys.begin(), Keys.end(), [&](const std::string& key) {
                   return EqualNoCase(key, name);
               });
    }
};

// Classifies one line from its bytes, given in pieces of any size, keeping only what it needs.
class LineClassifier
{
public:
    explicit LineClassifier(const NamesLookedFor& names) : m_names(names) {}

    // A byte order mark at the start of the text is no part of the first line's names.
    void Start(bool atTextStart)
    {
        m_phase = EPhase::Lead;
        m_bom = atTextStart ? 0 : NoBom;
        m_kind = IniLine::EKind::Blank;
        m_nameFits = false;
        m_readsValue = false;
        m_name.clear();
    }

    void Take(std::string_view piece)
    {
        while (m_bom != NoBom && !piece.empty()) {
            if (piece.front() != Utf8Bom[m_bom]) {
                ReplayBom();
                break;
            }
            piece.remove_prefix(1);
            if (++m_bom == Utf8Bom.size())
                m_bom = NoBom;
        }
        Scan(piece);
    }

    IniLine Finish()
    {
        ReplayBom();
        if (m_phase == EPhase::HeaderLead)
            m_nameFits = true; // "[" alone: the name is empty
        else if (m_phase == EPhase::HeaderName)
            TakeHeaderName(); // no "]": the name runs to the end of the line
        IniLine line;
        line.Kind = m_kind;
        line.NameFits = m_nameFits;
        line.Name = std::move(m_name);
        if (m_readsValue && m_phase != EPhase::ValueLead)
            line.Value = m_text.Text();
        return line;
    }

    // A line of a change, whole: its line breaks (in names) do not end it.
    IniLine Whole(std::string text)
    {
        Start(false);
        Take(text);
        IniLine line = Finish();
        line.Text = std::move(text);
        return line;
    }

private:
    enum class EPhase : std::uint8_t
    {
        Lead,       // blanks at the start
        HeaderLead, // after "[", blanks
        HeaderName,
        KeyName,
        ValueLead, // after "=", blanks
        Value,
        Rest, // the rest of the line tells nothing more
    };
    static constexpr std::size_t NoBom = std::size_t(-1);

    void ReplayBom()
    {
        if (m_bom == NoBom)
            return;
        const std::string_view held = Utf8Bom.substr(0, m_bom);
        m_bom = NoBom;
        Scan(held);
    }

    void TakeHeaderName()
    {
        m_nameFits = !m_text.Over();
        if (m_nameFits)
            m_name = m_text.Text();
    }

    void Scan(std::string_view s)
    {
        while (!s.empty()) {
            switch (m_phase) {
            case EPhase::Lead:
            case EPhase::HeaderLead:
            case EPhase::ValueLead: {
                const auto first = s.find_first_not_of(Blanks);
                if (first == std::string_view::npos)
                    return;
                s.remove_prefix(first);
                if (m_phase == EPhase::HeaderLead) {
                    m_text.Reset(m_names.Cap);
                    m_phase = EPhase::HeaderName;
                } else if (m_phase == EPhase::ValueLead) {
                    m_text.Reset(ValueCaptureBytes);
                    m_phase = EPhase::Value;
                } else if (s.front() == '[') {
                    m_kind = IniLine::EKind::Header;
                    m_phase = EPhase::HeaderLead;
                    s.remove_prefix(1);
                } else if (s.front() == ';' || s.front() == '#') {
                    m_kind = IniLine::EKind::Other;
                    m_phase = EPhase::Rest;
                } else {
                    m_kind = IniLine::EKind::Other;
                    m_text.Reset(m_names.Cap);
                    m_phase = EPhase::KeyName;
                }
                break;
            }
            case EPhase::HeaderName: {
                const auto end = s.find(']');
                m_text.Add(s.substr(0, end));
                if (end == std::string_view::npos && !m_text.Over())
                    return;
                TakeHeaderName();
                m_phase = EPhase::Rest;
                break;
            }
            case EPhase::KeyName: {
                const auto eq = s.find('=');
                m_text.Add(s.substr(0, eq));
                if (m_text.Over()) {
                    m_phase = EPhase::Rest; // longer than any name looked for
                    break;
                }
                if (eq == std::string_view::npos)
                    return;
                const std::string_view name = m_text.Text();
                if (!m_names.IsKey(name)) {
                    m_phase = EPhase::Rest;
                    break;
                }
                m_kind = IniLine::EKind::Key;
                m_name = name;
                m_readsValue = m_names.ReadValues;
                m_phase = m_readsValue ? EPhase::ValueLead : EPhase::Rest;
                s.remove_prefix(eq + 1);
                break;
            }
            case EPhase::Value:
                m_text.Add(s);
                if (m_text.Over())
                    m_phase = EPhase::Rest;
                return;
            case EPhase::Rest:
                return;
            }
        }
    }

    const NamesLookedFor& m_names;
    EPhase m_phase = EPhase::Lead;
    std::size_t m_bom = NoBom; // bytes of the mark matched so far
    IniLine::EKind m_kind = IniLine::EKind::Blank;
    bool m_nameFits = false;
    bool m_readsValue = false;
    std::string m_name;
    CappedText m_text;
};

// Cuts text given in chunks into lines: "\r\n", "\n" and a lone "\r" each end one. A line's bytes
// come as pieces (none for an empty line), then its end.
class LineSplitter
{
public:
    template<class Piece, class End>
    void Feed(std::string_view chunk, Piece&& piece, End&& end)
    {
        m_bytes += qint64(chunk.size());
        const char* p = chunk.data();
        const char* const last = p + chunk.size();
        // The next "\n" and "\r" are looked up once each, not at every line: a text of short
        // lines ended by "\r" alone must not be searched to its chunk's end for "\n" every time.
        const char* lf = Find(p, last, '\n');
        const char* cr = Find(p, last, '\r');
        while (p < last) {
            if (m_skipLf) {
                m_skipLf = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            if (lf < p)
                lf = Find(p, last, '\n');
            if (cr < p)
                cr = Find(p, last, '\r');
            const char* const stop = std::min(lf, cr);
            if (stop > p) {
                piece(std::string_view(p, std::size_t(stop - p)));
                m_inLine = true;
            }
            if (stop == last)
                return;
            m_inLine = false;
            ++m_lines;
            end();
            m_skipLf = *stop == '\r';
            p = stop + 1;
        }
    }

    // The last line, when the text does not end with a line break.
    template<class End>
    void Finish(End&& end)
    {
        if (!m_inLine)
            return;
        m_inLine = false;
        ++m_lines;
        end();
    }

    qint64 Lines() const { return m_lines; }
    qint64 Bytes() const { return m_bytes; }

private:
    static const char* Find(const char* p, const char* last, char c)
    {
        const void* found = std::memchr(p, c, std::size_t(last - p));
        return found ? static_cast<const char*>(found) : last;
    }

    bool m_skipLf = false; // the last chunk ended with "\r": a "\n" next belongs to it
    bool m_inLine = false;
    qint64 m_lines = 0;
    qint64 m_bytes = 0;
};

class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void Put(IniLine&& line) = 0;
    virtual void End() = 0;
};

// The text as lines for the first sink, runs of blank lines and of other lines joined.
class Scanner
{
public:
    Scanner(const NamesLookedFor& names, LineSink& next) : m_classifier(names), m_next(next)
    {
        m_classifier.Start(true);
    }

    void Feed(std::string_view chunk)
    {
        m_splitter.Feed(
            chunk, [this](std::string_view piece) { m_classifier.Take(piece); },
            [this] { EndLine(); });
    }

    void Finish()
    {
        m_splitter.Finish([this] { EndLine(); });
        Flush();
        m_next.End();
    }

    qint64 Lines() const { return m_splitter.Lines(); }
    qint64 Bytes() const { return m_splitter.Bytes(); }

private:
    void EndLine()
    {
        IniLine line = m_classifier.Finish();
        line.Line = m_line++;
        m_classifier.Start(false);
        if (line.Kind == IniLine::EKind::Blank || line.Kind == IniLine::EKind::Other) {
            if (m_run && m_run->Kind == line.Kind) {
                ++m_run->Count;
                return;
            }
            Flush();
            m_run = std::move(line);
            return;
        }
        Flush();
        m_next.Put(std::move(line));
    }

    void Flush()
    {
        if (m_run) {
            m_next.Put(std::move(*m_run));
            m_run.reset();
        }
    }

    LineSplitter m_splitter;
    LineClassifier m_classifier;
    LineSink& m_next;
    std::optional<IniLine> m_run;
    qint64 m_line = 0;
};

// One change, as a filter on the lines: the lines go on as they came, but for the key's line,
// which is replaced, and the key's line or its section put in where they belong. Only blank lines
// are held back, as one run, while it is open whether the key goes before them.
class ChangeStep final : public LineSink
{
public:
    ChangeStep(const IniChanges::Change& change, LineClassifier& own, LineSink& next)
        : m_change(change), m_own(own), m_next(next)
    {}

    void Put(IniLine&& line) override
    {
        switch (m_state) {
        case EState::Done:
            break;
        case EState::Before:
            if (line.Kind == IniLine::EKind::Header && line.NameFits &&
                EqualNoCase(line.Name, m_change.Section))
                m_state = EState::InSection;
            break;
        case EState::InSection:
            if (line.Kind == IniLine::EKind::Blank) {
                if (m_held)
                    m_held->Count += line.Count;
                else
                    m_held = std::move(line);
                return;
            }
            if (line.Kind == IniLine::EKind::Header) {
                // The section ends: the key goes after its last non-blank line.
                PutOwn(m_change.Key + '=' + m_change.Value);
                Release();
                m_state = EState::Done;
                break;
            }
            Release();
            if (line.Kind == IniLine::EKind::Key && EqualNoCase(line.Name, m_change.Key)) {
                PutOwn(line.Name + '=' + m_change.Value);
                m_state = EState::Done;
                return;
            }
            break;
        }
        m_next.Put(std::move(line));
    }

    void End() override
    {
        if (m_state == EState::Before) {
            PutOwn('[' + m_change.Section + ']');
            PutOwn(m_change.Key + '=' + m_change.Value);
        } else if (m_state == EState::InSection) {
            PutOwn(m_change.Key + '=' + m_change.Value);
            Release();
        }
        m_state = EState::Done;
        m_next.End();
    }

private:
    enum class EState : std::uint8_t
    {
        Before,
        InSection,
        Done,
    };

    void PutOwn(std::string text) { m_next.Put(m_own.Whole(std::move(text))); }

    void Release()
    {
        if (m_held) {
            m_next.Put(std::move(*m_held));
            m_held.reset();
        }
    }

    const IniChanges::Change& m_change;
    LineClassifier& m_own;
    LineSink& m_next;
    EState m_state = EState::Before;
    std::optional<IniLine> m_held;
};

// Reads the source from its start, chunk by chunk, until its end or until feed() returns false.
// False when it cannot be read.
bool ReadChunks(QIODevice* source, qint64 chunkSize,
                const std::function<bool(std::string_view)>& feed)
{
    if (!source)
        return true;
    if (!source->isReadable() || (source->pos() != 0 && !source->seek(0)))
        return false;
    // No larger than the text: a short one is read in one go without a large buffer.
    if (!source->isSequential())
        chunkSize = std::min(chunkSize, source->size() - source->pos());
    chunkSize = std::max<qint64>(chunkSize, 1);
    const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(chunkSize));
    for (;;) {
        const qint64 n = source->read(buffer.get(), chunkSize);
        if (n < 0)
            return false;
        if (n == 0 || !feed(std::string_view(buffer.get(), std::size_t(n))))
            return true;
    }
}

// The text of a source through the changes into a sink.
class Pipeline
{
public:
    Pipeline(const std::vector<IniChanges::Change>& changes, NamesLookedFor names, LineSink& sink)
        : m_names(std::move(names)), m_own(m_names)
    {
        LineSink* next = &sink;
        m_steps.reserve(changes.size());
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            m_steps.push_back(std::make_unique<ChangeStep>(*change, m_own, *next));
            next = m_steps.back().get();
        }
        m_scanner = std::make_unique<Scanner>(m_names, *next);
    }

    // Reads the source from its start until its end, or until enough() says so after a chunk.
    // False when the source cannot be read.
    bool Read(QIODevice* source, qint64 chunkSize, const std::function<bool()>& enough = {})
    {
        return ReadChunks(source, chunkSize, [&](std::string_view chunk) {
            m_scanner->Feed(chunk);
            return !(enough && enough());
        });
    }

    void Finish() { m_scanner->Finish(); }
    qint64 Lines() const { return m_scanner->Lines(); }
    qint64 Bytes() const { return m_scanner->Bytes(); }

private:
    NamesLookedFor m_names;
    LineClassifier m_own;
    std::vector<std::unique_ptr<ChangeStep>> m_steps;
    std::unique_ptr<Scanner> m_scanner;
};

NamesLookedFor NamesOf(const std::vector<IniChanges::Change>& changes)
{
    NamesLookedFor names;
    for (const auto& change : changes)
        names.Add(change.Section, change.Key);
    return names;
}

// Follows the lines to the first section of a name: only the first section of that name counts.
class FirstSection
{
public:
    explicit FirstSection(std::string_view name) : m_name(name) {}

    // Whether the line lies in the section (its header not counted).
    bool Holds(const IniLine& line)
    {
        if (m_over)
            return false;
        if (!m_in) {
            m_in = line.Kind == IniLine::EKind::Header && line.NameFits &&
                   EqualNoCase(line.Name, m_name);
            return false;
        }
        m_over = line.Kind == IniLine::EKind::Header;
        return !m_over;
    }
    // The section has ended, or the text.
    bool Over() const { return m_over; }
    void End() { m_over = true; }

private:
    std::string_view m_name;
    bool m_in = false;
    bool m_over = false;
};

// The value as the first matching key of the first matching section gives it.
class Finder final : public LineSink
{
public:
    Finder(std::string_view section, std::string_view key) : m_section(section), m_key(key) {}

    void Put(IniLine&& line) override
    {
        if (!m_value && m_section.Holds(line) && line.Kind == IniLine::EKind::Key &&
            EqualNoCase(line.Name, m_key))
            m_value = std::move(line.Value);
    }
    void End() override { m_section.End(); }

    bool Done() const { return m_value || m_section.Over(); }
    const std::optional<std::string>& Value() const { return m_value; }

private:
    FirstSection m_section;
    std::string_view m_key;
    std::optional<std::string> m_value;
};

// The keys of the first matching section with their values, in the order of the text; a key's
// first line counts, and at most MaxKeys keys are kept.
class SectionReader final : public LineSink
{
public:
    static constexpr std::size_t MaxKeys = 256;

    explicit SectionReader(std::string_view section) : m_section(section) {}

    void Put(IniLine&& line) override
    {
        if (!m_section.Holds(line) || line.Kind != IniLine::EKind::Key || m_lines.size() >= MaxKeys)
            return;
        const bool known = std::any_of(m_lines.begin(), m_lines.end(), [&](const auto& entry) {
            return EqualNoCase(entry.first, line.Name);
        });
        if (!known)
            m_lines.emplace_back(std::move(line.Name), std::move(line.Value));
    }
    void End() override { m_section.End(); }

    bool Done() const { return m_section.Over(); }
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return m_lines; }

private:
    FirstSection m_section;
    std::vector<std::pair<std::string, std::string>> m_lines;
};

// Where the lines of the changes go among the lines of the text, and which lines of the text
// they replace: as many entries as the changes made, whatever the size of the text.
class Plan final : public LineSink
{
public:
    struct Insert
    {
        qint64 Before; // the line of the text it goes before (the line count: at the end)
        std::string Text;
    };
    struct Drop
    {
        qint64 First, End;
    };

    void Put(IniLine&& line) override
    {
        if (line.Line < 0) {
            m_pending.push_back(std::move(line.Text));
            return;
        }
        if (line.Line > m_next)
            m_drops.push_back({m_next, line.Line});
        for (std::string& text : m_pending)
            m_inserts.push_back({line.Line, std::move(text)});
        m_pending.clear();
        m_next = line.Line + line.Count;
    }
    void End() override {}

    void Complete(qint64 lines)
    {
        if (lines > m_next)
            m_drops.push_back({m_next, lines});
        for (std::string& text : m_pending)
            m_inserts.push_back({lines, std::move(text)});
        m_pending.clear();
        m_next = lines;
    }

    const std::vector<Insert>& Inserts() const { return m_inserts; }
    const std::vector<Drop>& Drops() const { return m_drops; }

private:
    std::vector<Insert> m_inserts;
    std::vector<Drop> m_drops;
    std::vector<std::string> m_pending;
    qint64 m_next = 0;
};

// Copies the text's lines to the target as the plan says, each ended by "\n".
class Copier
{
public:
    Copier(const Plan& plan, QIODevice& target) : m_plan(plan), m_target(target)
    {
        m_buffer.reserve(BufferSize);
    }

    void Piece(std::string_view piece)
    {
        Begin();
        if (!m_dropped)
            Put(piece);
    }

    void End()
    {
        Begin();
        if (!m_dropped)
            Put("\n");
        ++m_line;
        m_begun = false;
    }

    bool Finish()
    {
        PutInserts(m_line);
        Flush();
        return m_ok;
    }

private:
    static constexpr std::size_t BufferSize = 256 * 1024;

    void Begin()
    {
        if (m_begun)
            return;
        m_begun = true;
        PutInserts(m_line);
        const auto& drops = m_plan.Drops();
        while (m_drop < drops.size() && drops[m_drop].End <= m_line)
            ++m_drop;
        m_dropped = m_drop < drops.size() && drops[m_drop].First <= m_line;
    }

    void PutInserts(qint64 line)
    {
        const auto& inserts = m_plan.Inserts();
        for (; m_insert < inserts.size() && inserts[m_insert].Before <= line; ++m_insert) {
            Put(inserts[m_insert].Text);
            Put("\n");
        }
    }

    void Put(std::string_view bytes)
    {
        if (m_buffer.size() + bytes.size() > BufferSize)
            Flush();
        if (bytes.size() >= BufferSize)
            Write(bytes);
        else
            m_buffer.append(bytes);
    }

    void Flush()
    {
        Write(m_buffer);
        m_buffer.clear();
    }

    void Write(std::string_view bytes)
    {
        if (m_ok && !bytes.empty())
            m_ok = m_target.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    }

    const Plan& m_plan;
    QIODevice& m_target;
    std::string m_buffer;
    qint64 m_line = 0;
    bool m_begun = false;
    bool m_dropped = false;
    std::size_t m_insert = 0;
    std::size_t m_drop = 0;
    bool m_ok = true;
};

} // namespace

QString IniValueText(std::string_view raw)
{
    // Decoded as it stands: a value may begin with a byte order mark like any other character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString value = utf8(QByteArrayView(raw.data(), qsizetype(raw.size())));
    if (value.size() > IniMaxValueLength) {
        // Never half a character: a pair of UTF-16 units stays whole or goes.
        const bool splitsPair = value[IniMaxValueLength - 1].isHighSurrogate();
        value.truncate(IniMaxValueLength - (splitsPair ? 1 : 0));
    }
    return value;
}

void IniChanges::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    m_changes.push_back({std::string(section), std::string(key), OneLine(value)});
}

void IniChanges::WriteString(const QString& section, const QString& key, const QString& value)
{
    SetValue(section.toStdString(), key.toStdString(), value.toStdString());
}

QString IniChanges::ReadString(QIODevice* source, const QString& section, const QString& key,
                               const QString& defaultValue, qint64 chunkSize) const
{
    const std::string sectionName = section.toStdString();
    const std::string keyName = key.toStdString();
    NamesLookedFor names = NamesOf(m_changes);
    names.Add(sectionName, keyName);
    names.ReadValues = true;
    Finder finder(sectionName, keyName);
    Pipeline pipeline(m_changes, std::move(names), finder);
    // The search ends as soon as the answer is known; an unreadable text reads as none.
    if (!pipeline.Read(source, chunkSize, [&] { return finder.Done(); }))
        return defaultValue;
    if (!finder.Done())
        pipeline.Finish();
    return finder.Value() ? IniValueText(*finder.Value()) : defaultValue;
}

std::vector<std::pair<QString, QString>>
IniChanges::ReadSection(QIODevice* source, const QString& section, qint64 chunkSize) const
{
    const std::string sectionName = section.toStdString();
    NamesLookedFor names = NamesOf(m_changes);
    names.Add(sectionName, {});
    names.Cap = std::max(names.Cap, SectionKeyBytes);
    names.AnyKey = true;
    names.ReadValues = true;
    SectionReader reader(sectionName);
    Pipeline pipeline(m_changes, std::move(names), reader);
    std::vector<std::pair<QString, QString>> lines;
    if (!pipeline.Read(source, chunkSize, [&] { return reader.Done(); }))
        return lines;
    if (!reader.Done())
        pipeline.Finish();
    for (const auto& [key, value] : reader.Lines())
        lines.emplace_back(QString::fromUtf8(key), IniValueText(value));
    return lines;
}

bool IniChanges::Apply(QIODevice* source, QIODevice& target, qint64 chunkSize) const
{
    if (source && source->isSequential())
        return false; // it could not be read a second time
    // First reading: where the changes go.
    Plan plan;
    Pipeline pipeline(m_changes, NamesOf(m_changes), plan);
    if (!pipeline.Read(source, chunkSize))
        return false;
    pipeline.Finish();
    plan.Complete(pipeline.Lines());

    // Second reading: the copy, every untouched line byte for byte.
    LineSplitter splitter;
    Copier copier(plan, target);
    const auto piece = [&](std::string_view bytes) { copier.Piece(bytes); };
    const auto end = [&] { copier.End(); };
    if (!ReadChunks(source, chunkSize, [&](std::string_view chunk) {
            splitter.Feed(chunk, piece, end);
            return true;
        }))
        return false;
    splitter.Finish(end);
    // A text that changed between the readings would get the changes in the wrong places.
    return copier.Finish() && splitter.Lines() == pipeline.Lines() &&
           splitter.Bytes() == pipeline.Bytes();
}

} // namespace kalvo
