/*
 * Picks a face index in the Noto CJK collection from the stored language, and a shaping script
 * from a font's file name. setLanguage keeps the normalised code in one function-local string that
 * faceIndexFor reads at each call, so a change affects only the lookups made after it. scriptFor
 * ignores the language.
 */
#include "engine/LanguageFonts.h"

#include <cctype>

namespace engine {

namespace {

std::string& language()
{
    static std::string code;
    return code;
}

// Lower case with '-' as '_': "zh-TW" and "zh_tw" read alike.
std::string normalised(const std::string& code)
{
    std::string out;
    for (char c : code)
        out.push_back(c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string fileName(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void LanguageFonts::setLanguage(const std::string& code)
{
    language() = normalised(code);
}

const std::string& LanguageFonts::getLanguage()
{
    return language();
}

int LanguageFonts::faceIndexFor(const std::string& fontPath)
{
    if (!endsWith(fontPath, ".ttc") || fileName(fontPath).rfind("NotoSansCJK", 0) != 0)
        return 0;
    const std::string& code = language();
    if (code.rfind("ko", 0) == 0)
        return 1;
    if (code.rfind("zh", 0) == 0) {
        // Traditional forms for Taiwan, Hong Kong and Macau and the plain "zh" table.
        bool simplified = code == "zh_cn" || code == "zh_sg" || code.rfind("zh_hans", 0) == 0;
        // "zh-Hans-CN" is stored as "zh_hans_cn" and gives 2; "zh-HK" is stored as "zh_hk" and
        // gives 3.
        return simplified ? 2 : 3;
    }
    return 0;
}

const char* LanguageFonts::scriptFor(const std::string& fontPath)
{
    std::string name = fileName(fontPath);
    if (name.find("Thai") != std::string::npos)
        return "Thai";
    if (name.find("Devanagari") != std::string::npos)
        return "Deva";
    return nullptr;
}

} // namespace engine
