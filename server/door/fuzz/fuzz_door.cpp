// The door server's handling of a request body: whatever arrives is answered
// without a crash, an envelope it refuses changes none of its content, and an
// answer it gives unwraps to a JSON object.
#include "FuzzTarget.h"

#include "server/door/DoorService.h"
#include "server/door/DoorStore.h"

#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"

#include <cstdlib>
#include <string>

namespace {

// The gifts and their states, as one text.
std::string content(DoorStore& store)
{
    std::string out;
    for (const DoorStore::Gift& gift : store.gifts(""))
        out += std::to_string(gift.idx) + gift.device + std::to_string(gift.offered) + std::to_string(gift.taken) + ";";
    return out;
}

DoorStore& store()
{
    static DoorStore* shared = [] {
        std::string folder = fuzz::scratchFolder();
        auto* s = new DoorStore();
        std::string error;
        int64_t idx = 0;
        if (!s->open(folder, error) || !s->setWelcomeGift(R"({"heart":5})", error) ||
            !s->addGift("device-a", R"({"move":1})", idx, error))
            std::abort();
        return s;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DoorService service(store(), DoorSettings::key(), DoorSettings::gameId(),
                               [] { return int64_t(1700000000); });
    std::string body(reinterpret_cast<const char*>(data), size);
    std::string before = content(store());
    DoorService::Answer answer = service.answer(body, "http://door");
    if (answer.status != 200) {
        fuzz::require(content(store()) == before, "a refused request changes nothing");
        return 0;
    }
    std::string text;
    fuzz::require(door::unwrap(DoorSettings::key(), answer.body, text), "an answer is an envelope");
    fuzz::require(!text.empty() && text.front() == '{', "an answer holds a JSON object");
    return 0;
}
