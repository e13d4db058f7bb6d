/*
 * Sends a command to the host as JSON text and parses the answer, putting an error reply in place
 * of one that does not parse.
 */
#include "app/vxPlayGameMessage.h"

#include "engine/JsonText.h"
#include "host/Host.h"

Json::Value vxPlayGameMessage(const Json::Value& command)
{
    Json::StyledWriter writer;
    std::string text = writer.write(command);
    std::string answer = host::Host::current().gameServiceMessage(text);

    Json::Value reply;
    if (!engine::JsonText::parseObject(answer, reply)) {
        // A fresh object, so that nothing from the failed parse reaches the caller.
        reply = Json::Value(Json::objectValue);
        reply["ret_code"] = "50001";
    }
    return reply;
}
