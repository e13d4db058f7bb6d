/*
 * Turns one request body into one reply: the envelope is opened with the door key, its JSON object
 * is routed by "ifid" to the game information or the gift handler, and the handler's JSON text is
 * wrapped again. Trouble with an envelope becomes HTTP status 400 or 500, while a refused request
 * travels inside a 200 reply as a result code. The service itself changes only its cached content,
 * guarded by m_contentMutex; its version goes to the store with each launch so that unmoved
 * content is not read again.
 */
#include "server/door/DoorService.h"

#include "app/DoorEnvelope.h"

#include <json/json.h>

#include <cstdio>
#include <memory>

namespace {

std::string styled(const Json::Value& value)
{
    return Json::StyledWriter().write(value);
}

// Json::Value copies both strings, so a caller may pass the buffer of a temporary, as answer()
// does with the shortened id.
Json::Value reply(const char* ifid, const char* result)
{
    Json::Value out(Json::objectValue);
    out["ifid"] = ifid;
    out["result"] = result;
    return out;
}

} // namespace

DoorService::DoorService(DoorStore& store, std::string key, std::string gameId, std::function<int64_t()> now)
    : m_store(store), m_key(std::move(key)), m_gameId(std::move(gameId)), m_now(std::move(now))
{
}

DoorService::Answer DoorService::answer(const std::string& body, const std::string& pictureBase)
{
    std::string text;
    if (!door::unwrap(m_key, body, text))
        return {400, "not an envelope of this door\n"};
    Json::Value request;
    if (!DoorStore::parseObject(text, request))
        return {400, "the envelope holds no JSON object\n"};

    // A missing or non-string id reaches the last branch and is echoed as ""; an unknown id is cut
    // to 32 bytes, which bounds the reply.
    const Json::Value& ifid = request["ifid"];
    std::string answerText;
    if (ifid.isString() && ifid.asString() == door::IFID_GAMEINFO)
        answerText = gameInfo(request, pictureBase);
    else if (ifid.isString() && ifid.asString() == door::IFID_GIFT)
        answerText = gift(request);
    else
        answerText = styled(reply(ifid.isString() ? ifid.asString().substr(0, 32).c_str() : "", RESULT_UNKNOWN_IFID));
    std::string envelope = door::wrap(m_key, answerText);
    if (envelope.empty())
        return {500, "the answer does not fit an envelope\n"};
    return {200, envelope};
}

std::string DoorService::gameInfo(const Json::Value& request, const std::string& pictureBase)
{
    const Json::Value& gameId = request["gameid"];
    if (!gameId.isString() || gameId.asString() != m_gameId)
        return styled(reply(door::IFID_GAMEINFO, RESULT_WRONG_GAME));
    const Json::Value& phone = request["phone"];
    std::string device = phone.isString() ? phone.asString() : std::string();
    // An id we could not store names nobody: no welcome gift, no gifts.
    if (!DoorStore::isValidDevice(device))
        device.clear();

    Content content;
    {
        // Copied out so that the lock is not held during the store call.
        std::lock_guard<std::mutex> lock(m_contentMutex);
        content = m_content;
    }
    // The same content for another address is built again.
    int64_t known = content.pictureBase == pictureBase ? content.version : -1;
    DoorStore::GameInfo info;
    std::string error;
    int64_t now = m_now();
    if (!m_store.gameInfo(device, now, info, error, known)) {
        std::fprintf(stderr, "pocketpool-door: %s\n", error.c_str());
        return styled(reply(door::IFID_GAMEINFO, RESULT_SERVER_ERROR));
    }
    if (!info.contentUnchanged) {
        // Built without the lock, so two launches may build at once and the last to store wins. An
        // outdated copy is caught at the next launch, because its version no longer matches.
        content = build(info, pictureBase);
        std::lock_guard<std::mutex> lock(m_contentMutex);
        m_content = content;
    }

    Json::Value out = reply(door::IFID_GAMEINFO, door::RESULT_OK);
    out["noti_txt"] = content.texts;
    out["noti_url"] = content.pictures;
    out["game_var"] = content.vars;
    out["gift_idx"] = static_cast<Json::Int64>(info.giftIdx);
    out["gift_desc"] = info.giftDescription;
    // The shift comes from content, not info: when the content was not read, info.clockShift holds
    // only its default. With now 1000000 and a shift of 32400, curtime is 1032400.
    out["curtime"] = static_cast<Json::Int64>(now + content.clockShift);
    return styled(out);
}

DoorService::Content DoorService::build(const DoorStore::GameInfo& info, const std::string& pictureBase)
{
    Json::Value texts(Json::objectValue);
    Json::Value pictures(Json::objectValue);
    for (const DoorStore::Notice& notice : info.notices) {
        if (!notice.text.empty())
            texts[notice.language] = notice.text;
        if (!notice.picture.empty())
            pictures[notice.language] = pictureBase + "/pictures/" + notice.picture;
    }
    Json::Value vars(Json::objectValue);
    for (const auto& [market, json] : info.gameVars) {
        Json::Value section;
        if (DoorStore::parseObject(json, section))
            vars[market] = section;
    }
    Content content;
    content.version = info.contentVersion;
    content.pictureBase = pictureBase;
    // Each field is JSON text carried inside a JSON string; without entries it is "" rather than
    // the text of an empty object.
    content.texts = texts.empty() ? "" : styled(texts);
    content.pictures = pictures.empty() ? "" : styled(pictures);
    content.vars = vars.empty() ? "" : styled(vars);
    content.clockShift = info.clockShift;
    return content;
}

std::string DoorService::gift(const Json::Value& request)
{
    const Json::Value& idx = request["gift_idx"];
    if (!idx.isIntegral() || idx.asLargestInt() <= 0)
        return styled(reply(door::IFID_GIFT, RESULT_BAD_REQUEST));
    std::string error;
    // False has two meanings, told apart by error: set for a database failure, empty when no gift
    // qualified.
    if (m_store.takeGift(idx.asLargestInt(), m_now(), error))
        return styled(reply(door::IFID_GIFT, door::RESULT_OK));
    if (!error.empty()) {
        std::fprintf(stderr, "pocketpool-door: %s\n", error.c_str());
        return styled(reply(door::IFID_GIFT, RESULT_SERVER_ERROR));
    }
    // Unknown, never offered, or paid already: paying it again would pay twice.
    return styled(reply(door::IFID_GIFT, RESULT_NO_SUCH_GIFT));
}
