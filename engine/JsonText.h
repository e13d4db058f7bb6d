// The one way to read a JSON text that comes from outside the program (save
// file, server replies, game-service events, host replies): a text too large
// or nested too deep is refused like any text that does not parse, and no
// exception leaves the parse.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string_view>

namespace engine {

struct JsonText
{
    // Larger texts are refused unread (the largest real text is a few kB).
    static constexpr std::size_t MAX_BYTES = 1 << 20;
    // Deeper arrays and objects are refused (real texts nest three deep).
    static constexpr unsigned MAX_DEPTH = 64;

    // Parses `text` into `out`; false (and `out` null) when it does not parse
    // or breaks a limit.
    static bool parse(std::string_view text, Json::Value& out);
    // As parse, and the value must be an object.
    static bool parseObject(std::string_view text, Json::Value& out);
};

} // namespace engine
