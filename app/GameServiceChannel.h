#pragma once

#include <json/json.h>

#include <functional>

// The one way commands reach the host's game service. Until a handler is
// set, every command is answered {"ret_code": "50001"} (no game service).
class GameServiceChannel
{
public:
    using Handler = std::function<Json::Value(const Json::Value& command)>;

    // An empty handler restores the default.
    static void setHandler(Handler handler);
    // Hands command to the handler and returns its reply.
    static Json::Value send(const Json::Value& command);
};
