/*
 * Opens fonts and keeps them by path and pixel size, picks one that can draw a given text, and
 * converts between UTF-8 and code points. getFont and fontForText both go through open, so the
 * same file and size give the same pointer again. The cache owns those pointers: callers must not
 * close them, and they end with the instance. Text has to be decoded to code points before
 * fontForText can check it glyph by glyph.
 */
#include "engine/FontCache.h"

#include "engine/FileUtils.h"
#include "engine/LanguageFonts.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

FontCache* s_instance = nullptr;

bool hasAllGlyphs(TTF_Font* font, const std::u32string& text)
{
    for (char32_t c : text) {
        // Line breaks and tabs are layout, and a font without glyphs for them should not be
        // rejected. Empty text passes with any font.
        if (c == U'\n' || c == U'\r' || c == U'\t')
            continue;
        if (!TTF_GlyphIsProvided32(font, uint32_t(c)))
            return false;
    }
    return true;
}

} // namespace

FontCache* FontCache::getInstance()
{
    if (!s_instance)
        s_instance = new FontCache();
    return s_instance;
}

void FontCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

FontCache::~FontCache()
{
    // Fonts have to be closed while SDL_ttf is still running, so this loop comes before TTF_Quit.
    // Null entries stand for files that failed to open.
    for (auto& [key, font] : m_fonts) {
        if (font)
            TTF_CloseFont(font);
    }
    if (m_startedTtf)
        TTF_Quit();
}

const std::vector<std::string>& FontCache::fallbackFontPaths()
{
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        LanguageFonts::THAI_FONT,
        LanguageFonts::DEVANAGARI_FONT,
        LanguageFonts::CJK_COLLECTION,
    };
    return paths;
}

void FontCache::logOnce(const std::string& message)
{
    if (m_logged.insert(message).second)
        std::fprintf(stderr, "FontCache: %s\n", message.c_str());
}

TTF_Font* FontCache::open(const std::string& fullPath, int size)
{
    auto key = std::make_pair(fullPath, size);
    auto it = m_fonts.find(key);
    // A stored null is a hit as well, so a file that failed once is not tried again at that size.
    if (it != m_fonts.end())
        return it->second;
    // A failed start stores nothing under the key, so the next request tries to start the library
    // again.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            logOnce(std::string("cannot start SDL_ttf: ") + TTF_GetError());
            return nullptr;
        }
        m_startedTtf = true;
    }
    // The collection's face follows the language; Thai and Devanagari are shaped as such.
    TTF_Font* font = TTF_OpenFontIndex(fullPath.c_str(), size, LanguageFonts::faceIndexFor(fullPath));
    if (!font)
        logOnce("cannot open font " + fullPath);
    else if (const char* script = LanguageFonts::scriptFor(fullPath))
        TTF_SetFontScriptName(font, script);
    m_fonts[key] = font;
    return font;
}

TTF_Font* FontCache::getFont(const std::string& fontFile, float pixelSize)
{
    // Rounds to the nearest whole size, so 12.4 gives 12 and 12.5 gives 13; anything that rounds
    // below 1, such as 0.3, becomes 1.
    int size = std::max(1, int(std::lround(pixelSize)));
    if (!fontFile.empty()) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
        if (!path.empty()) {
            // A file that is found but cannot be opened goes on to the fallbacks, just as a
            // missing one does.
            if (TTF_Font* font = open(path, size))
                return font;
        } else {
            logOnce("font not found, using the default: " + fontFile);
        }
    }
    for (const std::string& path : fallbackFontPaths()) {
        if (TTF_Font* font = open(path, size))
            return font;
    }
    logOnce("no font available");
    return nullptr;
}

int FontCache::getPixelSize(TTF_Font* font) const
{
    // Walks the map by pointer, since the size exists only in the key. Skipping null entries makes
    // a null `font` give 0.
    for (const auto& [key, opened] : m_fonts) {
        if (opened && opened == font)
            return key.second;
    }
    return 0;
}

TTF_Font* FontCache::fontForText(TTF_Font* font, float pixelSize, const std::u32string& text)
{
    if (!font || hasAllGlyphs(font, text))
        return font;
    int size = std::max(1, int(std::lround(pixelSize)));
    for (const std::string& path : fallbackFontPaths()) {
        TTF_Font* fallback = open(path, size);
        // `font` may itself be one of the fallbacks; it has already failed the check, so it is not
        // tested twice.
        if (fallback && fallback != font && hasAllGlyphs(fallback, text))
            return fallback;
    }
    return font;
}

// The lead byte tells how many bytes follow and holds the top bits; each following byte adds six
// more. For C3 A9, the lead gives 3, and 3 shifted left by six plus 0x29 is U+00E9.
std::u32string FontCache::decodeUtf8(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text, which also keeps the loop below
        // from reading past the end.
        bool ok = i + std::size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, which is under the two-byte minimum of 0x80, so it is
        // refused.
        if (!ok || c < minimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so a good character after a broken sequence survives:
            // E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Picks the shortest form by value and expects code points such as decodeUtf8 produces. U+20AC
// falls in the three-byte range and becomes E2 82 AC.
std::string FontCache::encodeUtf8(const std::u32string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace engine
