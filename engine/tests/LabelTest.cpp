/*
 * Checks how labels measure, wrap, align and draw text, using real fonts. Most tests create a
 * label and compare its lines, content size and line origins with each other rather than with
 * fixed pixel numbers, so they do not depend on exact glyph widths. Two counters of change matter
 * throughout: the layout revision, which moves when text has to be measured again, and the dirty
 * flag, which tells drawing to make a new texture. Labels are left to the autorelease pool, which
 * is drained before the font cache is destroyed.
 */
#include "RecordingRenderBackend.h"

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FontCache.h"
#include "engine/Label.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <numeric>

namespace engine::test {
namespace {

// Has single spaces only, so lines joined with one space give back exactly this text.
const std::string LONG_TEXT = "The quick brown fox jumps over the lazy dog and keeps running across the table";

class LabelTest : public ::testing::Test
{
protected:
    // Labels go first, while the fonts they were measured with are still cached.
    void TearDown() override
    {
        AutoreleasePool::getInstance()->drain();
        FontCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    // Empty font name, size 20; a width of 0 means the text is not wrapped.
    static Label* label(const std::string& text, float width = 0.0f)
    {
        Label* l = Label::create(text, "", 20, width);
        EXPECT_NE(l, nullptr);
        return l;
    }
};

TEST_F(LabelTest, WidthGrowsWithTheTextOnOneLine)
{
    Label* shortLabel = label("Ver");
    Label* longLabel = label("Ver 1.3.6NG");
    ASSERT_EQ(shortLabel->getLines().size(), 1u);
    EXPECT_GT(shortLabel->getContentSize().width, 0.0f);
    EXPECT_GT(longLabel->getContentSize().width, shortLabel->getContentSize().width);
    EXPECT_GT(shortLabel->getLineHeight(), 15.0f); // a 20-pixel font
    EXPECT_EQ(shortLabel->getContentSize().height, shortLabel->getLineHeight());
    EXPECT_EQ(longLabel->getContentSize().height, shortLabel->getContentSize().height);
    // Empty text has no height either, although its font has a line height.
    EXPECT_EQ(label("")->getContentSize(), Size());
    // A bigger font measures bigger.
    Label* big = Label::create("Ver", "", 40);
    // Double the font size should give about double the width; 1.5 leaves room for rounding of
    // glyph sizes.
    EXPECT_GT(big->getContentSize().width, shortLabel->getContentSize().width * 1.5f);
}

TEST_F(LabelTest, FixedWidthWrapsAndTheHeightGrows)
{
    for (float width : {438.0f, 200.0f, 90.0f}) {
        SCOPED_TRACE(width);
        Label* l = label(LONG_TEXT, width);
        const auto& lines = l->getLines();
        // With a fixed width the content is as wide as asked for, not as wide as its longest line.
        EXPECT_EQ(l->getContentSize().width, width);
        EXPECT_EQ(l->getContentSize().height, l->getLineHeight() * float(lines.size()));
        std::string joined;
        // Each line must fit, and joining them with a space must restore the text, so no word may
        // be lost, split or repeated.
        for (const Label::Line& line : lines) {
            EXPECT_LE(line.width, width) << line.text;
            joined += (joined.empty() ? "" : " ") + line.text;
        }
        // Wrapping drops the break spaces only.
        EXPECT_EQ(joined, LONG_TEXT);
    }
    EXPECT_LT(label(LONG_TEXT, 438)->getLines().size(), label(LONG_TEXT, 90)->getLines().size());
    EXPECT_GT(label(LONG_TEXT, 90)->getContentSize().height, label(LONG_TEXT, 200)->getContentSize().height);
    EXPECT_EQ(label(LONG_TEXT, 0)->getLines().size(), 1u);
}

TEST_F(LabelTest, WordsWiderThanTheLineBreakBetweenCharacters)
{
    struct Case
    {
        std::string text;
        float width;
    };
    const Case cases[] = {
        {"Supercalifragilisticexpialidocious", 60.0f},
        {"WW", 1.0f}, // narrower than one character: still one character per line
        {"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xed\x85\x8c\xec\x8a\xa4\xed\x8a\xb8", 25.0f}, // Korean
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = label(c.text, c.width);
        std::u32string rebuilt;
        for (const Label::Line& line : l->getLines()) {
            ASSERT_FALSE(line.text.empty());
            std::u32string chars = FontCache::decodeUtf8(line.text);
            // A line of a single character may be too wide, as in the "WW" row with width 1: it
            // cannot be broken any further.
            if (chars.size() > 1) {
                EXPECT_LE(line.width, c.width) << line.text;
            }
            rebuilt += chars;
        }
        // Spaces are left out because the one in the Korean row falls at a break and is dropped
        // there.
        std::u32string expected;
        for (char32_t ch : FontCache::decodeUtf8(c.text))
            if (ch != U' ')
                expected.push_back(ch);
        EXPECT_EQ(rebuilt, expected);
        // Guards against a label that ignores the width and passes the checks above with one line.
        EXPECT_GT(l->getLines().size(), 1u);
    }
}

TEST_F(LabelTest, NewlinesBreakAndNothingElseIsSpecial)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    };
    // An empty line between two breaks is kept, so "a\n\nb" has three lines. The carriage return
    // before a newline vanishes, while bars and percent signs stay ordinary characters.
    const Case cases[] = {
        {"one\ntwo", {"one", "two"}}, {"one|two", {"one|two"}}, {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb", {"a", "b"}},       {"%d %s", {"%d %s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = label(c.text);
        std::vector<std::string> got;
        for (const Label::Line& line : l->getLines())
            got.push_back(line.text);
        EXPECT_EQ(got, c.lines);
        // The empty line counts too: three lines for "a\n\nb", three line heights.
        EXPECT_EQ(l->getContentSize().height, l->getLineHeight() * float(c.lines.size()));
    }
}

TEST_F(LabelTest, MeasuresAgainOnlyWhenTextOrStyleChanges)
{
    Label* l = label("Full");
    unsigned int revision = l->getLayoutRevision();
    float width = l->getContentSize().width;

    // None of these four may cause a new layout: the text and the size 20 are what the label
    // already has, and colour and opacity do not affect measurements.
    l->setString("Full");
    l->setColor(Color3B(0, 0, 0));
    l->setOpacity(10);
    l->setFontSize(20);
    EXPECT_EQ(l->getLayoutRevision(), revision);

    l->setString("05:59");
    // The increment moves the expected value along, so each change below must raise the revision
    // by exactly one.
    EXPECT_EQ(l->getLayoutRevision(), ++revision);
    EXPECT_NE(l->getContentSize().width, width);
    EXPECT_TRUE(l->isTextDirty());
    // Cleared here so that the check at the end proves that the later style changes set the flag
    // again.
    l->clearTextDirty();

    l->setFontSize(30);
    EXPECT_EQ(l->getLayoutRevision(), ++revision);
    // Height 0 leaves the height to follow the lines; only the width is fixed.
    l->setDimensions(Size(40, 0));
    EXPECT_EQ(l->getLayoutRevision(), ++revision);
    EXPECT_EQ(l->getContentSize().width, 40.0f);
    l->setFontName("elsewhere.ttf");
    EXPECT_EQ(l->getLayoutRevision(), ++revision);
    EXPECT_TRUE(l->isTextDirty());
}

TEST_F(LabelTest, FontsComeFromFilesWithPackagedFallbacks)
{
    // This file has to be installed where the test runs; otherwise the label falls back and the
    // "Noto Sans" row fails.
    const std::string noto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    struct Case
    {
        std::string font;
        std::string text;
        std::string family; // substring of the family used
    };
    const Case cases[] = {
        {"", "Hello", "DejaVu"},
        {"Arial", "Hello", "DejaVu"}, // a system name that is no file here
        {"fonts/missing.ttf", "Hello", "DejaVu"},
        {noto, "Hello", "Noto Sans"},
        {"", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "CJK"}, // Korean needs the CJK fallback
        {"", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "CJK"}, // so does Japanese
    };
    // Keeps anything printed about missing fonts out of the test output; the captured text is
    // thrown away at the end.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font + " / " + c.text);
        Label* l = Label::create(c.text, c.font, 18);
        ASSERT_NE(l, nullptr);
        EXPECT_NE(l->getFontFamilyName().find(c.family), std::string::npos) << l->getFontFamilyName();
        EXPECT_GT(l->getContentSize().width, 0.0f);
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(LabelTest, MalformedUtf8IsReplacedNotTrusted)
{
    struct Case
    {
        std::string bytes;
        std::u32string chars;
    };
    // Each undecodable byte becomes its own replacement character: a three-byte sequence cut to
    // two gives two, and the surrogate gives three. The valid row e2 82 ac supplies the bits 0010,
    // 000010 and 101100, which together are 20AC. Decoding resumes right after a bad byte, so the
    // 'z' behind 80 survives.
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xc3\xa9", U"\u00e9"},
        {"\xe2\x82\xac", U"\u20ac"},
        {"\xf0\x9f\x8e\xb1", U"\U0001F3B1"},
        {"\xff", U"\uFFFD"},
        {"\xc3", U"\uFFFD"}, // cut short
        {"\xe2\x82", U"\uFFFD\uFFFD"},
        {"\xc0\xaf", U"\uFFFD\uFFFD"},           // overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"a\x80z", U"a\uFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(FontCache::decodeUtf8(c.bytes), c.chars);
        // Layout is given the raw bytes as well, to show that it copes with them and still
        // produces a line.
        Label* l = label(c.bytes, 50);
        EXPECT_FALSE(l->getLines().empty());
    }
    // Only valid text can make the round trip, since a replacement character no longer tells which
    // byte it stood for.
    for (const char* valid : {"plain", "\xc3\xa9t\xc3\xa9", "\xf0\x9f\x8e\xb1!"})
        EXPECT_EQ(FontCache::encodeUtf8(FontCache::decodeUtf8(valid)), valid);
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox)
{
    Label* l = Label::create("wide line here\nx", "", 20, 300, TextHAlignment::LEFT);
    ASSERT_EQ(l->getLines().size(), 2u);
    float lineHeight = l->getLineHeight();
    float narrow = l->getLines()[1].width;
    struct Case
    {
        TextHAlignment h;
        float x;
    };
    // The free space to the right of the short line is 300 - narrow: none of it, half of it or the
    // whole goes in front of the line.
    for (const Case& c : {Case{TextHAlignment::LEFT, 0.0f}, Case{TextHAlignment::CENTER, (300 - narrow) / 2},
                          Case{TextHAlignment::RIGHT, 300 - narrow}}) {
        l->setHorizontalAlignment(c.h);
        EXPECT_FLOAT_EQ(l->getLineOrigin(1).x, c.x);
        // Origins are measured upwards from the bottom of the box, so the first of two lines sits
        // one line height up and the last one at 0.
        EXPECT_FLOAT_EQ(l->getLineOrigin(0).y, lineHeight); // first line on top
        EXPECT_FLOAT_EQ(l->getLineOrigin(1).y, 0.0f);
    }

    l->setDimensions(Size(300, 100));
    EXPECT_EQ(l->getContentSize(), Size(300, 100));
    struct VCase
    {
        TextVAlignment v;
        float firstLineY;
    };
    // Two lines of height L form a block of 2L in a box of 100. Centred, the block's top is at 50
    // + L and the first line starts L below that, at 50. With L = 24 the three expected values are
    // 76, 50 and 24.
    for (const VCase& c :
         {VCase{TextVAlignment::TOP, 100 - lineHeight}, VCase{TextVAlignment::CENTER, 50 + lineHeight - lineHeight},
          VCase{TextVAlignment::BOTTOM, lineHeight}}) {
        l->setVerticalAlignment(c.v);
        EXPECT_FLOAT_EQ(l->getLineOrigin(0).y, c.firstLineY);
    }
}

TEST_F(LabelTest, RendersIntoATextureOnlyForABackendThatShows)
{
    Label* l = label("Hello\nWorld");
    l->setColor(Color3B(10, 20, 30));
    Texture2D* texture = l->renderToTexture();
    ASSERT_NE(texture, nullptr);
    // Rounded up so that a fractional text size still fits into whole pixels.
    EXPECT_EQ(texture->getPixelsWide(), int(std::ceil(l->getContentSize().width)));
    EXPECT_EQ(texture->getPixelsHigh(), int(std::ceil(l->getContentSize().height)));
    const auto& pixels = texture->getPixels();
    int inked = 0;
    // Starts at byte 3 and steps by 4 to look at the alpha of each pixel; more than 20 fairly
    // opaque pixels show that glyphs were really drawn.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        inked += pixels[i] > 128;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(label("")->renderToTexture(), nullptr);

    RecordingRenderBackend headless;
    headless.headless = true;
    l->visit(headless, AffineTransform::IDENTITY());
    EXPECT_TRUE(headless.draws.empty());
    // Still dirty: neither the direct renderToTexture call nor a visit to a headless backend may
    // clear the flag, or the next visible draw would lack its texture.
    EXPECT_TRUE(l->isTextDirty());

    RecordingRenderBackend shown;
    l->visit(shown, AffineTransform::IDENTITY());
    ASSERT_EQ(shown.draws.size(), 1u);
    EXPECT_NE(shown.draws[0].texture, nullptr);
    // The label's colour arrives with the vertices, with full alpha as the opacity was left alone.
    EXPECT_EQ(shown.draws[0].quads[0].bl.color, Color4B(10, 20, 30, 255));
    EXPECT_FALSE(l->isTextDirty());
    // Kept to compare addresses: the second visit is recorded as draws[1] and must reuse this very
    // texture, because nothing has made the text dirty since.
    const Texture2D* first = shown.draws[0].texture;
    l->visit(shown, AffineTransform::IDENTITY());
    EXPECT_EQ(shown.draws[1].texture, first); // not rendered again
}

} // namespace
} // namespace engine::test
