/*
 * Builds, sends and checks the JSON messages exchanged with the online peer. On the way out, make
 * starts an object, the caller adds fields, and send writes it as text that wrap places as a
 * string inside a second JSON object. On the way in, parse admits a message and PeerFields reads
 * its fields by type; the caller looks at ok() before applying them. PeerFields holds a reference,
 * so the message must outlive it.
 */
#include "app/PeerMessage.h"

#include "app/utils.h"
#include "app/vxPlayGameMessage.h"

#include "engine/JsonText.h"

#include <json/writer.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>

namespace PeerMessage {

Json::Value make(const char* command)
{
    Json::Value message(Json::objectValue);
    message["command"] = command;
    return message;
}

std::string write(const Json::Value& message)
{
    Json::StyledWriter writer;
    return writer.write(message);
}

Json::Value wrap(const std::string& text)
{
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = text;
    return command;
}

void sendText(const std::string& text)
{
    vxPlayGameMessage(wrap(text));
}

void send(const Json::Value& message)
{
    sendText(write(message));
}

bool parse(const std::string& text, Json::Value& message)
{
    // On a missing key the non-const operator[] adds a null "command" to the message; the reset
    // below discards that along with the rest.
    if (engine::JsonText::parseObject(text, message) && message["command"].isString())
        return true;
    message = Json::Value();
    return false;
}

std::string command(const Json::Value& message)
{
    // Looking up a key is valid only on an object or null value, so other kinds are turned away
    // first.
    if (!message.isObject())
        return "";
    const Json::Value& field = message["command"];
    return field.isString() ? field.asString() : std::string();
}

bool is(const Json::Value& message, const char* name)
{
    return utils::iequals(command(message), name);
}

void logDropped(const Json::Value& message, const std::string& why)
{
    std::string name = command(message);
    // A peer's text goes into the log only as far as it is printable and short.
    if (name.size() > 40)
        name.resize(40);
    // Each byte outside 0x20-0x7e becomes one '?', so a line break cannot split the log line.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '?';
    std::fprintf(stderr, "pocketpool: peer message \"%s\" dropped: %s\n", name.c_str(), why.c_str());
}

} // namespace PeerMessage

const Json::Value* PeerFields::field(const char* name)
{
    // Unlike operator[], find tells a missing key from one holding null: the latter passes here
    // and fails the reader's type test.
    const Json::Value* found = m_message.isObject() ? m_message.find(name, name + std::strlen(name)) : nullptr;
    if (found == nullptr)
        fail(std::string("no \"") + name + "\"");
    return found;
}

bool PeerFields::wrong(const char* name, const char* what)
{
    return fail(std::string("\"") + name + "\" " + what);
}

bool PeerFields::fail(const std::string& why)
{
    // An empty reason would leave ok() true, so callers must pass some text.
    if (m_problem.empty())
        m_problem = why;
    return false;
}

bool PeerFields::readInt(const char* name, int& out, int low, int high)
{
    const Json::Value* value = field(name);
    if (value == nullptr)
        return false;
    // Booleans are refused by name so that true cannot pass for 1. A number beyond the int range
    // fails isInt, which keeps asInt from failing below.
    if (!value->isInt() || value->isBool())
        return wrong(name, "is not an int");
    const int number = value->asInt();
    if (number < low || number > high)
        return wrong(
            name,
            ("is " + std::to_string(number) + ", outside " + std::to_string(low) + "-" + std::to_string(high)).c_str());
    out = number;
    return true;
}

bool PeerFields::readFloat(const char* name, float& out)
{
    const Json::Value* value = field(name);
    if (value == nullptr)
        return false;
    if (!value->isNumeric() || value->isBool())
        return wrong(name, "is not a number");
    const double wide = value->asDouble();
    // The range is checked before narrowing: 1e39 is finite as a double but lies above the float
    // maximum of about 3.4e38.
    if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max())
        return wrong(name, "is not a finite float");
    out = static_cast<float>(wide);
    return true;
}

bool PeerFields::readBool(const char* name, bool& out)
{
    const Json::Value* value = field(name);
    if (value == nullptr)
        return false;
    if (!value->isBool())
        return wrong(name, "is not a bool");
    out = value->asBool();
    return true;
}

bool PeerFields::readString(const char* name, std::string& out)
{
    const Json::Value* value = field(name);
    if (value == nullptr)
        return false;
    if (!value->isString())
        return wrong(name, "is not a string");
    out = value->asString();
    return true;
}
