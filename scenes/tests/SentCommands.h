// The names of the game-service commands a recording host saw, peer messages
// as "sendmessage:<command>".
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

inline std::vector<std::string> sentCommandNames(const std::vector<std::string>& texts)
{
    std::vector<std::string> names;
    for (const std::string& text : texts) {
        Json::Value command;
        Json::Reader().parse(text, command);
        std::string name = command["command"].asString();
        if (name == "sendmessage") {
            Json::Value message;
            Json::Reader().parse(command["ret_msg"].asString(), message);
            name += ":" + message["command"].asString();
        }
        names.push_back(name);
    }
    return names;
}
