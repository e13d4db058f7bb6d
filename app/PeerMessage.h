// The envelope of one message to or from the online peer: a JSON object with
// the string field "command", written with the styled writer and carried as
// the "ret_msg" of the game service's "sendmessage" command (out) and
// "onmessage" event (in). Main thread.
#pragma once

#include <json/value.h>

#include <string>

namespace PeerMessage {

// {"command": command}; the sender adds its fields.
Json::Value make(const char* command);
// The message's styled JSON text.
std::string write(const Json::Value& message);
// {"command": "sendmessage", "ret_msg": text}: the game-service command that
// carries one message's text to the peer.
Json::Value wrap(const std::string& text);
// Sends one message's text, or the message, to the peer through the game service.
void sendText(const std::string& text);
void send(const Json::Value& message);
// Parses a received text; false (message null) when it is not a JSON object
// whose "command" is a string.
bool parse(const std::string& text, Json::Value& message);
// The message's command ("" when it has none).
std::string command(const Json::Value& message);
// The command equals name as a whole, ignoring case.
bool is(const Json::Value& message, const char* name);
// One line on stderr: a peer message was dropped, and why.
void logDropped(const Json::Value& message, const std::string& why);

} // namespace PeerMessage

// Typed reads of a received message's fields. Each read gives false, keeps the
// output as it was and remembers the first problem (a field missing or of the
// wrong type, a float that is not finite, an int out of its range), so that a
// message is checked whole before anything of it is applied.
class PeerFields
{
public:
    // message: the received object, or one element of an array field ("balllist").
    explicit PeerFields(const Json::Value& message) : m_message(message) {}

    bool readInt(const char* name, int& out, int low, int high);
    // A JSON number that is finite as a single-precision value.
    bool readFloat(const char* name, float& out);
    bool readBool(const char* name, bool& out);
    bool readString(const char* name, std::string& out);

    // A check of the caller's own failed: remembered like a read's problem.
    bool fail(const std::string& why);
    bool ok() const { return m_problem.empty(); }
    // The first problem ("" while every read succeeded).
    const std::string& problem() const { return m_problem; }
    const Json::Value& message() const { return m_message; }

private:
    // The named field, or null (and the problem noted) when it is missing.
    const Json::Value* field(const char* name);
    bool wrong(const char* name, const char* what);

    const Json::Value& m_message;
    std::string m_problem;
};
