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
class TCappedText
{
public:
    void Reset(std::size_t cap)
    {
        FBytes.clear();
        FCap = cap;
        FOver = false;
    }

    void Add(std::string_view s)
    {
        if (FOver)
            return;
        const std::size_t room = FCap - FBytes.size();
        FBytes.append(s.substr(0, room));
        if (s.size() > room)
            FOver = s.find_first_not_of(Blanks, room) != std::string_view::npos;
    }

    bool Over() const { return FOver; }
    // The text without its trailing blanks; once over the cap, its first `cap` bytes.
    std::string_view Text() const { return FOver ? std::string_view(FBytes) : TrimRight(FBytes); }

private:
    std::string FBytes;
    std::size_t FCap = 0;
    bool FOver = false;
};

// One line as far as anybody looks at it. A run of blank lines, or of other lines, of the text
// travels as one line: nothing tells its lines apart.
struct TLine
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
struct TNames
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
class TLineClassifier
{
public:
    explicit TLineClassifier(const TNames& names) : FNames(names) {}

    // A byte order mark at the start of the text is no part of the first line's names.
    void Start(bool atTextStart)
    {
        FPhase = EPhase::Lead;
        FBom = atTextStart ? 0 : NoBom;
        FKind = TLine::EKind::Blank;
        FNameFits = false;
        FReadsValue = false;
        FName.clear();
    }

    void Take(std::string_view piece)
    {
        while (FBom != NoBom && !piece.empty()) {
            if (piece.front() != Utf8Bom[FBom]) {
                ReplayBom();
                break;
            }
            piece.remove_prefix(1);
            if (++FBom == Utf8Bom.size())
                FBom = NoBom;
        }
        Scan(piece);
    }

    TLine Finish()
    {
        ReplayBom();
        if (FPhase == EPhase::HeaderLead)
            FNameFits = true; // "[" alone: the name is empty
        else if (FPhase == EPhase::HeaderName)
            TakeHeaderName(); // no "]": the name runs to the end of the line
        TLine line;
        line.Kind = FKind;
        line.NameFits = FNameFits;
        line.Name = std::move(FName);
        if (FReadsValue && FPhase != EPhase::ValueLead)
            line.Value = FText.Text();
        return line;
    }

    // A line of a change, whole: its line breaks (in names) do not end it.
    TLine Whole(std::string text)
    {
        Start(false);
        Take(text);
        TLine line = Finish();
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
        if (FBom == NoBom)
            return;
        const std::string_view held = Utf8Bom.substr(0, FBom);
        FBom = NoBom;
        Scan(held);
    }

    void TakeHeaderName()
    {
        FNameFits = !FText.Over();
        if (FNameFits)
            FName = FText.Text();
    }

    void Scan(std::string_view s)
    {
        while (!s.empty()) {
            switch (FPhase) {
            case EPhase::Lead:
            case EPhase::HeaderLead:
            case EPhase::ValueLead: {
                const auto first = s.find_first_not_of(Blanks);
                if (first == std::string_view::npos)
                    return;
                s.remove_prefix(first);
                if (FPhase == EPhase::HeaderLead) {
                    FText.Reset(FNames.Cap);
                    FPhase = EPhase::HeaderName;
                } else if (FPhase == EPhase::ValueLead) {
                    FText.Reset(ValueCaptureBytes);
                    FPhase = EPhase::Value;
                } else if (s.front() == '[') {
                    FKind = TLine::EKind::Header;
                    FPhase = EPhase::HeaderLead;
                    s.remove_prefix(1);
                } else if (s.front() == ';' || s.front() == '#') {
                    FKind = TLine::EKind::Other;
                    FPhase = EPhase::Rest;
                } else {
                    FKind = TLine::EKind::Other;
                    FText.Reset(FNames.Cap);
                    FPhase = EPhase::KeyName;
                }
                break;
            }
            case EPhase::HeaderName: {
                const auto end = s.find(']');
                FText.Add(s.substr(0, end));
                if (end == std::string_view::npos && !FText.Over())
                    return;
                TakeHeaderName();
                FPhase = EPhase::Rest;
                break;
            }
            case EPhase::KeyName: {
                const auto eq = s.find('=');
                FText.Add(s.substr(0, eq));
                if (FText.Over()) {
                    FPhase = EPhase::Rest; // longer than any name looked for
                    break;
                }
                if (eq == std::string_view::npos)
                    return;
                const std::string_view name = FText.Text();
                if (!FNames.IsKey(name)) {
                    FPhase = EPhase::Rest;
                    break;
                }
                FKind = TLine::EKind::Key;
                FName = name;
                FReadsValue = FNames.ReadValues;
                FPhase = FReadsValue ? EPhase::ValueLead : EPhase::Rest;
                s.remove_prefix(eq + 1);
                break;
            }
            case EPhase::Value:
                FText.Add(s);
                if (FText.Over())
                    FPhase = EPhase::Rest;
                return;
            case EPhase::Rest:
                return;
            }
        }
    }

    const TNames& FNames;
    EPhase FPhase = EPhase::Lead;
    std::size_t FBom = NoBom; // bytes of the mark matched so far
    TLine::EKind FKind = TLine::EKind::Blank;
    bool FNameFits = false;
    bool FReadsValue = false;
    std::string FName;
    TCappedText FText;
};

// Cuts text given in chunks into lines: "\r\n", "\n" and a lone "\r" each end one. A line's bytes
// come as pieces (none for an empty line), then its end.
class TLineSplitter
{
public:
    template<class Piece, class End>
    void Feed(std::string_view chunk, Piece&& piece, End&& end)
    {
        FBytes += qint64(chunk.size());
        const char* p = chunk.data();
        const char* const last = p + chunk.size();
        // The next "\n" and "\r" are looked up once each, not at every line: a text of short
        // lines ended by "\r" alone must not be searched to its chunk's end for "\n" every time.
        const char* lf = Find(p, last, '\n');
        const char* cr = Find(p, last, '\r');
        while (p < last) {
            if (FSkipLf) {
                FSkipLf = false;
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
                FInLine = true;
            }
            if (stop == last)
                return;
            FInLine = false;
            ++FLines;
            end();
            FSkipLf = *stop == '\r';
            p = stop + 1;
        }
    }

    // The last line, when the text does not end with a line break.
    template<class End>
    void Finish(End&& end)
    {
        if (!FInLine)
            return;
        FInLine = false;
        ++FLines;
        end();
    }

    qint64 Lines() const { return FLines; }
    qint64 Bytes() const { return FBytes; }

private:
    static const char* Find(const char* p, const char* last, char c)
    {
        const void* found = std::memchr(p, c, std::size_t(last - p));
        return found ? static_cast<const char*>(found) : last;
    }

    bool FSkipLf = false; // the last chunk ended with "\r": a "\n" next belongs to it
    bool FInLine = false;
    qint64 FLines = 0;
    qint64 FBytes = 0;
};

class TLineSink
{
public:
    virtual ~TLineSink() = default;
    virtual void Put(TLine&& line) = 0;
    virtual void End() = 0;
};

// The text as lines for the first sink, runs of blank lines and of other lines joined.
class TScanner
{
public:
    TScanner(const TNames& names, TLineSink& next) : FClassifier(names), FNext(next)
    {
        FClassifier.Start(true);
    }

    void Feed(std::string_view chunk)
    {
        FSplitter.Feed(
            chunk, [this](std::string_view piece) { FClassifier.Take(piece); },
            [this] { EndLine(); });
    }

    void Finish()
    {
        FSplitter.Finish([this] { EndLine(); });
        Flush();
        FNext.End();
    }

    qint64 Lines() const { return FSplitter.Lines(); }
    qint64 Bytes() const { return FSplitter.Bytes(); }

private:
    void EndLine()
    {
        TLine line = FClassifier.Finish();
        line.Line = FLine++;
        FClassifier.Start(false);
        if (line.Kind == TLine::EKind::Blank || line.Kind == TLine::EKind::Other) {
            if (FRun && FRun->Kind == line.Kind) {
                ++FRun->Count;
                return;
            }
            Flush();
            FRun = std::move(line);
            return;
        }
        Flush();
        FNext.Put(std::move(line));
    }

    void Flush()
    {
        if (FRun) {
            FNext.Put(std::move(*FRun));
            FRun.reset();
        }
    }

    TLineSplitter FSplitter;
    TLineClassifier FClassifier;
    TLineSink& FNext;
    std::optional<TLine> FRun;
    qint64 FLine = 0;
};

// One change, as a filter on the lines: the lines go on as they came, but for the key's line,
// which is replaced, and the key's line or its section put in where they belong. Only blank lines
// are held back, as one run, while it is open whether the key goes before them.
class TChangeStep final : public TLineSink
{
public:
    TChangeStep(const TIniChanges::TChange& change, TLineClassifier& own, TLineSink& next)
        : FChange(change), FOwn(own), FNext(next)
    {}

    void Put(TLine&& line) override
    {
        switch (FState) {
        case EState::Done:
            break;
        case EState::Before:
            if (line.Kind == TLine::EKind::Header && line.NameFits &&
                EqualNoCase(line.Name, FChange.Section))
                FState = EState::InSection;
            break;
        case EState::InSection:
            if (line.Kind == TLine::EKind::Blank) {
                if (FHeld)
                    FHeld->Count += line.Count;
                else
                    FHeld = std::move(line);
                return;
            }
            if (line.Kind == TLine::EKind::Header) {
                // The section ends: the key goes after its last non-blank line.
                PutOwn(FChange.Key + '=' + FChange.Value);
                Release();
                FState = EState::Done;
                break;
            }
            Release();
            if (line.Kind == TLine::EKind::Key && EqualNoCase(line.Name, FChange.Key)) {
                PutOwn(line.Name + '=' + FChange.Value);
                FState = EState::Done;
                return;
            }
            break;
        }
        FNext.Put(std::move(line));
    }

    void End() override
    {
        if (FState == EState::Before) {
            PutOwn('[' + FChange.Section + ']');
            PutOwn(FChange.Key + '=' + FChange.Value);
        } else if (FState == EState::InSection) {
            PutOwn(FChange.Key + '=' + FChange.Value);
            Release();
        }
        FState = EState::Done;
        FNext.End();
    }

private:
    enum class EState : std::uint8_t
    {
        Before,
        InSection,
        Done,
    };

    void PutOwn(std::string text) { FNext.Put(FOwn.Whole(std::move(text))); }

    void Release()
    {
        if (FHeld) {
            FNext.Put(std::move(*FHeld));
            FHeld.reset();
        }
    }

    const TIniChanges::TChange& FChange;
    TLineClassifier& FOwn;
    TLineSink& FNext;
    EState FState = EState::Before;
    std::optional<TLine> FHeld;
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
class TPipeline
{
public:
    TPipeline(const std::vector<TIniChanges::TChange>& changes, TNames names, TLineSink& sink)
        : FNames(std::move(names)), FOwn(FNames)
    {
        TLineSink* next = &sink;
        FSteps.reserve(changes.size());
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            FSteps.push_back(std::make_unique<TChangeStep>(*change, FOwn, *next));
            next = FSteps.back().get();
        }
        FScanner = std::make_unique<TScanner>(FNames, *next);
    }

    // Reads the source from its start until its end, or until enough() says so after a chunk.
    // False when the source cannot be read.
    bool Read(QIODevice* source, qint64 chunkSize, const std::function<bool()>& enough = {})
    {
        return ReadChunks(source, chunkSize, [&](std::string_view chunk) {
            FScanner->Feed(chunk);
            return !(enough && enough());
        });
    }

    void Finish() { FScanner->Finish(); }
    qint64 Lines() const { return FScanner->Lines(); }
    qint64 Bytes() const { return FScanner->Bytes(); }

private:
    TNames FNames;
    TLineClassifier FOwn;
    std::vector<std::unique_ptr<TChangeStep>> FSteps;
    std::unique_ptr<TScanner> FScanner;
};

TNames NamesOf(const std::vector<TIniChanges::TChange>& changes)
{
    TNames names;
    for (const auto& change : changes)
        names.Add(change.Section, change.Key);
    return names;
}

// The value as the first matching key of the first matching section gives it.
class TFinder final : public TLineSink
{
public:
    TFinder(std::string_view section, std::string_view key) : FSection(section), FKey(key) {}

    void Put(TLine&& line) override
    {
        if (FDone)
            return;
        if (!FInSection) {
            FInSection = line.Kind == TLine::EKind::Header && line.NameFits &&
                         EqualNoCase(line.Name, FSection);
            return;
        }
        if (line.Kind == TLine::EKind::Header) {
            FDone = true; // only the first section of that name counts
        } else if (line.Kind == TLine::EKind::Key && EqualNoCase(line.Name, FKey)) {
            FValue = std::move(line.Value);
            FDone = true;
        }
    }
    void End() override { FDone = true; }

    bool Done() const { return FDone; }
    const std::optional<std::string>& Value() const { return FValue; }

private:
    std::string_view FSection, FKey;
    bool FInSection = false;
    bool FDone = false;
    std::optional<std::string> FValue;
};

// The keys of the first matching section with their values, in the order of the text; a key's
// first line counts, and at most MaxKeys keys are kept.
class TSectionReader final : public TLineSink
{
public:
    static constexpr std::size_t MaxKeys = 256;

    explicit TSectionReader(std::string_view section) : FSection(section) {}

    void Put(TLine&& line) override
    {
        if (FDone)
            return;
        if (!FInSection) {
            FInSection = line.Kind == TLine::EKind::Header && line.NameFits &&
                         EqualNoCase(line.Name, FSection);
            return;
        }
        if (line.Kind == TLine::EKind::Header) {
            FDone = true; // only the first section of that name counts
            return;
        }
        if (line.Kind != TLine::EKind::Key || FLines.size() >= MaxKeys)
            return;
        const bool known = std::any_of(FLines.begin(), FLines.end(), [&](const auto& entry) {
            return EqualNoCase(entry.first, line.Name);
        });
        if (!known)
            FLines.emplace_back(std::move(line.Name), std::move(line.Value));
    }
    void End() override { FDone = true; }

    bool Done() const { return FDone; }
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return FLines; }

private:
    std::string_view FSection;
    bool FInSection = false;
    bool FDone = false;
    std::vector<std::pair<std::string, std::string>> FLines;
};

// Where the lines of the changes go among the lines of the text, and which lines of the text
// they replace: as many entries as the changes made, whatever the size of the text.
class TPlan final : public TLineSink
{
public:
    struct TInsert
    {
        qint64 Before; // the line of the text it goes before (the line count: at the end)
        std::string Text;
    };
    struct TDrop
    {
        qint64 First, End;
    };

    void Put(TLine&& line) override
    {
        if (line.Line < 0) {
            FPending.push_back(std::move(line.Text));
            return;
        }
        if (line.Line > FNext)
            FDrops.push_back({FNext, line.Line});
        for (std::string& text : FPending)
            FInserts.push_back({line.Line, std::move(text)});
        FPending.clear();
        FNext = line.Line + line.Count;
    }
    void End() override {}

    void Complete(qint64 lines)
    {
        if (lines > FNext)
            FDrops.push_back({FNext, lines});
        for (std::string& text : FPending)
            FInserts.push_back({lines, std::move(text)});
        FPending.clear();
        FNext = lines;
    }

    const std::vector<TInsert>& Inserts() const { return FInserts; }
    const std::vector<TDrop>& Drops() const { return FDrops; }

private:
    std::vector<TInsert> FInserts;
    std::vector<TDrop> FDrops;
    std::vector<std::string> FPending;
    qint64 FNext = 0;
};

// Copies the text's lines to the target as the plan says, each ended by "\n".
class TCopier
{
public:
    TCopier(const TPlan& plan, QIODevice& target) : FPlan(plan), FTarget(target)
    {
        FBuffer.reserve(BufferSize);
    }

    void Piece(std::string_view piece)
    {
        Begin();
        if (!FDropped)
            Put(piece);
    }

    void End()
    {
        Begin();
        if (!FDropped)
            Put("\n");
        ++FLine;
        FBegun = false;
    }

    bool Finish()
    {
        PutInserts(FLine);
        Flush();
        return FOk;
    }

private:
    static constexpr std::size_t BufferSize = 256 * 1024;

    void Begin()
    {
        if (FBegun)
            return;
        FBegun = true;
        PutInserts(FLine);
        const auto& drops = FPlan.Drops();
        while (FDrop < drops.size() && drops[FDrop].End <= FLine)
            ++FDrop;
        FDropped = FDrop < drops.size() && drops[FDrop].First <= FLine;
    }

    void PutInserts(qint64 line)
    {
        const auto& inserts = FPlan.Inserts();
        for (; FInsert < inserts.size() && inserts[FInsert].Before <= line; ++FInsert) {
            Put(inserts[FInsert].Text);
            Put("\n");
        }
    }

    void Put(std::string_view bytes)
    {
        if (FBuffer.size() + bytes.size() > BufferSize)
            Flush();
        if (bytes.size() >= BufferSize)
            Write(bytes);
        else
            FBuffer.append(bytes);
    }

    void Flush()
    {
        Write(FBuffer);
        FBuffer.clear();
    }

    void Write(std::string_view bytes)
    {
        if (FOk && !bytes.empty())
            FOk = FTarget.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    }

    const TPlan& FPlan;
    QIODevice& FTarget;
    std::string FBuffer;
    qint64 FLine = 0;
    bool FBegun = false;
    bool FDropped = false;
    std::size_t FInsert = 0;
    std::size_t FDrop = 0;
    bool FOk = true;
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

void TIniChanges::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    FChanges.push_back({std::string(section), std::string(key), OneLine(value)});
}

void TIniChanges::WriteString(const QString& section, const QString& key, const QString& value)
{
    SetValue(section.toStdString(), key.toStdString(), value.toStdString());
}

QString TIniChanges::ReadString(QIODevice* source, const QString& section, const QString& key,
                                const QString& defaultValue, qint64 chunkSize) const
{
    const std::string sectionName = section.toStdString();
    const std::string keyName = key.toStdString();
    TNames names = NamesOf(FChanges);
    names.Add(sectionName, keyName);
    names.ReadValues = true;
    TFinder finder(sectionName, keyName);
    TPipeline pipeline(FChanges, std::move(names), finder);
    // The search ends as soon as the answer is known; an unreadable text reads as none.
    if (!pipeline.Read(source, chunkSize, [&] { return finder.Done(); }))
        return defaultValue;
    if (!finder.Done())
        pipeline.Finish();
    return finder.Value() ? IniValueText(*finder.Value()) : defaultValue;
}

std::vector<std::pair<QString, QString>>
TIniChanges::ReadSection(QIODevice* source, const QString& section, qint64 chunkSize) const
{
    const std::string sectionName = section.toStdString();
    TNames names = NamesOf(FChanges);
    names.Add(sectionName, {});
    names.Cap = std::max(names.Cap, SectionKeyBytes);
    names.AnyKey = true;
    names.ReadValues = true;
    TSectionReader reader(sectionName);
    TPipeline pipeline(FChanges, std::move(names), reader);
    std::vector<std::pair<QString, QString>> lines;
    if (!pipeline.Read(source, chunkSize, [&] { return reader.Done(); }))
        return lines;
    if (!reader.Done())
        pipeline.Finish();
    for (const auto& [key, value] : reader.Lines())
        lines.emplace_back(QString::fromUtf8(key), IniValueText(value));
    return lines;
}

bool TIniChanges::Apply(QIODevice* source, QIODevice& target, qint64 chunkSize) const
{
    if (source && source->isSequential())
        return false; // it could not be read a second time
    // First reading: where the changes go.
    TPlan plan;
    TPipeline pipeline(FChanges, NamesOf(FChanges), plan);
    if (!pipeline.Read(source, chunkSize))
        return false;
    pipeline.Finish();
    plan.Complete(pipeline.Lines());

    // Second reading: the copy, every untouched line byte for byte.
    TLineSplitter splitter;
    TCopier copier(plan, target);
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
