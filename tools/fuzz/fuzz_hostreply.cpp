// The host's reply to a game-service command.
#include "FuzzTarget.h"

#include "app/vxPlayGameMessage.h"
#include "host/GameService.h"

#include <memory>

namespace {

class ReplyingService : public host::GameService {
public:
    std::string vxPlayGameMessage(const std::string&) override { return reply; }
    std::string reply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReplyingService* service = [] {
        auto owned = std::make_unique<ReplyingService>();
        ReplyingService* raw = owned.get();
        host::GameService::setCurrent(std::move(owned));
        return raw;
    }();
    service->reply = fuzz::text(data, size);
    Json::Value command(Json::objectValue);
    command["command"] = "startmatch";
    Json::Value reply = vxPlayGameMessage(command);
    fuzz::require(reply.isObject(), "every reply is an object");
    (void)reply["ret_code"].isString();
    return 0;
}
