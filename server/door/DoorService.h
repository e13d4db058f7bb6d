// What the door server answers: an envelope in, an envelope out. Game
// information for a device ("VD_GAMEINFO") and the confirmation of a gift
// ("VD_GIFT"), from the content of a DoorStore. Safe on any thread.
#pragma once

#include "server/door/DoorStore.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Json {
class Value;
}

class DoorService
{
public:
    // Results beyond "VD_0000".
    static constexpr const char* RESULT_UNKNOWN_IFID = "VD_9001";
    static constexpr const char* RESULT_WRONG_GAME = "VD_9002";
    static constexpr const char* RESULT_BAD_REQUEST = "VD_9003";
    static constexpr const char* RESULT_NO_SUCH_GIFT = "VD_0101";
    static constexpr const char* RESULT_SERVER_ERROR = "VD_9999";

    struct Answer
    {
        int status = 200; // HTTP status
        std::string body; // an envelope when status is 200, else a plain-text reason
    };

    // key: the door key; gameId: the id requests must carry; now: the clock
    // (seconds since 1970, UTC).
    DoorService(DoorStore& store, std::string key, std::string gameId, std::function<int64_t()> now);

    // pictureBase: the address the pictures are served under ("http://host:port").
    Answer answer(const std::string& body, const std::string& pictureBase);

private:
    std::string gameInfo(const Json::Value& request, const std::string& pictureBase);
    std::string gift(const Json::Value& request);
    struct Content;
    static Content build(const DoorStore::GameInfo& info, const std::string& pictureBase);

    // The answer's content fields, built once per content version and address.
    struct Content
    {
        int64_t version = -1;
        std::string pictureBase;
        std::string texts, pictures, vars;
        int64_t clockShift = 0;
    };

    DoorStore& m_store;
    std::mutex m_contentMutex;
    Content m_content;
    std::string m_key;
    std::string m_gameId;
    std::function<int64_t()> m_now;
};
