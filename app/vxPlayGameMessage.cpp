#include "app/vxPlayGameMessage.h"

#include "host/GameService.h"

#include <memory>

Json::Value vxPlayGameMessage(const Json::Value& command)
{
    Json::StyledWriter writer;
    std::string text = writer.write(command);
    std::string answer = host::GameService::current().vxPlayGameMessage(text);

    Json::Value reply;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = reader->parse(answer.data(), answer.data() + answer.size(), &reply, &errors);
    if (!parsed || !reply.isObject()) {
        reply = Json::Value(Json::objectValue);
        reply["ret_code"] = "50001";
    }
    return reply;
}
