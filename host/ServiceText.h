// The first check of every text that arrives from the network (an event
// from the daemon, a peer message, a command at the daemon): a JSON object
// of bounded size, or a reason why it is dropped.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

// Larger texts are dropped unread. A match message is well under 4 KiB;
// a saved record copy under 1 KiB.
inline constexpr size_t MAX_TEXT_BYTES = 16 * 1024;

// Parses `text` into `out` when it is a JSON object of at most `maxBytes`;
// otherwise returns false with `reason` set ("oversized", "not JSON", "not an object").
bool parseObject(std::string_view text, Json::Value& out, std::string& reason, size_t maxBytes = MAX_TEXT_BYTES);

// The string member `key` of `object`, or false when it is missing or not a string.
bool stringMember(const Json::Value& object, const char* key, std::string& out);

// One line of compact JSON (no trailing newline).
std::string compactJson(const Json::Value& value);

} // namespace service
