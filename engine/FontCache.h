// TrueType fonts by file and pixel size, opened through SDL_ttf on first use
// and kept until destroyInstance. Works without a window or video subsystem.
// Main thread only.
//
// A font file is looked up through FileUtils; a name that finds no readable
// font (a system font name such as "Arial", or "") falls back to the packaged
// default, and text with characters the chosen font lacks falls back to the
// first packaged font that has them all (CJK included).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache
{
public:
    static FontCache* getInstance();
    // Closes every font and shuts SDL_ttf down if this cache started it.
    // Labels point at these fonts: call it at exit, once the scenes are gone.
    static void destroyInstance();

    // The font for `fontFile` at `pixelSize` (rounded, at least 1), or the
    // fallback; null only when no font at all can be opened (logged once).
    TTF_Font* getFont(const std::string& fontFile, float pixelSize);
    // The font to draw `text` with: `font` itself when it has every character,
    // else the first fallback font at the same size that has them all, else `font`.
    TTF_Font* fontForText(TTF_Font* font, float pixelSize, const std::u32string& text);

    // The pixel size `font` was opened at; 0 for a font this cache did not open.
    int getPixelSize(TTF_Font* font) const;

    // Full paths of the packaged fonts, in fallback order.
    static const std::vector<std::string>& fallbackFontPaths();

    // Decodes UTF-8; malformed bytes become U+FFFD.
    static std::u32string decodeUtf8(const std::string& text);
    static std::string encodeUtf8(const std::u32string& text);

private:
    FontCache() = default;
    ~FontCache();

    TTF_Font* open(const std::string& fullPath, int size);
    void logOnce(const std::string& message);

    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts; // null: that file failed
    std::set<std::string> m_logged;
    bool m_startedTtf = false;
};

} // namespace engine
