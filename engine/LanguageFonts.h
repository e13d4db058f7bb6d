// Which packaged font face draws which language. The Noto CJK collection
// holds one face per language (Japanese, Korean, simplified and traditional
// Chinese glyph forms); the language set here picks the face opened from it.
// Thai and Devanagari need HarfBuzz told their script, since SDL_ttf does not
// detect it; scriptFor names it per font file. Main thread only.
#pragma once

#include <string>

namespace engine {

class LanguageFonts
{
public:
    static constexpr const char* CJK_COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr const char* THAI_FONT = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
    static constexpr const char* DEVANAGARI_FONT = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

    // The device language ("ko", "ja", "zh_CN", "zh_TW", "th", "hi", "en" ...);
    // set it before the first label, as faces are opened once.
    static void setLanguage(const std::string& code);
    static const std::string& getLanguage();

    // Face of the collection to open for the language: 0 Japanese, 1 Korean,
    // 2 simplified Chinese, 3 traditional Chinese; 0 for every other file.
    static int faceIndexFor(const std::string& fontPath);
    // ISO 15924 script code to shape the font's text with ("Thai", "Deva"), or
    // null to leave SDL_ttf's default.
    static const char* scriptFor(const std::string& fontPath);
};

} // namespace engine
