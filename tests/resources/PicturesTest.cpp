/*
 * Tests the bitmap resources and the helpers that load them, key out their background, split them
 * into images and draw them. Each named picture must load at its size within a colour bound, and
 * TransparentBitmap must clear exactly the pixels that match the bottom-left colour. The flags may
 * hold that key only in their margins, and the two-image strips must split into a coloured normal
 * image and a grey disabled one. The spin arrows must be exact triangles, and DrawPixelArt must
 * draw one-pixel features equally big at fractional screen scales. Parameterised suites share case
 * lists built by Flags, KeyedPictures, AllPictures and PixelArtCases, and the hand cursor and the
 * SVG icon are checked on their own.
 */
#include "resources/Pictures.h"

#include <QBitmap>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace kalvo;

namespace {

// Silver is the key of every flag but BITMAP_14, which Flags gives IrishKey, and Olive is the key
// the strip and arrow tests expect. Comparisons are exact, so one unit off in any channel counts
// as another colour.
constexpr QRgb Silver = qRgb(192, 192, 192);
constexpr QRgb IrishKey = qRgb(182, 182, 170);
constexpr QRgb Olive = qRgb(128, 128, 0);
constexpr QRgb Black = qRgb(0, 0, 0);

// Converting to one fixed ARGB format lets pixel() values and whole-image equality compare alike,
// whatever format the pixmap held.
QImage Argb(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

// An unknown name gives a null pixmap and so a null image, which callers catch with isNull or a
// size assertion.
QImage Load(const std::string& name)
{
    return Argb(LoadBitmap(QString::fromStdString(name)));
}

// TransparentBitmap takes its key from this pixel, so the tests read the expected key from the
// same place.
QRgb BottomLeft(const QImage& image)
{
    return image.pixel(0, image.height() - 1);
}

// Alpha counts too, so transparent black and opaque black are two colours here.
QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// True for black, white and the silver key alike; alpha is ignored.
bool IsGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// Builds the position suffix of failure messages, e.g. At(3, 4) gives " (3,4)".
std::string At(int x, int y)
{
    return " (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

struct FlagCase
{
    std::string name;
    QRgb key;
    QRect area; // the flag; every other pixel is margin
};

// Each flag starts with the silver key and a 24x12 area from row 2, so rows 0, 1 and 14 of the
// 15-row picture are margin. The "- 1" turns a picture number into a vector index.
std::vector<FlagCase> Flags()
{
    std::vector<FlagCase> flags;
    for (int n = 1; n <= 30; ++n)
        flags.push_back({"BITMAP_" + std::to_string(n), Silver, QRect(0, 2, 24, 12)});
    flags[4 - 1].area = flags[18 - 1].area = QRect(4, 0, 15, 15); // EURO and Schweiz are square
    // Rows 2 to 12 only, so rows 13 and 14 are margin as well.
    flags[13 - 1].area = flags[22 - 1].area = QRect(0, 2, 24, 11);
    flags[14 - 1].key = IrishKey;
    return flags;
}

// maxColours is an upper bound on distinct ARGB values, not an exact count.
struct PictureCase
{
    std::string name;
    QSize size;
    int maxColours;
};

// Every picture drawn on an opaque key-coloured background.
std::vector<PictureCase> KeyedPictures()
{
    std::vector<PictureCase> pictures = {
        {"CEDITBMP", {28, 12}, 16}, {"ZUFUG", {32, 16}, 16},    {"SPIN_UP", {9, 6}, 16},
        {"SPIN_DOWN", {9, 6}, 16},  {"IMAGE1", {124, 34}, 256},
    };
    for (const FlagCase& flag : Flags())
        pictures.push_back({flag.name, {24, 15}, flag.name == "BITMAP_14" ? 256 : 16});
    return pictures;
}

std::vector<PictureCase> AllPictures()
{
    std::vector<PictureCase> pictures = KeyedPictures();
    // CURSOR_1 is kept out of KeyedPictures because its transparency lies in alpha, not in a
    // key-coloured background.
    pictures.push_back({"CURSOR_1", {32, 32}, 3}); // black, white and transparent
    return pictures;
}

// gtest appends this string to each parameterised test's name, so it must be unique within a suite
// and hold only letters, digits and underscores, as picture names like BITMAP_14 do.
template<typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Test cases print as their picture's name rather than as a dump of their bytes.
template<typename Case>
concept NamedCase = requires(const Case& c)
{
    c.name;
};

// Found by argument-dependent lookup for any case type with a name. PixelArtCase has a name too,
// but the non-template overload further down wins, since overload resolution prefers a
// non-template when both match equally.
template<NamedCase Case>
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class PictureTest : public testing::TestWithParam<PictureCase>
{};

TEST_P(PictureTest, LoadsWithItsSizeAndColourLimit)
{
    const QImage image = Load(GetParam().name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), GetParam().size);
    EXPECT_LE(Colours(image).size(), GetParam().maxColours);
}

INSTANTIATE_TEST_SUITE_P(Resources, PictureTest, testing::ValuesIn(AllPictures()),
                         CaseName<PictureCase>);

class KeyedPictureTest : public testing::TestWithParam<PictureCase>
{};

// Where the source holds the key, only the result's alpha is checked. Every other pixel must come
// through exactly, alpha included.
TEST_P(KeyedPictureTest, TransparentBitmapClearsExactlyTheKeyColour)
{
    const QImage source = Load(GetParam().name);
    const QImage result =
        Argb(TransparentBitmap(LoadBitmap(QString::fromStdString(GetParam().name))));
    ASSERT_EQ(result.size(), source.size());
    // The key comes from the source itself, so the test holds whichever key a picture uses.
    const QRgb key = BottomLeft(source);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (source.pixel(x, y) == key)
                ASSERT_EQ(qAlpha(result.pixel(x, y)), 0) << At(x, y);
            else
                ASSERT_EQ(result.pixel(x, y), source.pixel(x, y)) << At(x, y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, KeyedPictureTest, testing::ValuesIn(KeyedPictures()),
                         CaseName<PictureCase>);

class FlagTest : public testing::TestWithParam<FlagCase>
{};

TEST_P(FlagTest, KeyColourFillsExactlyTheMargins)
{
    const FlagCase& flag = GetParam();
    const QImage image = Load(flag.name);
    ASSERT_EQ(image.size(), QSize(24, 15));
    // This also confirms the bottom-left pixel lies in the margin for every area, the square ones
    // included.
    EXPECT_EQ(BottomLeft(image), flag.key);
    QSet<QRgb> inside;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (flag.area.contains(x, y)) {
                // A key pixel inside the flag would be cleared by TransparentBitmap and leave a
                // hole.
                ASSERT_NE(pixel, flag.key) << "key colour inside the flag" << At(x, y);
                inside.insert(pixel);
            } else {
                ASSERT_EQ(pixel, flag.key) << "margin pixel" << At(x, y);
            }
        }
    }
    EXPECT_GE(inside.size(), 2) << "a flag of one colour";
}

INSTANTIATE_TEST_SUITE_P(Resources, FlagTest, testing::ValuesIn(Flags()), CaseName<FlagCase>);

// With 30 flags this compares 435 pairs. QImage equality needs the same size, format and pixels.
TEST(Flags, EveryStateHasItsOwnPicture)
{
    const std::vector<FlagCase> flags = Flags();
    std::vector<QImage> images;
    for (const FlagCase& flag : flags)
        images.push_back(Load(flag.name));
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << flags[i].name << " and " << flags[j].name;
}

struct StripCase
{
    std::string name;
    int count;
    QSize imageSize;
};

class StripTest : public testing::TestWithParam<StripCase>
{};

TEST_P(StripTest, SplitsIntoANormalAndAGreyDisabledImage)
{
    const StripCase& c = GetParam();
    const QPixmap strip = LoadBitmap(QString::fromStdString(c.name));
    // For example, CEDITBMP gives 2 x 14 = 28, the width KeyedPictures expects.
    ASSERT_EQ(strip.width(), c.count * c.imageSize.width());
    const QRgb key = BottomLeft(Argb(strip));
    EXPECT_EQ(key, Olive);
    std::vector<QImage> images;
    for (int i = 0; i < c.count; ++i) {
        // Each image must be exactly the i-th slice of the strip, as the next checks require.
        images.push_back(Argb(GlyphImage(strip, c.count, i)));
        ASSERT_EQ(images.back().size(), c.imageSize) << "image " << i;
        const QRect part(i * c.imageSize.width(), 0, c.imageSize.width(), c.imageSize.height());
        EXPECT_EQ(images.back(), Argb(strip.copy(part))) << "image " << i;
        // TransparentBitmap reads the key from each image's own bottom-left pixel, so a slice
        // without the key there would lose its transparency.
        EXPECT_EQ(BottomLeft(images.back()), key) << "image " << i << " would not be transparent";
    }
    // Index 0 is the normal image and index 1 the disabled one.
    const QImage& normal = images[0];
    const QImage& disabled = images[1];
    EXPECT_NE(normal, disabled);
    for (QRgb colour : Colours(disabled))
        EXPECT_TRUE(colour == key || IsGrey(colour)) << std::hex << colour;
    const QSet<QRgb> normalColours = Colours(normal);
    // The normal image needs at least one colour that is neither the key nor a grey.
    EXPECT_TRUE(std::any_of(normalColours.begin(), normalColours.end(), [key](QRgb c) {
        return c != key && !IsGrey(c);
    })) << "the normal image has no colour";
}

INSTANTIATE_TEST_SUITE_P(Resources, StripTest,
                         testing::Values(StripCase{"CEDITBMP", 2, {14, 12}},
                                         StripCase{"ZUFUG", 2, {16, 16}}),
                         CaseName<StripCase>);

// Cases with a non-positive count, with an index outside 0 to count - 1 ({1, 1} asks for a second
// image of one) and with a null strip all give a null image.
TEST(GlyphImage, RefusesImagesThatAreNotInTheStrip)
{
    const QPixmap strip = LoadBitmap(u"ZUFUG");
    ASSERT_FALSE(strip.isNull());
    const struct
    {
        int count, index;
    } cases[] = {{0, 0}, {-1, 0}, {2, 2}, {2, -1}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_TRUE(GlyphImage(strip, c.count, c.index).isNull()) << c.count << " " << c.index;
    EXPECT_TRUE(GlyphImage(QPixmap(), 2, 0).isNull());
    // With a count of one, the single image is the whole strip.
    EXPECT_EQ(GlyphImage(strip, 1, 0).size(), strip.size());
}

struct ArrowCase
{
    std::string name;
    std::vector<int> blackPerRow;
};

class ArrowTest : public testing::TestWithParam<ArrowCase>
{};

TEST_P(ArrowTest, IsACentredBlackTriangleSevenWide)
{
    const QImage image = Load(GetParam().name);
    ASSERT_EQ(image.size(), QSize(9, 6));
    EXPECT_EQ(BottomLeft(image), Olive);
    for (int y = 0; y < image.height(); ++y) {
        const int width = GetParam().blackPerRow[y];
        // This centres each row on column 4 of 9: width 7 covers columns 1 to 7, width 1 only
        // column 4, and width 0 no column at all.
        const int first = 4 - width / 2;
        for (int x = 0; x < image.width(); ++x) {
            const bool black = x >= first && x < first + width;
            // Every pixel must be exactly black or olive, so no smoothed edge pixel passes.
            EXPECT_EQ(image.pixel(x, y), black ? Black : Olive) << At(x, y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, ArrowTest,
                         testing::Values(ArrowCase{"SPIN_UP", {0, 1, 3, 5, 7, 0}},
                                         ArrowCase{"SPIN_DOWN", {0, 7, 5, 3, 1, 0}}),
                         CaseName<ArrowCase>);

// The pictures as the buttons draw them on a screen of a given scale, measured on their
// one-pixel features: the calculator picture's keys and the add button's dots.
struct PixelArtCase
{
    std::string name;
    qreal ratio;   // device pixels per pixel of ours
    int scale;     // the picture drawn this many times its size (2: double size)
    QPoint offset; // where it is drawn, in our pixels
    bool integral; // ratio x scale is an integer: every picture pixel a sharp block
};

// Positions, in picture pixels, of lone one-pixel features of one picture.
struct Dots
{
    std::string name;
    std::vector<QPoint> at;
};

// CEDITBMP gets 12 keys and ZUFUG 16 dots. Features sit two picture pixels apart, the spacing the
// measuring window below relies on.
std::vector<Dots> OnePixelFeatures()
{
    Dots keys{"CEDITBMP", {}}, dots{"ZUFUG", {}};
    for (int y : {5, 7, 9})
        for (int x : {3, 5, 7, 9})
            keys.at.emplace_back(x, y);
    for (int y = 1; y < 16; y += 2)
        for (int x : {13, 15})
            dots.at.emplace_back(x, y);
    return {keys, dots};
}

std::vector<PixelArtCase> PixelArtCases()
{
    std::vector<PixelArtCase> cases;
    for (const Dots& d : OnePixelFeatures()) {
        // integral is true where ratio x scale is whole: 2.0 x 1 and 1.5 x 2 = 3. With three
        // offsets and two pictures this makes 30 cases.
        for (const auto& [ratio, scale, integral] : {std::tuple{1.25, 1, false},
                                                     {1.5, 1, false},
                                                     {2.0, 1, true},
                                                     {1.25, 2, false},
                                                     {1.5, 2, true}}) {
            for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1), QPoint(3, 4)})
                cases.push_back({d.name, ratio, scale, offset, integral});
        }
    }
    return cases;
}

void PrintTo(const PixelArtCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.ratio << " x" << c.scale << " (" << c.offset.x() << ","
        << c.offset.y() << ")";
}

// The ratio is written times 100 so the name holds no point, e.g. "CEDITBMP_125_x2_at_3_4".
std::string PixelArtName(const testing::TestParamInfo<PixelArtCase>& info)
{
    const PixelArtCase& c = info.param;
    return c.name + "_" + std::to_string(int(c.ratio * 100)) + "_x" + std::to_string(c.scale) +
           "_at_" + std::to_string(c.offset.x()) + "_" + std::to_string(c.offset.y());
}

// How much of colour `ink` over `ground` a pixel holds: 0 the ground, 1 the ink.
double InkShare(QRgb pixel, QRgb ink, QRgb ground)
{
    const double d[4] = {double(qRed(ink) - qRed(ground)), double(qGreen(ink) - qGreen(ground)),
                         double(qBlue(ink) - qBlue(ground)), double(qAlpha(ink) - qAlpha(ground))};
    const double p[4] = {double(qRed(pixel) - qRed(ground)), double(qGreen(pixel) - qGreen(ground)),
                         double(qBlue(pixel) - qBlue(ground)),
                         double(qAlpha(pixel) - qAlpha(ground))};
    const double along = d[0] * p[0] + d[1] * p[1] + d[2] * p[2] + d[3] * p[3];
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    return std::clamp(along / length, 0.0, 1.0);
}

class PixelArtTest : public testing::TestWithParam<PixelArtCase>
{};

TEST_P(PixelArtTest, EveryOnePixelFeatureComesOutEquallyBig)
{
    const PixelArtCase& c = GetParam();
    // Only the normal image of the strip is drawn, with its key made transparent.
    const QPixmap picture =
        TransparentBitmap(GlyphImage(LoadBitmap(QString::fromStdString(c.name)), 2, 0));
    ASSERT_FALSE(picture.isNull());
    // Premultiplied, like the canvas, so the allowed colours below compare with canvas pixels
    // directly.
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal pixel = c.ratio * c.scale; // device pixels per picture pixel
    // The offset is in our pixels, so it is scaled by ratio alone, not by the picture scale.
    const QPointF origin = QPointF(c.offset) * c.ratio;

    // The canvas holds the drawn picture plus two spare device pixels. CEDITBMP's 14x12 image at
    // 1.25 x2 from (3,4) gives ceil(3.75 + 35) + 2 = 41 by ceil(5 + 30) + 2 = 37.
    const QSize deviceSize(qCeil(origin.x() + source.width() * pixel) + 2,
                           qCeil(origin.y() + source.height() * pixel) + 2);
    QImage canvas(deviceSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // With this ratio the painter works in our pixels, and the QRect below maps onto device pixels
    // at ratio times its coordinates.
    canvas.setDevicePixelRatio(c.ratio);
    {
        QPainter painter(&canvas);
        // The painter's scope ends before any pixel is read, so painting is finished.
        DrawPixelArt(painter, QRect(c.offset, source.size() * c.scale), picture);
    }

    if (c.integral) {
        // Sharp: nothing but the picture's own colours.
        QSet<QRgb> allowed = Colours(source);
        // Transparent pixels are allowed for the keyed-out background and the spare border.
        allowed.insert(qRgba(0, 0, 0, 0));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                ASSERT_TRUE(allowed.contains(canvas.pixel(x, y))) << "blended pixel" << At(x, y);
    }

    const std::vector<Dots> features = OnePixelFeatures();
    const auto dots = std::find_if(features.begin(), features.end(),
                                   [&](const Dots& d) { return d.name == c.name; });
    // A feature's size: the share of its colour summed over the device pixels around it, in
    // device pixels; ideally pixel x pixel. A stretch without smoothing makes it 1, 2 or 4.
    const double ideal = pixel * pixel;
    double smallest = ideal * 10, largest = 0;
    for (const QPoint at : dots->at) {
        const QRgb ink = source.pixel(at);
        // The left neighbour is taken as the ground, and the loop then requires all eight
        // neighbours to match it, so each feature is a lone pixel on even ground.
        const QRgb ground = source.pixel(at.x() - 1, at.y());
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint next = at + QPoint(dx, dy);
                if (next != at && source.rect().contains(next)) {
                    ASSERT_EQ(source.pixel(next), ground) << "not alone" << At(at.x(), at.y());
                }
            }
        }
        // Device pixels whose centres lie within half a picture pixel of the feature: they hold
        // all of it and nothing of the next feature two picture pixels on.
        const QRectF around(origin + QPointF(at.x() - 0.5, at.y() - 0.5) * pixel,
                            QSizeF(2 * pixel, 2 * pixel));
        double size = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (around.contains(x + 0.5, y + 0.5))
                    size += InkShare(canvas.pixel(x, y), ink, ground);
        // Each feature must lie within 6% of the ideal, e.g. 6.25 plus or minus 0.375 at 2.5
        // device pixels per picture pixel.
        EXPECT_NEAR(size, ideal, 0.06 * ideal) << "feature" << At(at.x(), at.y());
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
    }
    // The spread between the biggest and smallest feature must stay within 8% of the ideal.
    EXPECT_LE(largest - smallest, 0.08 * ideal) << "features of one picture differ in size";
}

INSTANTIATE_TEST_SUITE_P(Resources, PixelArtTest, testing::ValuesIn(PixelArtCases()), PixelArtName);

// The two near misses differ from the key by one unit in one channel, so they must stay opaque and
// unchanged.
TEST(TransparentBitmap, KeyIsTheBottomLeftColourExactly)
{
    const QRgb red = qRgb(255, 0, 0);
    QImage image(3, 2, QImage::Format_ARGB32);
    // top row: red, a near miss of the key, the key; bottom row: the key, red, another near miss
    const QRgb pixels[2][3] = {{red, qRgb(192, 192, 193), Silver},
                               {Silver, red, qRgb(191, 192, 192)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    const QImage result = Argb(TransparentBitmap(QPixmap::fromImage(image)));
    ASSERT_EQ(result.size(), image.size());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (pixels[y][x] == Silver)
                EXPECT_EQ(qAlpha(result.pixel(x, y)), 0) << At(x, y);
            else
                EXPECT_EQ(result.pixel(x, y), pixels[y][x]) << At(x, y);
        }
    }
    EXPECT_TRUE(TransparentBitmap(QPixmap()).isNull());
}

TEST(LoadBitmap, UnknownNamesGiveANullPicture)
{
    // Lookups go by exact name: the empty name, numbers just outside 1 to 30, lower case and a
    // file extension all miss.
    for (const char* name : {"", "BITMAP_0", "BITMAP_31", "bitmap_1", "BITMAP_1.xpm", "icons"})
        EXPECT_TRUE(LoadBitmap(QString::fromLatin1(name)).isNull()) << '"' << name << '"';
}

TEST(HandCursor, IsTheTwoColourHandWithTheHotSpotAtTheFingerTip)
{
    const QCursor cursor = HandCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 0));
    const QImage bits = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    ASSERT_EQ(bits.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));
    // a set bit is colour1, black; in the mask it means drawn
    auto set = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    EXPECT_TRUE(set(mask, 7, 0) && set(bits, 7, 0)) << "the hot spot is not the black finger tip";

    const QImage picture = Load("CURSOR_1");
    int black = 0, white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The mask is set exactly where CURSOR_1 is opaque.
            ASSERT_EQ(set(mask, x, y), qAlpha(picture.pixel(x, y)) != 0) << At(x, y);
            // In Qt's bitmap cursors a set bit under a clear mask inverts the screen, and the hand
            // must have no such pixel.
            ASSERT_FALSE(set(bits, x, y) && !set(mask, x, y)) << "inverting pixel" << At(x, y);
            if (set(mask, x, y))
                ++(set(bits, x, y) ? black : white);
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
}

TEST(Icon, IsAnSvgDocumentWithA48PixelRendering)
{
    QFile file(QStringLiteral(":/kalvo/icons/kalvo.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), u"svg");
    // Reading to the end makes the parser check the whole document, not just the root element.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    // QImageReader renders SVG only through this plugin, so its absence stops the test here with a
    // plain message.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "Qt's SVG image plugin is not installed";
    QImageReader reader(QStringLiteral(":/kalvo/icons/kalvo.svg"));
    reader.setScaledSize({48, 48});
    const QImage rendered = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(rendered.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(rendered.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(rendered.pixel(24, 24)), 255) << "nothing drawn in the middle";

    // KALVO_ICON_PNG names a prerendered 48x48 icon. Its corner must be transparent, and the SVG
    // rendering's centre opaque.
    const QImage png(QStringLiteral(KALVO_ICON_PNG));
    EXPECT_EQ(png.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << "the icon's corners are not transparent";
}

} // namespace
