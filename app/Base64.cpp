/*
 * Converts bytes to padded Base64 and back, handling three bytes as one 24-bit number made of four
 * 6-bit digits. The decoder reports no errors: it stops at the first character outside the
 * alphabet, '=' included, and returns what it has so far. A caller that needs strict input must
 * encode the result again and compare.
 */
#include "app/utils.h"

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64_encode(const unsigned char* data, unsigned len)
{
    std::string out;
    if (data == nullptr)
        return out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size_t(len) + 2) / 3 * 4);
    unsigned i = 0;
    for (; i + 3 <= len; i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and comes out as "TWFu".
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    unsigned rest = len - i;
    if (rest == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        int v = decodeChar(c);
        if (v < 0)
            break;
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Two characters left over hold 12 bits, of which the top 8 are data: "TQ" is 19 and 16, so
    // 1232 >> 4 = 77, 'M'. Three hold 18 bits and give two bytes. A single one has too few bits
    // for a byte and is dropped.
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}
