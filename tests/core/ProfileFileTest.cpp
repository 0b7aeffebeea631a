/*
 * Tests the settings layer at three levels. IniDocument parses and rewrites whole texts in memory.
 * IniChanges applies and reads the same rules over a stream fed in chunks of any size, and each
 * streamed result is compared with the in-memory one. SettingsFile and the profile functions are
 * tested on real folders under XDG_CONFIG_HOME, covering permissions, symbolic links, special
 * files, leftover temporaries and files too big to hold in memory.
 */
#include "core/ProfileFile.h"

#include "IniDocument.h"
#include "core/Errors.h"
#include "core/SettingsFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace kalvo;
using namespace Qt::StringLiterals;

namespace {

// A marker text instead of a failure, so that a missing file shows up as a readable mismatch in
// the expectation.
std::string ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Creates the parent folders first. The ASSERT inside ends only this void helper, not the calling
// test.
void WriteBytes(const QString& path, std::string_view bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

TEST(IniDocument, ReadsNamesWithoutRegardToCase)
{
    // Mixed line breaks and blanks around key and value. Lookups with other letter cases must
    // still find the values, and a missing key or section gives nullopt.
    const auto doc = IniDocument::Parse("[Staat]\r\nNummer=23\r\n[Lage]\n links = 290 \n");
    EXPECT_EQ(doc.Value("staat", "NUMMER"), "23");
    EXPECT_EQ(doc.Value("LAGE", "Links"), "290");
    EXPECT_EQ(doc.Value("Lage", "oben"), std::nullopt);
    EXPECT_EQ(doc.Value("Darstellung", "gross"), std::nullopt);
    // ReadString falls back to the default when the key is absent.
    EXPECT_EQ(doc.ReadString(QStringLiteral("Lage"), QStringLiteral("oben"), QStringLiteral("180")),
              u"180");
}

TEST(IniDocument, TheFirstSectionAndKeyWin)
{
    // A key before any section header cannot be found, not even under an empty section name.
    const auto doc = IniDocument::Parse("x=0\n[Staat]\nNummer=1\nNummer=2\n[Staat]\nNummer=3\n");
    EXPECT_EQ(doc.Value("Staat", "Nummer"), "1");
    EXPECT_EQ(doc.Value("", "x"), std::nullopt); // keys before any section belong to none
}

TEST(IniDocument, IgnoresCommentsAndAByteOrderMark)
{
    // The UTF-8 byte order mark before the first header is skipped, and lines starting with ';' or
    // '#' are not keys.
    const auto doc = IniDocument::Parse("\xEF\xBB\xBF[Staat]\n;Nummer=9\n#Nummer=8\nNummer=7\n");
    EXPECT_EQ(doc.Value("Staat", "Nummer"), "7");
}

TEST(IniDocument, EveryLineBreakEndsALineAndWritesBackAsALineFeed)
{
    // "\r\n", "\n" and a lone "\r" all end a line, so that every line reads back as it was.
    auto doc = IniDocument::Parse("[Staat]\r\nNummer=4\r\r\n[Lage]\rlinks=290\n");
    EXPECT_EQ(doc.Value("Staat", "Nummer"), "4");
    EXPECT_EQ(doc.Value("Lage", "links"), "290");
    // "\r\r\n" reads as a lone "\r" followed by "\r\n", which gives the empty line between the
    // sections.
    EXPECT_EQ(doc.Serialize(), "[Staat]\nNummer=4\n\n[Lage]\nlinks=290\n");
    // Serializing is stable: a second parse-and-serialize round changes nothing.
    EXPECT_EQ(IniDocument::Parse(doc.Serialize()).Serialize(), doc.Serialize());
}

TEST(IniDocument, AValueMayStartWithAByteOrderMark)
{
    IniDocument doc;
    // U+FEFF at the start of a value must not be taken for a byte order mark when the text is read
    // back.
    const QString value = QChar(0xFEFF) + QStringLiteral("4");
    doc.WriteString(QStringLiteral("Staat"), QStringLiteral("Nummer"), value);
    EXPECT_EQ(IniDocument::Parse(doc.Serialize())
                  .ReadString(QStringLiteral("Staat"), QStringLiteral("Nummer"), {}),
              value);
}

TEST(IniDocument, ValuesAreCutTo2047Characters)
{
    const std::string longValue(5000, '7');
    const auto doc = IniDocument::Parse("[Staat]\nNummer=" + longValue + "\n");
    const QString value = doc.ReadString(QStringLiteral("Staat"), QStringLiteral("Nummer"), {});
    // The 5000 characters are cut to their first 2047.
    EXPECT_EQ(value.size(), 2047);

    // A character outside the BMP that the cut would halve goes whole.
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    const auto split = IniDocument::Parse("[Staat]\nNummer=" + std::string(2046, '7') + emoji);
    const QString cut = split.ReadString(QStringLiteral("Staat"), QStringLiteral("Nummer"), {});
    // 2046 characters plus a surrogate pair would end on the pair's high half at 2047, so the
    // whole pair is dropped, leaving 2046.
    EXPECT_EQ(cut.size(), 2046);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(IniDocument, AWriteKeepsEveryOtherLine)
{
    auto doc = IniDocument::Parse("; kalvo settings\n"
                                  "[Staat]\n"
                                  "Nummer=4\n"
                                  "Farbe=blau\n"
                                  "\n"
                                  "[Lage]\n"
                                  "links=290\n"
                                  "\n"
                                  "[Fremd]\n"
                                  "a=b\n"
                                  "Zeile ohne Gleichheitszeichen\n");
    doc.SetValue("staat", "NUMMER", "23");
    doc.SetValue("Lage", "oben", "180");
    doc.SetValue("Darstellung", "gross", "1");
    // An existing key changes in place and keeps its written case. A new key goes after its
    // section's last non-blank line, a new section goes at the end, and unknown and malformed
    // lines stay as they were.
    EXPECT_EQ(doc.Serialize(), "; kalvo settings\n"
                               "[Staat]\n"
                               "Nummer=23\n"
                               "Farbe=blau\n"
                               "\n"
                               "[Lage]\n"
                               "links=290\n"
                               "oben=180\n"
                               "\n"
                               "[Fremd]\n"
                               "a=b\n"
                               "Zeile ohne Gleichheitszeichen\n"
                               "[Darstellung]\n"
                               "gross=1\n");
}

TEST(IniDocument, ALineBreakInAValueCannotBreakTheFile)
{
    IniDocument doc;
    doc.SetValue("Staat", "Nummer", "1\n[Lage]\nlinks=5");
    // The value stays inside Staat; its line breaks do not start a section of their own.
    EXPECT_EQ(doc.Value("Lage", "links"), std::nullopt);
}

TEST(IniDocument, BinaryJunkIsKeptAndNeverBreaksReading)
{
    // The fixed seed makes every round's junk the same on each run.
    std::mt19937 random(42);
    for (int round = 0; round < 50; ++round) {
        std::string junk(2000, '\0');
        for (char& c : junk)
            c = static_cast<char>(random() % 256);
        auto doc = IniDocument::Parse(junk);
        doc.Value("Staat", "Nummer"); // must not crash
        doc.SetValue("Staat", "Nummer", "5");
        const auto written = doc.Serialize();
        const auto again = IniDocument::Parse(written);
        EXPECT_EQ(again.Value("Staat", "Nummer"), "5");
        // Every line of the junk is still there, in order.
        auto original = IniDocument::Parse(junk).Serialize();
        std::size_t pos = 0;
        for (std::size_t start = 0; start < original.size();) {
            const auto end = original.find('\n', start);
            const auto line = original.substr(start, end - start + 1);
            // The search goes on from the previous match, so the lines must also keep their order.
            pos = written.find(line, pos);
            ASSERT_NE(pos, std::string::npos) << "round " << round;
            start = end + 1;
        }
    }
}

// --- The streaming service: the same rules, the text fed in chunks of any size ------------------

using ChangeList = std::vector<std::array<std::string_view, 3>>; // section, key, value

// Changes are recorded in list order, so a later entry for the same key overrides an earlier one,
// as the second rewrite case expects.
IniChanges ChangesOf(const ChangeList& list)
{
    IniChanges changes;
    for (const auto& [section, key, value] : list)
        changes.SetValue(section, key, value);
    return changes;
}

// Sizes that cut "\r\n", the byte order mark and names at every place, and the usual one.
constexpr qint64 ChunkSizes[] = {1, 2, 3, 5, IniChanges::DefaultChunkSize};

// A text to read from, as the settings file's stream.
class TextSource
{
public:
    // The bytes are copied into m_bytes before the buffer opens. m_bytes is declared before
    // m_buffer, so it exists when m_buffer is given its address.
    explicit TextSource(std::string_view text) : m_bytes(text.data(), qsizetype(text.size()))
    {
        m_buffer.open(QIODevice::ReadOnly);
    }
    QIODevice* Device() { return &m_buffer; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer{&m_bytes};
};

// Streams the text through Apply into a memory buffer. Apply's success is checked here, so every
// caller expects a written result.
std::string Rewrite(std::string_view text, const ChangeList& list, qint64 chunkSize)
{
    TextSource source(text);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ChangesOf(list).Apply(source.Device(), target, chunkSize));
    return out.toStdString();
}

TEST(SettingsStream, RewritesAsTheProfileServiceDoes)
{
    // 100000 blanks, far longer than any chunk, so blank lines and padded names cross many chunk
    // boundaries.
    const std::string blankLine(100000, ' ');
    const struct
    {
        const char* Name;
        std::string Text;
        ChangeList Changes;
        // The whole rewritten text. In the byte order mark case the mark, the section's written
        // case and the comment stay, the key line is rewritten as NUMMER=23 without padding, and
        // every line break becomes a line feed.
        std::string Expected;
    } cases[] = {
        {"the four keys of a close into no file",
         "",
         {{"Staat", "Nummer", "23"},
          {"Lage", "links", "-500"},
          {"Lage", "oben", "7"},
          {"Darstellung", "gross", "1"}},
         "[Staat]\nNummer=23\n[Lage]\nlinks=-500\noben=7\n[Darstellung]\ngross=1\n"},
        {"a key written twice keeps the last value",
         "",
         {{"Staat", "Nummer", "1"}, {"staat", "NUMMER", "2"}},
         "[Staat]\nNummer=2\n"},
        {"new keys follow the section's last non-blank line, in the order written",
         "[Staat]\nFarbe=blau\n \n\t\n[Lage]\n",
         {{"Staat", "Nummer", "23"}, {"Staat", "Zahl", "1"}, {"Lage", "links", "5"}},
         "[Staat]\nFarbe=blau\nNummer=23\nZahl=1\n \n\t\n[Lage]\nlinks=5\n"},
        {"every kind of line break, a byte order mark, no final line break",
         "\xEF\xBB\xBF[staat]\r\n  NUMMER = 4 \r\r\n;Kommentar\rlinks=1",
         {{"Staat", "Nummer", "23"}},
         "\xEF\xBB\xBF[staat]\nNUMMER=23\n\n;Kommentar\nlinks=1\n"},
        {"only the first section of a name and its first key count",
         "[Staat]\nNummer=1\nNummer=3\n[Lage]\n[Staat]\nNummer=2\nZahl=0\n",
         {{"Staat", "Nummer", "9"}, {"Staat", "Zahl", "7"}},
         "[Staat]\nNummer=9\nNummer=3\nZahl=7\n[Lage]\n[Staat]\nNummer=2\nZahl=0\n"},
        {"a byte order mark cut short belongs to the line",
         "\xEF\xBB[Staat]\nNummer=4\n",
         {{"Staat", "Nummer", "5"}},
         "\xEF\xBB[Staat]\nNummer=4\n[Staat]\nNummer=5\n"},
        {"a long blank line after the section's last key stays after the new key",
         "[Staat]\nFarbe=blau\n" + blankLine + "\n[Lage]\n",
         {{"Staat", "Nummer", "1"}},
         "[Staat]\nFarbe=blau\nNummer=1\n" + blankLine + "\n[Lage]\n"},
        {"names longer than the wanted ones, and padded ones",
         "[Staat]\n" + std::string(300, 'N') + "=1\n\t Nummer \t= 4\n[" + blankLine + "Lage" +
             blankLine + "]\nlinks=1\n",
         {{"Staat", "Nummer", "23"}, {"Lage", "links", "2"}},
         "[Staat]\n" + std::string(300, 'N') + "=1\nNummer=23\n[" + blankLine + "Lage" + blankLine +
             "]\nlinks=2\n"},
        {"a value with line breaks stays one line",
         "[Staat]\nNummer=4\n",
         {{"Staat", "Nummer", "1\r\n[Lage]\nlinks=5"}},
         "[Staat]\nNummer=1  [Lage] links=5\n"},
    };
    // Every case must give the same text from the in-memory document and from streaming at every
    // chunk size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = IniDocument::Parse(c.Text);
        for (const auto& [section, key, value] : c.Changes)
            doc.SetValue(section, key, value);
        // In the "cut short" case the two stray bytes make the first line something other than a
        // [Staat] header, so a new Staat section is appended.
        EXPECT_EQ(doc.Serialize(), c.Expected) << "the whole text in memory";
        for (const qint64 chunkSize : ChunkSizes)
            EXPECT_EQ(Rewrite(c.Text, c.Changes, chunkSize), c.Expected)
                << "streamed in chunks of " << chunkSize;
    }
}

TEST(SettingsStream, ReadsAsTheProfileServiceDoes)
{
    // 20000 blanks, more than the 2047 characters a value can hold.
    const std::string blanks(20000, ' ');
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    const struct
    {
        const char* Name;
        std::string Text;
        ChangeList Changes;
        const char* Section;
        const char* Key;
        // The value read, with "-" as the default when nothing is found.
        QString Expected;
    } cases[] = {
        {"names without regard to case, the value trimmed",
         "[STAAT]\r\n nummer =\t23 \r\n",
         {},
         "Staat",
         "Nummer",
         u"23"_s},
        {"a byte order mark before the first section",
         "\xEF\xBB\xBF[Staat]\nNummer=4",
         {},
         "Staat",
         "Nummer",
         u"4"_s},
        {"a value that starts with a byte order mark",
         "[Staat]\nNummer=\xEF\xBB\xBF"
         "4\n",
         {},
         "Staat",
         "Nummer",
         QChar(0xFEFF) + u"4"_s},
        {"only the first section counts",
         "[Staat]\nx=1\n[Staat]\nNummer=4\n",
         {},
         "Staat",
         "Nummer",
         u"-"_s},
        {"a missing section", "[Lage]\nlinks=4\n", {}, "Staat", "Nummer", u"-"_s},
        {"blanks after the value, more than a value can hold",
         "[Staat]\nNummer=7" + blanks + "\n",
         {},
         "Staat",
         "Nummer",
         u"7"_s},
        {"blanks inside the value, cut",
         "[Staat]\nNummer=7" + blanks + "8\n",
         {},
         "Staat",
         "Nummer",
         u"7"_s + QString(2046, u' ')},
        {"a long value, cut",
         "[Staat]\nNummer=" + std::string(20000, '7'),
         {},
         "Staat",
         "Nummer",
         QString(2047, u'7')},
        {"a cut that would halve a character",
         "[Staat]\nNummer=" + std::string(2046, '7') + emoji,
         {},
         "Staat",
         "Nummer",
         QString(2046, u'7')},
        {"names padded with long runs of blanks",
         "[" + blanks + "Staat" + blanks + "]\n" + blanks + "Nummer" + blanks + "=4\n",
         {},
         "Staat",
         "Nummer",
         u"4"_s},
        {"a name longer than the wanted one",
         "[Staat]\nNummerx=4\nNummer=5\n",
         {},
         "Staat",
         "Nummer",
         u"5"_s},
        {"a written key reads as written",
         "[Staat]\nNummer=4\n",
         {{"Staat", "Nummer", " 23 "}},
         "Staat",
         "Nummer",
         u"23"_s},
        {"a written section reads as written",
         "",
         {{"Lage", "links", "5"}},
         "lage",
         "LINKS",
         u"5"_s},
        {"other keys read as before",
         "[Staat]\nNummer=4\n",
         {{"Staat", "Zahl", "5"}},
         "Staat",
         "Nummer",
         u"4"_s},
    };
    // The two blank cases show that a value is trimmed before it is cut. "7" plus blanks trims to
    // "7". "7", 20000 blanks and "8" has nothing to trim, so the cut keeps "7" and 2046 blanks.
    for (const auto& c : cases) {
        for (const qint64 chunkSize : ChunkSizes) {
            SCOPED_TRACE(testing::Message() << c.Name << ", chunks of " << chunkSize);
            TextSource source(c.Text);
            // Pending changes take effect over the text: a written key reads as written but
            // trimmed, and other keys come from the stream.
            EXPECT_EQ(
                ChangesOf(c.Changes).ReadString(source.Device(), QString::fromLatin1(c.Section),
                                                QString::fromLatin1(c.Key), u"-"_s, chunkSize),
                c.Expected);
        }
    }
}

TEST(SettingsStream, ReadsTheKeysOfASection)
{
    using Keys = std::vector<std::pair<QString, QString>>;
    const struct
    {
        const char* Name;
        std::string Text;
        // Name and value pairs of the first section named Saetze, in text order, names as written.
        // Only the first line of each name counts, compared without regard to case.
        Keys Expected;
    } cases[] = {
        {"every key in the order of the text, values trimmed, names as written",
         "[Staat]\nNummer=4\n[Saetze]\r\nCH = 8.1 \n; a comment\nsf=25,5\n\nEST=24\n[Lage]\nx=1\n",
         {{u"CH"_s, u"8.1"_s}, {u"sf"_s, u"25,5"_s}, {u"EST"_s, u"24"_s}}},
        {"the section's name without regard to case, a key's first line counts",
         "[SAETZE]\nCH=8.1\nch=9\nXY=\n",
         {{u"CH"_s, u"8.1"_s}, {u"XY"_s, u""_s}}},
        {"only the first section of that name counts",
         "[Saetze]\nCH=8.1\n[Saetze]\nSF=25\n",
         {{u"CH"_s, u"8.1"_s}}},
        {"no such section", "[Staat]\nNummer=4\n", {}},
        {"a key name longer than any letter code can be is no key",
         "[Saetze]\n" + std::string(300, 'K') + "=1\nCH=8.1",
         {{u"CH"_s, u"8.1"_s}}},
    };
    for (const auto& c : cases) {
        for (const qint64 chunkSize : ChunkSizes) {
            SCOPED_TRACE(testing::Message() << c.Name << ", chunks of " << chunkSize);
            TextSource source(c.Text);
            EXPECT_EQ(IniChanges().ReadSection(source.Device(), u"Saetze"_s, chunkSize),
                      c.Expected);
        }
    }
}

// A text that reads differently the second time, or not at all.
class UnsteadyText final : public QBuffer
{
public:
    // Serves first until the device is read from position 0 a second time; from then on it either
    // fails or serves second.
    UnsteadyText(const QByteArray& first, QByteArray second, bool failSecond)
        : m_second(std::move(second)), m_failSecond(failSecond)
    {
        setData(first);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // pos() is 0 only at the start of a reading, so m_starts counts readings, checked on the
        // first read call of each one.
        if (pos() == 0 && ++m_starts == 2) {
            if (m_failSecond)
                return -1;
            // Replacing the buffer's array changes what the rest of this reading returns.
            buffer() = m_second;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    QByteArray m_second;
    bool m_failSecond;
    int m_starts = 0;
};

TEST(SettingsStream, ATextThatChangesOrFailsBetweenTheReadingsIsNotWritten)
{
    const struct
    {
        const char* Name;
        QByteArray Second;
        bool Fails;
    } cases[] = {
        {"a line more", "[Staat]\nNummer=4\nx=1\n", false},
        {"a byte more in a line", "[Staat]\nNummer=45\n", false},
        {"a read error", "[Staat]\nNummer=4\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first reading sees Nummer=4; the second sees the case's text or fails.
        UnsteadyText source("[Staat]\nNummer=4\n", c.Second, c.Fails);
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        // Apply's second reading sees the changed text or the error, and Apply must return false;
        // the default chunk size is used.
        EXPECT_FALSE(ChangesOf({{"Staat", "Nummer", "5"}}).Apply(&source, target));
    }
}

class SettingsFolder : public ::testing::Test
{
protected:
    // Points XDG_CONFIG_HOME at a fresh temporary folder, so every path the settings code resolves
    // lies inside it. Both variables are restored in TearDown because some tests change them.
    void SetUp() override
    {
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        m_oldHome = qgetenv("HOME");
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
        qputenv("HOME", m_oldHome);
        // Leave nothing read-only behind for QTemporaryDir to trip over.
        for (const QString& path : {Folder(), Folder() + QStringLiteral("/kalvo"), SettingsPath()})
            ::chmod(QFile::encodeName(path).constData(), 0700);
    }
    // The folder that bare profile names resolve into. The settings file lives in its kalvo
    // subfolder.
    QString Folder() const { return m_dir.path() + QStringLiteral("/Quorvath-Software"); }

    QTemporaryDir m_dir;

private:
    QByteArray m_oldXdg, m_oldHome;
};

TEST_F(SettingsFolder, PathsFollowXdgConfigHome)
{
    // AppDataFolder is XDG_CONFIG_HOME itself. A bare profile name resolves into Folder(), and an
    // absolute one is kept as given.
    EXPECT_EQ(AppDataFolder(), m_dir.path());
    EXPECT_EQ(SettingsPath(), m_dir.path() + QStringLiteral("/Quorvath-Software/kalvo/kalvo.ini"));
    EXPECT_EQ(ResolveProfilePath(QStringLiteral("kalvo.INI")),
              m_dir.path() + QStringLiteral("/Quorvath-Software/kalvo.INI"));
    EXPECT_EQ(ResolveProfilePath(QStringLiteral("/etc/x.ini")), u"/etc/x.ini");

    qputenv("XDG_CONFIG_HOME", "relative/path"); // not absolute: ignored, as XDG says
    qputenv("HOME", "/home/tarvo");
    // The fallback is .config under HOME, whether XDG_CONFIG_HOME is relative or unset.
    EXPECT_EQ(AppDataFolder(), u"/home/tarvo/.config");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AppDataFolder(), u"/home/tarvo/.config");
}

TEST_F(SettingsFolder, WithoutAHomeNothingIsReadOrWritten)
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    // With neither variable set there is no folder and the settings path is empty. Reads give the
    // default, and writes end without an exception.
    EXPECT_TRUE(AppDataFolder().isEmpty());
    EXPECT_TRUE(SettingsPath().isEmpty());
    SettingsFile settings(SettingsPath());
    EXPECT_EQ(
        settings.ReadString(QStringLiteral("Staat"), QStringLiteral("Nummer"), QStringLiteral("4")),
        u"4");
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 5);
    EXPECT_NO_THROW(settings.UpdateFile());
    EXPECT_NO_THROW(WriteProfileString(QStringLiteral("kalvo.INI"), QStringLiteral("Staat"),
                                       QStringLiteral("Nummer"), QStringLiteral("13")));
}

TEST_F(SettingsFolder, AWriteCreatesTheFoldersAndReadsBack)
{
    {
        SettingsFile settings(SettingsPath());
        settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 23);
        settings.WriteInteger(QStringLiteral("Lage"), QStringLiteral("links"), -500);
        settings.UpdateFile();
    }
    // Only the written keys appear, in the order written, each section once.
    EXPECT_EQ(ReadBytes(SettingsPath()), "[Staat]\nNummer=23\n[Lage]\nlinks=-500\n");
    // A fresh SettingsFile reads the written file back.
    SettingsFile again(SettingsPath());
    EXPECT_EQ(again.ReadString(QStringLiteral("Lage"), QStringLiteral("links"), {}), u"-500");
    // Nothing but the settings file is left in the folder.
    EXPECT_EQ(QDir(Folder() + QStringLiteral("/kalvo"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kalvo.ini")});
}

TEST_F(SettingsFolder, TemporariesOfKilledWritesAreRemovedOnceStale)
{
    const QString folder = Folder() + QStringLiteral("/kalvo");
    const QString stale = folder + QStringLiteral("/.kalvo.ini.abc123");
    const QString fresh = folder + QStringLiteral("/.kalvo.ini.def456");
    const QString other = folder + QStringLiteral("/.other.ini.abc123");
    for (const QString& path : {stale, fresh, other})
        WriteBytes(path, "[Staat]\nNummer=");
    // An hour old counts as stale; a file just written may belong to a write still in progress.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& path : {stale, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(hourAgo, QFileDevice::FileModificationTime);
    }
    // The write is what triggers the removal of stale temporaries in the settings folder.
    SettingsFile settings(SettingsPath());
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 1);
    settings.UpdateFile();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh)); // perhaps another writer's, still at work
    EXPECT_TRUE(QFile::exists(other)); // not ours
}

TEST_F(SettingsFolder, AReplacedFileKeepsItsPermissions)
{
    WriteBytes(SettingsPath(), "[Staat]\nNummer=4\n");
    ::chmod(QFile::encodeName(SettingsPath()).constData(), 0640);
    SettingsFile settings(SettingsPath());
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 5);
    settings.UpdateFile();
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(SettingsPath()).constData(), &st), 0);
    // The replaced file keeps mode 0640 rather than the mode a newly created file would get.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SettingsFolder, WritingThroughASymbolicLinkUpdatesItsTarget)
{
    const QString target = m_dir.path() + QStringLiteral("/elsewhere.ini");
    WriteBytes(target, "[Staat]\nNummer=4\n");
    QDir().mkpath(Folder() + QStringLiteral("/kalvo"));
    // SettingsPath becomes a symbolic link to a file outside the settings folder.
    ASSERT_TRUE(QFile::link(target, SettingsPath()));
    SettingsFile settings(SettingsPath());
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 9);
    settings.UpdateFile();
    // The link stays a link, and the file it points to gets the new contents.
    EXPECT_TRUE(QFileInfo(SettingsPath()).isSymLink());
    EXPECT_EQ(ReadBytes(target), "[Staat]\nNummer=9\n");
}

TEST_F(SettingsFolder, FailedWritesReportThePathAndChangeNothing)
{
    // Each call writes one key and expects an EWriteError whose message names the full settings
    // path.
    const auto expectWriteError = [&](const char* what) {
        SettingsFile settings(SettingsPath());
        settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 1);
        try {
            settings.UpdateFile();
            ADD_FAILURE() << what << ": no exception";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("In ") + SettingsPath() +
                                       QStringLiteral(" kann nicht geschrieben werden"))
                << what;
        }
    };

    // A plain file stands where the folder should be.
    WriteBytes(Folder(), "not a folder");
    expectWriteError("file in place of the folder");
    // The plain file is removed so that the later cases can create the real folder.
    QFile::remove(Folder());

    // A read-only settings file is left alone.
    WriteBytes(SettingsPath(), "[Staat]\nNummer=4\n");
    ::chmod(QFile::encodeName(SettingsPath()).constData(), 0444);
    expectWriteError("read-only file");
    // The read-only file's contents are unchanged after the failed write.
    EXPECT_EQ(ReadBytes(SettingsPath()), "[Staat]\nNummer=4\n");
    ::chmod(QFile::encodeName(SettingsPath()).constData(), 0644);

    // A folder without write permission.
    ::chmod(QFile::encodeName(Folder() + QStringLiteral("/kalvo")).constData(), 0555);
    // The file itself is writable again here, so only the folder's missing write permission makes
    // this write fail; the contents stay as they were.
    expectWriteError("read-only folder");
    EXPECT_EQ(ReadBytes(SettingsPath()), "[Staat]\nNummer=4\n");
}

TEST_F(SettingsFolder, AHugeLineSurvivesAWrite)
{
    // 5 MiB in one value, far beyond the 2047 characters a read returns; the write must copy it
    // through whole.
    const std::string huge(5 * 1024 * 1024, 'x');
    WriteBytes(SettingsPath(), "[Staat]\nNummer=4\n[Fremd]\nlang=" + huge + "\n");
    SettingsFile settings(SettingsPath());
    EXPECT_EQ(settings.ReadString(QStringLiteral("Fremd"), QStringLiteral("lang"), {}).size(),
              2047);
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 12);
    settings.UpdateFile();
    EXPECT_EQ(ReadBytes(SettingsPath()), "[Staat]\nNummer=12\n[Fremd]\nlang=" + huge + "\n");
}

TEST_F(SettingsFolder, TheProfileServiceUsesTheDefaultFolderForABareName)
{
    WriteProfileString(QStringLiteral("kalvo.INI"), QStringLiteral("Staat"),
                       QStringLiteral("Nummer"), QStringLiteral("13"));
    // A bare name lands in Folder(), not in the kalvo subfolder, and reads back under other letter
    // cases of the names.
    EXPECT_EQ(ReadBytes(Folder() + QStringLiteral("/kalvo.INI")), "[Staat]\nNummer=13\n");
    EXPECT_EQ(ReadProfileString(QStringLiteral("kalvo.INI"), QStringLiteral("STAAT"),
                                QStringLiteral("nummer"), {}),
              u"13");

    ::chmod(QFile::encodeName(Folder()).constData(), 0555);
    // With Folder() read-only, the same write fails.
    try {
        WriteProfileString(QStringLiteral("kalvo.INI"), QStringLiteral("Staat"),
                           QStringLiteral("Nummer"), QStringLiteral("13"));
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        // The message names the file as given, not the resolved path.
        EXPECT_EQ(e.Message(), u"In kalvo.INI kann nicht geschrieben werden");
    }
}

// Ends the test program with a message when a call does not come back: a test that would hang
// fails instead.
class Watchdog
{
public:
    // The thread waits up to the limit for the destructor to set m_done. If time runs out, it
    // prints what hung and ends the process with _Exit, which runs no destructors and no exit
    // handlers, so a stuck main thread cannot hold it back.
    explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock lock(m_mutex);
              // The predicate covers spurious wakeups and a notify that arrives before the wait
              // starts.
              if (!m_wake.wait_for(lock, limit, [this] { return m_done; })) {
                  std::fprintf(stderr, "\n%s did not come back within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {}
    // Sets the flag under the lock so the waiting thread cannot miss it, then wakes the thread and
    // joins it.
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    // Declared last, so the mutex, condition and flag are constructed before the thread starts
    // using them.
    std::thread m_thread;
};

mode_t FileType(const QString& path)
{
    struct stat st
    {};
    // lstat, so a symbolic link reports as a link and not as its target; 0 when nothing is there.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class SettingsNotAFile : public SettingsFolder
{
protected:
    // Closes the pipe ends a case left open before the base class restores the environment and
    // permissions.
    void TearDown() override
    {
        for (const int fd : m_open)
            ::close(fd);
        SettingsFolder::TearDown();
    }

    // Descriptors to keep open while the case runs.
    std::vector<int> m_open;
};

TEST_F(SettingsNotAFile, ReadsAsNoFileAndIsNeverWrittenNorWaitedFor)
{
    // A FIFO with mode 0600 at the path.
    const auto pipe = [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; };
    const struct
    {
        const char* Name;
        std::function<bool(const QByteArray& path)> Make;
    } kinds[] = {
        {"a named pipe", pipe},
        {"a named pipe with a writer and settings waiting in it",
         [&](const QByteArray& path) {
             if (!pipe(path))
                 return false;
             // A reader of our own lets the writer open without waiting.
             m_open.push_back(::open(path.constData(), O_RDONLY | O_NONBLOCK));
             // The writing end opens without waiting only because a reader is already open. The
             // settings text then waits in the pipe, and a read must still give the default.
             m_open.push_back(::open(path.constData(), O_WRONLY | O_NONBLOCK));
             const std::string_view settings = "[Staat]\nNummer=9\n";
             return m_open.back() >= 0 && ::write(m_open.back(), settings.data(),
                                                  settings.size()) == ssize_t(settings.size());
         }},
        {"a symbolic link to a named pipe",
         [&](const QByteArray& path) {
             // The pipe sits beside the path as <name>.pipe, which the leftover check below
             // allows.
             return pipe(path + ".pipe") && ::symlink(path + ".pipe", path.constData()) == 0;
         }},
        {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }},
        {"a socket",
         [](const QByteArray& path) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // A path too long for sun_path cannot be bound, so the case reports that the special
             // file was not made.
             if (std::size_t(path.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound =
                 ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(s);
             return bound;
         }},
        {"a device like /dev/null",
         [](const QByteArray& path) {
             // Without the right to make one, the real one: there nobody may write anyway.
             return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
                    (errno == EPERM && ::getuid() != 0 &&
                     ::symlink("/dev/null", path.constData()) == 0);
         }},
    };
    const struct
    {
        const char* Name;
        QString Path;
        std::function<QString(const QString&)> Read;
        std::function<void()> Write;
        QString Message;
    } routes[] = {
        {"the settings file", SettingsPath(),
         [](const QString& defaultValue) {
             return SettingsFile(SettingsPath()).ReadString(u"Staat"_s, u"Nummer"_s, defaultValue);
         },
         [] {
             SettingsFile settings(SettingsPath());
             settings.WriteInteger(u"Staat"_s, u"Nummer"_s, 19);
             settings.UpdateFile();
         },
         u"In "_s + SettingsPath() + u" kann nicht geschrieben werden"_s},
        {"the file named without a folder", Folder() + u"/kalvo.INI"_s,
         [](const QString& defaultValue) {
             return ReadProfileString(u"kalvo.INI"_s, u"Staat"_s, u"Nummer"_s, defaultValue);
         },
         [] { WriteProfileString(u"kalvo.INI"_s, u"Staat"_s, u"Nummer"_s, u"13"_s); },
         u"In kalvo.INI kann nicht geschrieben werden"_s},
    };
    // Every route is tried against every kind of special file.
    for (const auto& route : routes) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(testing::Message() << route.Name << " is " << kind.Name);
            // Each combination starts with an empty folder holding only the special file that the
            // kind makes.
            const QString folder = QFileInfo(route.Path).absolutePath();
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(kind.Make(QFile::encodeName(route.Path))) << std::strerror(errno);
            const mode_t type = FileType(route.Path);

            // Opening a named pipe for reading without O_NONBLOCK waits for a writer, so a read
            // that opened it would hang; the watchdog ends the program instead.
            const Watchdog watchdog(std::string(route.Name) + " as " + kind.Name);
            // A read gives the default, as if there were no file, even when the pipe holds
            // settings text.
            EXPECT_EQ(route.Read(u"4"_s), u"4");
            try {
                route.Write();
                ADD_FAILURE() << "written";
            } catch (const EWriteError& e) {
                EXPECT_EQ(e.Message(), route.Message);
            }
            // The special file's type must be unchanged, so it was not replaced by a plain file.
            EXPECT_EQ(FileType(route.Path), type) << "replaced";
            QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
            // Apart from the pipe behind a symbolic link, nothing but the special file may remain,
            // not even a temporary.
            left.removeAll(QFileInfo(route.Path).fileName() + u".pipe"_s);
            EXPECT_EQ(left, QStringList{QFileInfo(route.Path).fileName()});
            // Descriptors are closed after each combination, so the next kind starts with no pipe
            // ends open.
            for (const int fd : m_open)
                ::close(fd);
            m_open.clear();
        }
    }
}

// The largest resident size the process has had so far, in KiB.
long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes and never decreases, so only growth beyond the earlier
    // peak shows up.
    return usage.ru_maxrss;
}

// head, `zeros` NUL bytes left as a hole (no disk space, no time), tail.
void WriteSparse(const QString& path, std::string_view head, qint64 zeros, std::string_view tail)
{
    WriteBytes(path, head);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Growing the file past its end adds zeros without writing them.
    ASSERT_TRUE(f.resize(qint64(head.size()) + zeros));
    ASSERT_TRUE(f.seek(f.size()));
    // The tail goes after the hole, at the new end.
    ASSERT_EQ(f.write(tail.data(), qint64(tail.size())), qint64(tail.size()));
}

// Whether the file holds head, `zeros` NUL bytes and tail, read a chunk at a time.
testing::AssertionResult HoldsSparse(const QString& path, std::string_view head, qint64 zeros,
                                     std::string_view tail)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return testing::AssertionFailure() << "cannot open";
    if (f.size() != qint64(head.size()) + zeros + qint64(tail.size()))
        return testing::AssertionFailure() << "size " << f.size() << ", expected "
                                           << qint64(head.size()) + zeros + qint64(tail.size());
    if (f.read(qint64(head.size())).toStdString() != head)
        return testing::AssertionFailure() << "the head differs";
    QByteArray chunk;
    for (qint64 left = zeros; left > 0; left -= chunk.size()) {
        // Reading at most 1 MiB at a time keeps the check itself from holding the long line in
        // memory.
        chunk = f.read(std::min<qint64>(left, 1 << 20));
        // An empty read before all zeros are seen means the file ended early.
        if (chunk.isEmpty() || chunk.count('\0') != chunk.size())
            return testing::AssertionFailure() << "the long line differs at " << f.pos();
    }
    if (f.readAll().toStdString() != tail)
        return testing::AssertionFailure() << "the tail differs";
    return testing::AssertionSuccess();
}

TEST_F(SettingsFolder, FilesOfAnySizeAreReadAndWrittenInBoundedMemory)
{
    constexpr qint64 MiB = 1024 * 1024;
    const struct
    {
        const char* Name;
        std::string Head;
        qint64 Zeros; // one line of NUL bytes, after the head
        std::string Tail;
        std::string ExpectedHead, ExpectedTail;
    } cases[] = {
        {"70 MiB", "; eigene Zeile\n[Staat]\nNummer=23\n[Fremd]\nx=", 70 * MiB,
         "\n[Lage]\nlinks=100\noben=50\n\n[Ende]\nk=v\n",
         "; eigene Zeile\n[Staat]\nNummer=4\n[Fremd]\nx=",
         "\n[Lage]\nlinks=290\noben=180\n\n[Ende]\nk=v\n[Darstellung]\ngross=0\n"},
        {"one line of 100 MB without a line break", "[Staat]\nNummer=23\n[Fremd]\nx=", 100'000'000,
         "", "[Staat]\nNummer=4\n[Fremd]\nx=",
         "\n[Lage]\nlinks=290\noben=180\n[Darstellung]\ngross=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSparse(SettingsPath(), c.Head, c.Zeros, c.Tail);
        // The peak is taken after the file is made, so only growth caused by the settings code is
        // measured.
        const long peakBefore = PeakResidentKiB();
        {
            SettingsFile settings(SettingsPath());
            const auto read = [&](const char16_t* section, const char16_t* key) {
                return settings.ReadString(QString::fromUtf16(section), QString::fromUtf16(key),
                                           u"-"_s);
            };
            EXPECT_EQ(read(u"Staat", u"Nummer"), u"23");
            // The value of x is the long run of NUL bytes cut to its first 2047 characters.
            EXPECT_EQ(read(u"Fremd", u"x"), QString(2047, QChar(0)));
            // Without a tail there is no Lage section, so links reads as the default.
            EXPECT_EQ(read(u"Lage", u"links"), c.Tail.empty() ? u"-" : u"100");
            EXPECT_EQ(read(u"Darstellung", u"gross"), u"-");
            settings.WriteInteger(u"Staat"_s, u"Nummer"_s, 4);
            settings.WriteInteger(u"Lage"_s, u"links"_s, 290);
            settings.WriteInteger(u"Lage"_s, u"oben"_s, 180);
            settings.WriteInteger(u"Darstellung"_s, u"gross"_s, 0);
            EXPECT_NO_THROW(settings.UpdateFile());
        }
        // Growth under 16 MiB for files of 70 MiB and more shows that neither the reading nor the
        // writing held the file in memory.
        const long growthMiB = (PeakResidentKiB() - peakBefore) / 1024;
        EXPECT_LT(growthMiB, 16) << "the file was held in memory";
        // Staat and Lage change in place, the long line and unknown lines stay, and Darstellung is
        // appended. In the case without a tail, the long line gains a line feed and Lage and
        // Darstellung follow it.
        EXPECT_TRUE(HoldsSparse(SettingsPath(), c.ExpectedHead, c.Zeros, c.ExpectedTail));
        QFile::remove(SettingsPath());
    }
}

} // namespace
