/*
 * Searches, compares, cuts and converts strings byte by byte. Case is folded for 'A' to 'Z' alone,
 * whatever the locale, so the bytes of multi-byte characters are compared and kept as they are.
 * split and xstrlor change the caller's buffer, and parse adds to what its vector already holds.
 */
#include "app/utils.h"

#include <cstring>

namespace utils {

void ReplaceString(std::string& s, const char* from, const char* to)
{
    if (from == nullptr || *from == '\0')
        return;
    if (to == nullptr)
        to = "";
    const size_t fromLen = std::strlen(from);
    const size_t toLen = std::strlen(to);
    // Searching again inside a replacement that holds `from` would never end;
    // then the search resumes after the replacement instead.
    const size_t skip = std::strstr(to, from) != nullptr ? toLen : 0;
    size_t p = s.find(from, 0, fromLen);
    while (p != std::string::npos) {
        s.replace(p, fromLen, to, toLen);
        // Looking again at p lets the new text match: "aaaa" with "aa" to "a" goes to "aaa", "aa"
        // and "a". A match that begins before p is not seen, so "aabb" with "ab" to "" ends as
        // "ab".
        p = s.find(from, p + skip, fromLen);
    }
}

bool iequals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return true;
}

bool istartsWith(const std::string& text, const char* prefix)
{
    // prefix must not be null, since its length is taken at once.
    const std::size_t n = std::char_traits<char>::length(prefix);
    return n <= text.size() && iequals(text.substr(0, n), prefix);
}

int xstrlor(char* s)
{
    if (s == nullptr)
        return 0;
    int n = 0;
    for (; s[n] != '\0'; ++n) {
        if (s[n] >= 'A' && s[n] <= 'Z')
            s[n] = static_cast<char>(s[n] - 'A' + 'a');
    }
    return n;
}

// "a,,b" split at ',' gives "a" and "b". The delimiter that ends a token is overwritten with a
// zero byte, so s then reads as "a". Null delimiters give the whole text as one token.
std::vector<std::string> split(char* s, const char* delimiters)
{
    std::vector<std::string> tokens;
    if (s == nullptr)
        return tokens;
    if (delimiters == nullptr)
        delimiters = "";
    char* p = s;
    while (*p != '\0') {
        p += std::strspn(p, delimiters);
        if (*p == '\0')
            break;
        size_t n = std::strcspn(p, delimiters);
        tokens.emplace_back(p, n);
        p += n;
        if (*p != '\0')
            *p++ = '\0';
    }
    return tokens;
}

// "a,,b," gives "a", "" and "b": after the last comma start equals the size and the loop ends.
void parse(std::vector<std::string>& out, const std::string& s, char delimiter)
{
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(delimiter, start);
        if (end == std::string::npos) {
            out.push_back(s.substr(start));
            return;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

char* itoa(int value, char* out, int radix)
{
    if (out == nullptr)
        return out;
    if (radix < 2 || radix > 36) {
        out[0] = '\0';
        return out;
    }
    // Work on the magnitude as unsigned so that INT_MIN has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // INT_MIN in radix 2 is the longest case with 32 digits; the sign and the closing zero bring
    // out to 34 chars.
    char digits[33];
    int n = 0;
    // Digits come lowest first and are copied out in reverse. The body runs once even for 0, which
    // gives "0".
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % unsigned(radix)];
        magnitude /= unsigned(radix);
    } while (magnitude != 0);
    char* p = out;
    if (value < 0)
        *p++ = '-';
    while (n > 0)
        *p++ = digits[--n];
    *p = '\0';
    return out;
}

} // namespace utils
