// The door server's replies as the game receives them: the envelope, then the
// game-information and gift handling. The first byte picks: 0 the raw HTTP
// body, 1 a game-information reply and 2 a gift reply (the rest a JSON text,
// wrapped under the door key as the server would).
#include "FuzzTarget.h"

#include "app/AppManager.h"
#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"
#include "app/VarList.h"
#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/UserDefault.h"

namespace {

AppManager* manager()
{
    static AppManager* shared = [] {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(fuzz::scratchFolder() + "data");
        files->setResourceRoot(fuzz::scratchFolder() + "res");
        engine::UserDefault::getInstance()->reloadFromPath(fuzz::scratchFolder() + "data/" +
                                                           engine::UserDefault::FILE_NAME);
        return AppManager::sharedAppManager();
    }();
    return shared;
}

engine::HttpResponse* response(const std::string& body)
{
    auto* answer = new engine::HttpResponse(engine::HttpRequest::create());
    answer->setSucceed(true);
    answer->setResponseData(std::vector<char>(body.begin(), body.end()));
    answer->autorelease();
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest = fuzz::text(data + 1, size - 1);
    AppManager* app = manager();
    switch (data[0] % 3) {
    case 0: {
        std::string text;
        if (!door::unwrap(DoorSettings::key(), rest, text))
            fuzz::require(text.empty(), "a refused envelope gives no text");
        app->connectDoorEnd(nullptr, response(rest));
        break;
    }
    case 1:
        app->connectDoorEnd(nullptr, response(door::wrap(DoorSettings::key(), rest)));
        break;
    default:
        // The gift waiting is the server's text too.
        VarList::getInstance()->setSVR_Gift_Value(rest);
        app->GiftEnd(nullptr,
                     response(door::wrap(DoorSettings::key(), "{\"ifid\": \"VD_GIFT\", \"result\": \"VD_0000\"}")));
        break;
    }
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
