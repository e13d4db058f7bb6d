#pragma once

#include <json/value.h>

#include <string>

// One room event of the game service, as handed to onSetData: a JSON object
// named by its string field "setdatacom". Names compare whole, ignoring case.
class RoomEvent
{
public:
    // False (and the event unnamed) when text is not a JSON object.
    bool parse(const std::string& text);
    // The event's name is `name`, whole and ignoring case.
    bool is(const char* name) const;
    // A string field; "" when it is missing or not a string.
    std::string stringField(const char* field) const;
    const std::string& getName() const { return m_name; }

private:
    Json::Value m_fields;
    std::string m_name;
};
