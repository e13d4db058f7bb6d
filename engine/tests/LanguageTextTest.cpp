// Text in the string tables' scripts: the face chosen per language, Thai and
// Devanagari shaped, lines that mix scripts set in several fonts.
#include "engine/AutoreleasePool.h"
#include "engine/FontCache.h"
#include "engine/Label.h"
#include "engine/LanguageFonts.h"
#include "engine/TextRuns.h"
#include "engine/Texture2D.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

namespace engine::test {
namespace {

class LanguageTextTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(""); }
    void TearDown() override { reset(""); }

    static void reset(const std::string& language)
    {
        AutoreleasePool::getInstance()->drain();
        FontCache::destroyInstance();
        LanguageFonts::setLanguage(language);
    }
    static std::string family(TTF_Font* font)
    {
        const char* name = font ? TTF_FontFaceFamilyName(font) : nullptr;
        return name ? name : "";
    }
    static float width(const std::string& text)
    {
        Label* label = Label::create(text, "", 40);
        return label ? label->getContentSize().width : -1.0f;
    }
};

TEST_F(LanguageTextTest, HanCharactersUseTheLanguagesFaceOfTheCollection)
{
    struct Case
    {
        const char* language;
        const char* family;
    };
    const Case cases[] = {
        {"ko", "Noto Sans CJK KR"},    {"ja", "Noto Sans CJK JP"},    {"zh_CN", "Noto Sans CJK SC"},
        {"zh-cn", "Noto Sans CJK SC"}, {"zh_TW", "Noto Sans CJK TC"}, {"zh", "Noto Sans CJK TC"},
        {"en", "Noto Sans CJK JP"},
    };
    for (const Case& c : cases) {
        reset(c.language);
        Label* label = Label::create("\xE9\xAA\xA8", "", 30); // U+9AA8, drawn differently in each
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontFamilyName(), c.family) << c.language;
    }
}

TEST_F(LanguageTextTest, DevanagariConjunctsAreShaped)
{
    // Shaped, ka + virama + ssa is one narrow conjunct; unshaped it is three glyphs.
    float conjunct = width("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7");
    float apart = width("\xE0\xA4\x95") + width("\xE0\xA4\xB7");
    ASSERT_GT(conjunct, 0.0f);
    EXPECT_LT(conjunct, apart * 0.75f);
}

TEST_F(LanguageTextTest, MixedScriptsAreSplitIntoRunsOfFontsThatHaveThem)
{
    FontCache* cache = FontCache::getInstance();
    TTF_Font* font = cache->getFont("", 30);
    ASSERT_NE(font, nullptr);
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::string>> runs; // family, text
    };
    const Case cases[] = {
        {"plain text", {{family(font), "plain text"}}},
        // Thai with a question mark the Thai face lacks.
        {"\xE0\xB8\x84\xE0\xB8\xB8\xE0\xB8\x93?",
         {{"Noto Sans Thai", "\xE0\xB8\x84\xE0\xB8\xB8\xE0\xB8\x93"}, {family(font), "?"}}},
        // Hindi, a digit and a space the Devanagari face has, then Latin letters.
        {"\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4 3 ab",
         {{"Noto Sans Devanagari", "\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4 3 "}, {family(font), "ab"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> runs;
        for (const TextRuns::Run& run : TextRuns::split(font, c.text))
            runs.emplace_back(family(run.font), run.text);
        EXPECT_EQ(runs, c.runs) << c.text;
    }
}

TEST_F(LanguageTextTest, MixedLineRendersEveryRun)
{
    Label* label = Label::create("\xE0\xB8\x84\xE0\xB8\xB8\xE0\xB8\x93?", "", 40);
    ASSERT_NE(label, nullptr);
    Texture2D* texture = label->renderToTexture();
    ASSERT_NE(texture, nullptr);
    int w = texture->getPixelsWide();
    int h = texture->getPixelsHigh();
    const std::vector<uint8_t>& rgba = texture->getPixels();
    // The question mark is the last fifth of the line; the Thai letters come before it.
    int thai = 0;
    int mark = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (rgba[(std::size_t(y) * w + x) * 4 + 3] > 128)
                ++(x < w * 4 / 5 ? thai : mark);
        }
    }
    EXPECT_GT(thai, 100);
    EXPECT_GT(mark, 20);
}

} // namespace
} // namespace engine::test
