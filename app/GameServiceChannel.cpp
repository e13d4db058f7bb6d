/*
 * Passes each command to a single handler shared by the whole program, or answers with a fixed
 * error code while none is set.
 */
#include "app/GameServiceChannel.h"

namespace {

GameServiceChannel::Handler& handler()
{
    static GameServiceChannel::Handler h;
    return h;
}

} // namespace

void GameServiceChannel::setHandler(Handler h)
{
    handler() = std::move(h);
}

Json::Value GameServiceChannel::send(const Json::Value& command)
{
    if (handler())
        return handler()(command);
    Json::Value reply(Json::objectValue);
    reply["ret_code"] = "50001";
    return reply;
}
