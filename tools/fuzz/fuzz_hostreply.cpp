// The host's reply to a game-service command.
#include "FuzzTarget.h"

#include "app/vxPlayGameMessage.h"
#include "host/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static host::RecordingHost* host = new host::RecordingHost();
    const std::string reply = fuzz::text(data, size);
    // The lambda refers to this run's `reply`, which dies on return, so each run must install its
    // own before sending a command.
    host->gameServiceReply = [&reply](const std::string&) { return reply; };
    // The host outlives the run; clearing starts each input with an empty list.
    host->gameCommands.clear();
    Json::Value command(Json::objectValue);
    command["command"] = "startmatch";
    Json::Value answer = vxPlayGameMessage(command);
    fuzz::require(answer.isObject(), "every reply is an object");
    (void)answer["ret_code"].isString();
    return 0;
}
