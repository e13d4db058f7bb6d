#include "host/ServiceText.h"

#include <memory>

namespace service {

bool parseObject(std::string_view text, Json::Value& out, std::string& reason, size_t maxBytes)
{
    if (text.size() > maxBytes) {
        reason = "oversized";
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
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
