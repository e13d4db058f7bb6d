/*
 * Turns property-list XML into a tree of Values. File and text input both end in parseBuffer,
 * which has pugixml build the document, unwraps the plist element and hands the one value inside
 * to parseNode; that recurses through arrays and, by way of parseDict, dictionaries. A failure at
 * any depth returns false all the way up, so a malformed list yields a null Value and a log line,
 * not a partial tree.
 */
#include "engine/PlistLoader.h"

#include "engine/FileUtils.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Deeper nesting than any real list; keeps a hostile file from exhausting the stack.
constexpr int MAX_DEPTH = 200;

// Collects six bits per character and emits a byte whenever eight are waiting: "TWFu" gives 19,
// 22, 5, 46 and so the bytes 77, 97, 110. Whitespace may break the text anywhere; a digit after
// '=' fails, and bits left over at the end are dropped.
bool decodeBase64(const char* text, std::string& out)
{
    auto digit = [](char c) -> int {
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
    };
    out.clear();
    unsigned int bits = 0;
    int count = 0;
    bool padded = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int d = digit(c);
        if (d < 0 || padded)
            return false;
        // Bits already emitted stay above the pending ones and shift out in time; the mask below
        // keeps them out of the byte.
        bits = (bits << 6) | static_cast<unsigned int>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return true;
}

// Declared ahead because parseDict and parseNode call each other.
bool parseNode(const pugi::xml_node& node, Value& out, int depth);

// Expects alternating key and value elements and steps over comments and text between them. `out`
// is assigned only after the last pair, so a failure leaves it as it was.
bool parseDict(const pugi::xml_node& node, Value& out, int depth)
{
    ValueMap map;
    pugi::xml_node child = node.first_child();
    while (child) {
        if (child.type() != pugi::node_element) {
            child = child.next_sibling();
            continue;
        }
        if (std::strcmp(child.name(), "key") != 0)
            return false;
        std::string key = child.text().get();
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element)
            valueNode = valueNode.next_sibling();
        if (!valueNode)
            return false;
        Value value;
        if (!parseNode(valueNode, value, depth + 1))
            return false;
        // A key that occurs twice keeps its last value.
        map[key] = std::move(value);
        child = valueNode.next_sibling();
    }
    out = Value(std::move(map));
    return true;
}

bool parseNode(const pugi::xml_node& node, Value& out, int depth)
{
    // The root is depth 0 and each container adds one, so depth 200 still parses and 201 fails the
    // whole list.
    if (depth > MAX_DEPTH)
        return false;
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0)
        return parseDict(node, out, depth);
    if (std::strcmp(name, "array") == 0) {
        ValueVector items;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            Value item;
            if (!parseNode(child, item, depth + 1))
                return false;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return true;
    }
    // A date is kept as its text, not converted.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        out = Value(std::string(node.text().get()));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        const char* text = node.text().get();
        // strtoll sets errno on overflow but never clears it, so a value left by an earlier call
        // would reject a good number.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        // strtoll skips leading whitespace itself, so trailing whitespace is allowed here to
        // match: "42\n" reads as 42, while "42x" stops at the x and fails, as does empty text,
        // where `end` stays at the start.
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r'))
            ++end;
        if (errno != 0 || end == text || *end != '\0')
            return false;
        out = Value(static_cast<int64_t>(v));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        const char* text = node.text().get();
        char* end = nullptr;
        double v = std::strtod(text, &end);
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r'))
            ++end;
        if (end == text || *end != '\0')
            return false;
        out = Value(v);
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        out = Value(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = Value(false);
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        // The decoded bytes travel in a std::string, which may hold zero bytes, so its size and
        // not a terminator marks the end.
        std::string bytes;
        if (!decodeBase64(node.text().get(), bytes))
            return false;
        out = Value(std::move(bytes));
        return true;
    }
    // An element of any other name fails the list, a key placed directly in an array included.
    return false;
}

void logFailure(const std::string& source, const char* why)
{
    std::fprintf(stderr, "PlistLoader: %s: %s\n", source.c_str(), why);
}

Value parseBuffer(const void* data, std::size_t size, const std::string& source)
{
    // The nodes below are handles into this document, so it must outlive the parse; the strings
    // put into Values are copies.
    pugi::xml_document doc;
    // Keep a <string> that holds only spaces.
    pugi::xml_parse_result result = doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        logFailure(source, result.description());
        return Value();
    }
    pugi::xml_node root = doc.document_element();
    // The wrapper is optional: a document whose root element is itself a dict or array is parsed
    // directly.
    if (std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node first;
        int elements = 0;
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (!first)
                first = child;
            ++elements;
        }
        if (elements != 1) {
            logFailure(source, "a property list holds exactly one value");
            return Value();
        }
        root = first;
    }
    Value value;
    if (!parseNode(root, value, 0)) {
        logFailure(source, "malformed property list");
        return Value();
    }
    return value;
}

} // namespace

Value PlistLoader::valueFromString(const std::string& text, const std::string& source)
{
    return parseBuffer(text.data(), text.size(), source);
}

Value PlistLoader::valueFromFile(const std::string& filename)
{
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(filename);
    if (path.empty()) {
        logFailure(filename, "not found");
        return Value();
    }
    std::vector<unsigned char> data = files->getFileData(path);
    if (data.empty()) {
        logFailure(path, "empty or unreadable");
        return Value();
    }
    return parseBuffer(data.data(), data.size(), path);
}

ValueMap PlistLoader::dictionaryFromFile(const std::string& filename)
{
    Value value = valueFromFile(filename);
    // valueFromFile has already logged why, so nothing is added here.
    if (value.isNull())
        return {};
    if (value.getType() != Value::Type::DICTIONARY) {
        logFailure(filename, "the root is not a dictionary");
        return {};
    }
    return value.asValueMap();
}

ValueVector PlistLoader::arrayFromFile(const std::string& filename)
{
    Value value = valueFromFile(filename);
    if (value.isNull())
        return {};
    if (value.getType() != Value::Type::ARRAY) {
        logFailure(filename, "the root is not an array");
        return {};
    }
    return value.asValueVector();
}

} // namespace engine
