// The game-service daemon's handling of what players and guests send. Each
// line of the input is one text: "a " or "b " before it sends it as one of two
// signed-in players, "g " as a guest, "t" lets ten seconds pass.
#include "FuzzTarget.h"

#include "host/ServiceText.h"
#include "server/service/GameServiceLogic.h"
#include "server/service/SqliteStorage.h"

#include <memory>
#include <string_view>

namespace {

std::string newPlayer(service::GameServiceLogic& logic, const std::string& guest, const std::string& lastReply)
{
    logic.onGuestRequest(guest, R"({"command":"token"})", 100);
    Json::Value reply;
    std::string reason;
    service::parseObject(lastReply, reply, reason);
    return reply["id"].asString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<service::SqliteStorage> storage = service::SqliteStorage::open(":memory:", error);
    fuzz::require(storage != nullptr, "an in-memory store opens");
    service::ServiceOptions options;
    options.secret = std::string(40, 'k');
    std::string last;
    service::GameServiceLogic logic(*storage, options, [&last](const std::string&, const std::string& payload) {
        // Whatever it was sent, the daemon only ever sends JSON objects.
        Json::Value body;
        std::string reason;
        fuzz::require(service::parseObject(payload, body, reason), "every text the daemon sends is an object");
        last = payload;
    });
    const std::string a = newPlayer(logic, "guest-aaaaaaaaaaaaaaaa", last);
    const std::string b = newPlayer(logic, "guest-bbbbbbbbbbbbbbbb", last);

    int64_t now = 100;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        std::string_view text = line.size() >= 2 ? line.substr(2) : std::string_view();
        if (line.rfind("a ", 0) == 0)
            logic.onCommand(a, text, now);
        else if (line.rfind("b ", 0) == 0)
            logic.onCommand(b, text, now);
        else if (line.rfind("g ", 0) == 0)
            logic.onGuestRequest("guest-cccccccccccccccc", text, now);
        else if (line == "t")
            logic.tick(now += 10);
        else
            logic.onCommand(a, line, now);
    }
    return 0;
}
