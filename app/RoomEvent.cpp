/*
 * Parses one room event and answers name and field queries from the kept object.
 */
#include "app/RoomEvent.h"

#include "app/utils.h"

#include "engine/JsonText.h"

bool RoomEvent::parse(const std::string& text)
{
    m_name.clear();
    if (!engine::JsonText::parseObject(text, m_fields))
        return false;
    m_name = stringField("setdatacom");
    return true;
}

bool RoomEvent::is(const char* name) const
{
    // An object without "setdatacom" parses successfully but stays unnamed, and then matches
    // nothing, not even "".
    return !m_name.empty() && utils::iequals(m_name, name);
}

std::string RoomEvent::stringField(const char* field) const
{
    if (!m_fields.isObject())
        return std::string();
    const Json::Value& value = m_fields[field];
    return value.isString() ? value.asString() : std::string();
}
