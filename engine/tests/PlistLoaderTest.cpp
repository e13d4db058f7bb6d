/*
 * Checks that property list XML becomes the right tree of Value objects, that bad input yields a
 * null value or an empty container, and how a Value converts between types. The fixture points the
 * resource root of FileUtils at a temporary folder, so a test writes a file there and loads it by
 * relative path. Other tests hand their text straight to valueFromString(). The conversion test at
 * the end needs neither files nor the fixture.
 */
#include "engine/FileUtils.h"
#include "engine/PlistLoader.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class PlistLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { FileUtils::getInstance()->setResourceRoot(folder.path()); }
    // The resource root must not go on pointing at the temporary folder, which is destroyed with
    // the fixture right after this call.
    void TearDown() override { FileUtils::destroyInstance(); }

    TempFolder folder;
};

const char* const EVERY_TYPE = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>BTN_CLICK</key>
    <string>btn_click.ogg</string>
    <key>spaces</key>
    <string>  two  </string>
    <key>empty</key>
    <string></string>
    <key>escaped</key>
    <string>a &amp; b &lt;c&gt; 한국어|줄</string>
    <key>count</key>
    <integer>-42</integer>
    <key>big</key>
    <integer>9000000000</integer>
    <key>ratio</key>
    <real>0.25</real>
    <key>yes</key>
    <true/>
    <key>no</key>
    <false/>
    <key>when</key>
    <date>2024-01-02T03:04:05Z</date>
    <key>blob</key>
    <data>AAEC/w==</data>
    <key>list</key>
    <array>
        <integer>1</integer>
        <string>two</string>
        <dict>
            <key>inner</key>
            <array><true/></array>
        </dict>
        <array/>
    </array>
    <key>nested</key>
    <dict>
        <key>deeper</key>
        <dict/>
    </dict>
</dict>
</plist>
)";

TEST_F(PlistLoaderTest, ReadsEveryValueType)
{
    folder.write("raw/SoundEffects.plist", EVERY_TYPE);
    ValueMap map = PlistLoader::dictionaryFromFile("raw/SoundEffects.plist");
    // Counts the top-level keys only; "inner" and "deeper" belong to dictionaries further down.
    ASSERT_EQ(map.size(), 13u);

    EXPECT_EQ(map["BTN_CLICK"].getType(), Value::Type::STRING);
    EXPECT_EQ(map["BTN_CLICK"].asString(), "btn_click.ogg");
    // Spaces at both ends of a string are content and must survive parsing.
    EXPECT_EQ(map["spaces"].asString(), "  two  ");
    EXPECT_EQ(map["empty"].getType(), Value::Type::STRING);
    EXPECT_EQ(map["empty"].asString(), "");
    EXPECT_EQ(map["escaped"].asString(), "a & b <c> 한국어|줄");
    EXPECT_EQ(map["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["count"].asInt(), -42);
    // 9000000000 does not fit in 32 bits, so it has to be read through the 64-bit accessor.
    EXPECT_EQ(map["big"].asInt64(), 9000000000LL);
    EXPECT_EQ(map["ratio"].getType(), Value::Type::REAL);
    EXPECT_DOUBLE_EQ(map["ratio"].asDouble(), 0.25);
    EXPECT_EQ(map["yes"], Value(true));
    EXPECT_EQ(map["no"], Value(false));
    // Dates stay text; they are not converted to a time value.
    EXPECT_EQ(map["when"].asString(), "2024-01-02T03:04:05Z");
    // The explicit length is needed because the first byte is zero: without it the string would be
    // built as a C string and end up empty.
    EXPECT_EQ(map["blob"].asString(), std::string("\x00\x01\x02\xff", 4));

    const ValueVector& list = map["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_EQ(list[2]["inner"].asValueVector().at(0), Value(true));
    EXPECT_EQ(list[3].getType(), Value::Type::ARRAY);
    EXPECT_TRUE(list[3].asValueVector().empty());
    EXPECT_EQ(map["nested"]["deeper"].getType(), Value::Type::DICTIONARY);
    // Looking up a key that is not there gives a null value, not an error.
    EXPECT_TRUE(map["nested"]["missing"].isNull());
}

TEST_F(PlistLoaderTest, RootArrayAndBareRoots)
{
    folder.write("a.plist", "<plist><array><string>x</string><real>1.5</real></array></plist>");
    ValueVector list = PlistLoader::arrayFromFile("a.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[1].asFloat(), 1.5f);
    // An array root is no dictionary.
    EXPECT_TRUE(PlistLoader::dictionaryFromFile("a.plist").empty());

    // The plist wrapper element is optional: a bare dict as the document's root loads as well.
    folder.write("bare.xml", "<dict><key>k</key><string>v</string></dict>");
    EXPECT_EQ(PlistLoader::dictionaryFromFile("bare.xml")["k"].asString(), "v");
}

TEST_F(PlistLoaderTest, LaterDuplicateKeyWins)
{
    Value v = PlistLoader::valueFromString(
        "<plist><dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict></plist>");
    EXPECT_EQ(v["k"].asInt(), 2);
}

TEST_F(PlistLoaderTest, MalformedOrMissingFilesGiveNothing)
{
    // Each text must be rejected as a whole. The second one holds a complete entry before it
    // breaks off, yet that entry must not come back as a partial dictionary.
    const char* const broken[] = {
        "",                                                               // empty file
        "<plist><dict><key>a</key><string>x</string>",                    // cut short
        "not xml at all",                                                 //
        "<plist><dict><key>a</key></dict></plist>",                       // key without value
        "<plist><dict><string>x</string></dict></plist>",                 // value without key
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>", // not a number
        "<plist><dict><key>a</key><integer></integer></dict></plist>",
        "<plist><dict><key>a</key><real>abc</real></dict></plist>",
        "<plist><dict><key>a</key><blob/></dict></plist>",                                 // unknown element
        "<plist><dict><key>a</key><data>@@@</data></dict></plist>",                        // bad base64
        "<plist><dict/><dict/></plist>",                                                   // two roots
        "<plist></plist>",                                                                 // no root
        "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>", // overflow
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        folder.write("broken.plist", text);
        EXPECT_TRUE(PlistLoader::valueFromFile("broken.plist").isNull());
        EXPECT_TRUE(PlistLoader::dictionaryFromFile("broken.plist").empty());
    }
    EXPECT_TRUE(PlistLoader::dictionaryFromFile("raw/none.plist").empty());
    EXPECT_TRUE(PlistLoader::valueFromFile("raw/none.plist").isNull());
}

TEST_F(PlistLoaderTest, DeepNestingIsRejectedNotFollowed)
{
    // 5000 nested arrays are well formed, but a parser that recursed into each level could run out
    // of stack, so the loader has to refuse by depth.
    std::string text = "<plist>";
    for (int i = 0; i < 5000; ++i)
        text += "<array>";
    for (int i = 0; i < 5000; ++i)
        text += "</array>";
    text += "</plist>";
    EXPECT_TRUE(PlistLoader::valueFromString(text).isNull());

    // The counterpart: 50 levels must still load. The depth limit can be changed as long as it
    // stays between these two figures.
    std::string fine = "<plist>";
    for (int i = 0; i < 50; ++i)
        fine += "<array>";
    for (int i = 0; i < 50; ++i)
        fine += "</array>";
    fine += "</plist>";
    EXPECT_EQ(PlistLoader::valueFromString(fine).getType(), Value::Type::ARRAY);
}

TEST(ValueTest, ConversionsBetweenTypes)
{
    // One value together with what each of the four conversions must return for it.
    struct Case
    {
        Value value;
        bool b;
        int i;
        double d;
        std::string s;
    };
    // Numbers are cut towards zero, so 2.75 gives 2 and "-3.5" gives -3. An integer too large for
    // int is held at the int maximum: 1 << 40 is 1099511627776 and gives 2147483647, while the
    // double and the string keep the full number. Text without a number converts to 0, so "true"
    // is true as a bool but 0 as an int. Arrays give false, zero and an empty string.
    const Case cases[] = {
        {Value(), false, 0, 0.0, ""},
        {Value(true), true, 1, 1.0, "true"},
        {Value(false), false, 0, 0.0, "false"},
        {Value(7), true, 7, 7.0, "7"},
        {Value(2.75), true, 2, 2.75, "2.75"},
        {Value("12"), true, 12, 12.0, "12"},
        {Value("-3.5"), false, -3, -3.5, "-3.5"},
        {Value("true"), true, 0, 0.0, "true"},
        {Value("abc"), false, 0, 0.0, "abc"},
        {Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
        {Value(int64_t(1) << 40), true, 2147483647, 1099511627776.0, "1099511627776"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(c.value.asBool(), c.b);
        EXPECT_EQ(c.value.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.d);
        EXPECT_EQ(c.value.asString(), c.s);
    }
    // Asking a value for a container it does not hold yields an empty one, and indexing a string
    // by key yields null.
    EXPECT_TRUE(Value(5).asValueMap().empty());
    EXPECT_TRUE(Value("x")["key"].isNull());
}

} // namespace
} // namespace engine
