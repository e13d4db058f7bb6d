/*
 * Checks which texts the JSON reader accepts and that a refused text leaves a null value behind. A
 * small generator builds input nested to a chosen depth, so the limits are tested exactly at and
 * just past their edge. The object-only entry point is then tried with valid JSON of other kinds.
 */
#include "engine/JsonText.h"

#include <gtest/gtest.h>

#include <string>

using engine::JsonText;

namespace {

// Wraps `inner` in `depth` levels; depth 2 with braces gives {"k":{"k":1}}, since an object needs
// a key at each level.
std::string nested(unsigned depth, char open, char close, const std::string& inner = "1")
{
    std::string text;
    for (unsigned i = 0; i < depth; ++i)
        text += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    text += inner;
    text += std::string(depth, close);
    return text;
}

} // namespace

TEST(JsonTextTest, ReadsOrRefusesAsTheTableSays)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool parses;
    };
    // The oversized text is MAX_BYTES characters plus two quotes. In the bracket row, an escaped
    // quote precedes the last bracket, so a depth count that took it for the string's end would go
    // wrong.
    const Case cases[] = {
        {"an object", R"({"a": [1, {"b": "c"}], "d": 2.5})", true},
        {"a comment", "// note\n{\"a\": 1}", true},
        {"a byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", true},
        {"arrays at the depth limit", nested(JsonText::MAX_DEPTH, '[', ']'), true},
        {"objects at the depth limit", nested(JsonText::MAX_DEPTH, '{', '}'), true},
        {"brackets inside strings do not count", "{\"a\": \"" + std::string(5000, '[') + "\\\"[\"}", true},
        {"one array too deep", nested(JsonText::MAX_DEPTH + 1, '[', ']'), false},
        {"one object too deep", nested(JsonText::MAX_DEPTH + 1, '{', '}'), false},
        // jsoncpp throws here on its own: the throw must never leave the parse.
        {"a thousand open arrays", std::string(1000, '['), false},
        {"a hundred thousand open objects", nested(100000, '{', '}'), false},
        {"too large", "\"" + std::string(JsonText::MAX_BYTES, 'x') + "\"", false},
        {"empty", "", false},
        {"not JSON", "garbage", false},
        {"cut short", R"({"a": [1, 2)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null value, so a failed parse has to clear it actively.
        Json::Value value(5);
        EXPECT_EQ(JsonText::parse(c.text, value), c.parses);
        if (!c.parses)
            EXPECT_TRUE(value.isNull());
    }
}

TEST(JsonTextTest, ParseObjectWantsAnObject)
{
    Json::Value value;
    EXPECT_TRUE(JsonText::parseObject(R"({"a": 1})", value));
    EXPECT_EQ(value["a"].asInt(), 1);
    // The value still holds the object from above when the first text is refused. The text null is
    // valid JSON but no object, so it must return false too.
    for (const char* text : {"[1]", "5", "\"s\"", "null"}) {
        EXPECT_FALSE(JsonText::parseObject(text, value)) << text;
        EXPECT_TRUE(value.isNull());
    }
}
