#include "engine/JsonText.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string>

namespace engine {

namespace {

// jsoncpp throws once its own nesting limit is passed; the depth is checked
// here first, strings and escapes skipped, so a deep text never reaches it.
bool withinDepth(std::string_view text)
{
    unsigned depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonText::MAX_DEPTH)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

const Json::CharReaderBuilder& builder()
{
    static const Json::CharReaderBuilder b = [] {
        Json::CharReaderBuilder settings;
        settings["collectComments"] = false;
        settings["stackLimit"] = JsonText::MAX_DEPTH + 8;
        return settings;
    }();
    return b;
}

} // namespace

bool JsonText::parse(std::string_view text, Json::Value& out)
{
    out = Json::Value();
    if (text.size() > MAX_BYTES || !withinDepth(text))
        return false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder().newCharReader());
        std::string errors;
        if (reader->parse(text.data(), text.data() + text.size(), &out, &errors))
            return true;
    } catch (const std::exception&) {
        // A limit of jsoncpp's own: refused like any other bad text.
    }
    out = Json::Value();
    return false;
}

bool JsonText::parseObject(std::string_view text, Json::Value& out)
{
    if (parse(text, out) && out.isObject())
        return true;
    out = Json::Value();
    return false;
}

} // namespace engine
