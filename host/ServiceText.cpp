/*
 * Reads and writes the JSON texts of the service. Parsing reports a short reason on failure and
 * leaves the caller's value alone until every check has passed.
 */
#include "host/ServiceText.h"

#include "engine/JsonText.h"

namespace service {

bool parseObject(std::string_view text, Json::Value& out, std::string& reason, size_t maxBytes)
{
    // Tested before parsing, so an oversized text costs no parse; exactly `maxBytes` is still
    // accepted.
    if (text.size() > maxBytes) {
        reason = "oversized";
        return false;
    }
    Json::Value value;
    if (!engine::JsonText::parse(text, value)) {
        reason = "not JSON";
        return false;
    }
    if (!value.isObject()) {
        reason = "not an object";
        return false;
    }
    out = std::move(value);
    return true;
}

bool stringMember(const Json::Value& object, const char* key, std::string& out)
{
    // find() takes the key as a begin and end pointer and returns null when it is missing; `out`
    // then keeps its old value.
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (!member || !member->isString())
        return false;
    out = member->asString();
    return true;
}

std::string compactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

} // namespace service
