/*
 * Pins down the text, number and random helpers in utils and the Base64 pair, for the most part
 * with tables of inputs and expected results. The table loops print the row's input on failure, so
 * a new edge case is one more row. Several helpers change the caller's text in place, so their
 * loops make a fresh copy for each row. The random tests use fixed seeds.
 */
#include "app/BuildConstants.h"
#include "app/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

TEST(UtilsRandom, FollowsTheShiftAndAddRecurrence)
{
    utils::srand(0);
    // With seed 0 the shifted terms of the first draw are zero, so the added constant comes out
    // alone. The later sum is unsigned and wraps modulo 2^32.
    const uint32_t m = build::RANDOM_MIX;
    EXPECT_EQ(utils::rand(), m);
    // s0 = m, s1 = 2m after the first draw.
    EXPECT_EQ(utils::rand(), (m >> 2) + (m << 2) + 2 * m);

    utils::srand(12345);
    std::vector<unsigned> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(utils::rand());
    utils::srand(12345);
    for (unsigned v : first)
        EXPECT_EQ(utils::rand(), v);
}

TEST(UtilsString, ReplaceString)
{
    struct Case
    {
        std::string text;
        const char* from;
        const char* to;
        std::string expected;
    };
    // For "aaaa" the steps are aaaa, aaa, aa, a. Restarting in the same way for "b" to "bb" would
    // find a new b each time and not end.
    const Case cases[] = {
        {"line|break|", "|", "\n", "line\nbreak\n"},
        {"cOAOAx", "OA", "00", "c0000x"},
        {"\"#tag#\"", "#", "", "\"tag\""},
        {"\"quoted\"", "\"", "", "quoted"},
        {"aaaa", "aa", "a", "a"},   // the search restarts at the replacement
        {"abc", "", "x", "abc"},    // nothing to look for
        {"abc", "b", "bb", "abbc"}, // a replacement holding the pattern is not searched again
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        utils::ReplaceString(s, c.from, c.to);
        EXPECT_EQ(s, c.expected) << c.text;
    }
}

TEST(UtilsNumber, SaturatingAddStopsAtTheLimits)
{
    struct Case
    {
        int a, b, sum;
    };
    // Operands of opposite sign cannot overflow, so INT_MAX + INT_MIN comes out as the exact -1.
    const Case cases[] = {
        {1, 2, 3},
        {-5, 3, -2},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX - 1, 1, INT_MAX},
        {INT_MAX, 0, INT_MAX},
        {INT_MIN, -1, INT_MIN},
        {INT_MIN, 1, INT_MIN + 1},
        {INT_MAX, INT_MIN, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(UtilsString, CaseHelpers)
{
    EXPECT_TRUE(utils::iequals("VD_GameInfo", "vd_gameinfo"));
    EXPECT_FALSE(utils::iequals("VD_GAMEINF", "VD_GAMEINFO"));
    // '[' and '{' are 0x20 apart, just like 'A' and 'a', so folding by that bit alone would call
    // them equal.
    EXPECT_FALSE(utils::iequals("a[", "A{")); // only letters fold
    EXPECT_TRUE(utils::iequals("", ""));
    EXPECT_TRUE(utils::istartsWith("zh_CN", "ZH"));
    EXPECT_TRUE(utils::istartsWith("ko", ""));
    EXPECT_FALSE(utils::istartsWith("z", "zh")); // shorter than the prefix
    EXPECT_FALSE(utils::istartsWith("ja_JP", "ko"));

    char text[] = "MiXeD 123 \xC3\x84";
    // The result counts bytes: ten ASCII characters plus the two bytes of one UTF-8 letter, which
    // stay as they are.
    EXPECT_EQ(utils::xstrlor(text), 12);
    EXPECT_STREQ(text, "mixed 123 \xC3\x84");
}

TEST(UtilsString, SplitSkipsEmptyTokens)
{
    struct Case
    {
        std::string text;
        const char* delimiters;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {",a,b,", ",", {"a", "b"}},
        {"one.png,two.png,", ",", {"one.png", "two.png"}},
        {"a b;c", " ;", {"a", "b", "c"}},
        {"", ",", {}},
        {",,,", ",", {}},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        EXPECT_EQ(utils::split(buffer.data(), c.delimiters), c.expected) << c.text;
    }
}

TEST(UtilsString, ParseKeepsEmptyPiecesButNotATrailingOne)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a||b", {"a", "", "b"}}, {"a|", {"a"}}, {"a||", {"a", ""}}, {"|a", {"", "a"}}, {"a", {"a"}}, {"", {}},
    };
    for (const Case& c : cases) {
        // parse appends, so the entry already in the vector has to survive in front of the new
        // pieces.
        std::vector<std::string> out{"kept"};
        utils::parse(out, c.text, '|');
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

TEST(UtilsString, Itoa)
{
    struct Case
    {
        int value;
        int radix;
        const char* expected;
    };
    // A radix outside 2 to 36 gives an empty string. INT_MIN needs its own rows because its
    // magnitude does not fit in an int.
    const Case cases[] = {
        {-255, 16, "-ff"},
        {255, 2, "11111111"},
        {0, 10, "0"},
        {35, 36, "z"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {10, 1, ""},
        {10, 37, ""},
    };
    for (const Case& c : cases) {
        // The longest result is INT_MIN in radix 2: a sign, 32 digits and the terminator, 34
        // bytes. The 'x' filling exposes a missing terminator.
        char out[40];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(utils::itoa(c.value, out, c.radix), out);
        EXPECT_STREQ(out, c.expected) << c.value << " radix " << c.radix;
    }
}

TEST(Base64, KnownTexts)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The bytes FB FF 00 split into the 6-bit values 62, 63, 60 and 0, which brings in both '+'
    // and '/'.
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(c.bytes.data()), unsigned(c.bytes.size())),
                  c.text);
        EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, DecodeStopsAtPaddingOrAForeignCharacter)
{
    struct Case
    {
        std::string text;
        std::string bytes;
    };
    // Unpadded tails still count: two characters carry 12 bits, enough for one byte, and three
    // carry 18, enough for two.
    const Case cases[] = {
        {"Zm9v\nYmFy", "foo"}, {"Zg==Zm9v", "f"},    {"Zm9vY", "foo"}, // a lone trailing character yields nothing
        {"Zm9vYm", "foob"},    {"Zm9vYmE", "fooba"}, {"*Zm9v", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, RoundTripsAnyBytes)
{
    std::mt19937 random(7);
    // Lengths 0 to 299 run through all three remainders modulo 3, and so through endings with no,
    // one and two '=' signs.
    for (unsigned len = 0; len < 300; ++len) {
        std::string bytes(len, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        std::string text = base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), len);
        ASSERT_EQ(text.size() % 4, 0u);
        ASSERT_EQ(base64_decode(text), bytes) << "length " << len;
    }
}
