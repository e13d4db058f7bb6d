// AppManager: the door-server exchange of the launch (game information, then
// a gift) over the engine's HTTP client.
#include "app/AppManager.h"

#include "app/CrossPromotion.h"
#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"
#include "app/SaveData.h"
#include "app/ServiceHooks.h"
#include "app/VarList.h"
#include "app/utils.h"

#include "engine/HttpClient.h"
#include "engine/HttpResponse.h"
#include "engine/JsonText.h"

#include "host/HostBridge.h"

#include <json/json.h>

#include <climits>
#include <cstdint>

namespace {

// Seconds to connect and to wait for data when the host is online.
constexpr int DOOR_TIMEOUT_S = 10;

// A key that is missing or holds something other than a string reads as "", and the const lookup
// never adds the key to the reply.
std::string stringField(const Json::Value& reply, const char* key)
{
    const Json::Value& v = reply[key];
    return v.isString() ? v.asString() : std::string();
}

// A missing key, a text such as "5" or a number outside the int range reads as 0.
int intField(const Json::Value& reply, const char* key)
{
    const Json::Value& v = reply[key];
    return v.isInt() ? v.asInt() : 0;
}

bool parseObject(const std::string& text, Json::Value& root)
{
    return engine::JsonText::parseObject(text, root);
}

// count + gift, stopping at 0 and at the largest int.
int addCount(int count, int gift)
{
    // Summed in 64 bits, so nothing overflows before the limits apply: 2147483640 + 100 stops at
    // 2147483647, and 3 + (-5) stops at 0.
    int64_t sum = static_cast<int64_t>(count) + gift;
    if (sum < 0)
        return 0;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

bool isWebAddress(const std::string& url)
{
    return utils::istartsWith(url, "http://") || utils::istartsWith(url, "https://");
}

} // namespace

// The lambda holds a bare this, so this is also passed as the target, which keeps the manager
// retained until the callback has run. When makeJsonData gives "", nothing is sent and no callback
// follows.
void AppManager::connectDoor()
{
    Json::Value request(Json::objectValue);
    request["ifid"] = door::IFID_GAMEINFO;
    request["gameid"] = DoorSettings::gameId();
    request["platform"] = door::PLATFORM;
    request["phone"] = VarList::getInstance()->getSVR_VAR_PhoneNo();
    std::string body = makeJsonData(request);
    if (body.empty())
        return;
    conSvr(DoorSettings::requestUrl(), body.data(), static_cast<int>(body.size()), this,
           [this](engine::HttpClient* client, engine::HttpResponse* response) { connectDoorEnd(client, response); });
}

void AppManager::receiveGift(int giftIdx)
{
    Json::Value request(Json::objectValue);
    request["ifid"] = door::IFID_GIFT;
    request["gift_idx"] = giftIdx;
    std::string body = makeJsonData(request);
    if (body.empty())
        return;
    conSvr(DoorSettings::requestUrl(), body.data(), static_cast<int>(body.size()), this,
           [this](engine::HttpClient* client, engine::HttpResponse* response) { GiftEnd(client, response); });
}

std::string AppManager::makeJsonData(const Json::Value& request)
{
    return door::wrap(DoorSettings::key(), Json::StyledWriter().write(request));
}

std::string AppManager::decriptJsonData(const std::string& body)
{
    std::string text;
    door::unwrap(DoorSettings::key(), body, text);
    return text;
}

void AppManager::conSvr(const std::string& url, const char* body, int length, engine::Ref* target,
                        engine::HttpResponseCallback callback)
{
    conSvrData(url, body, length, target, std::move(callback), nullptr);
}

// A null body or a negative length drops the request without running the callback; a length of 0
// still goes out as an empty POST.
void AppManager::conSvrData(const std::string& url, const char* body, int length, engine::Ref* target,
                            engine::HttpResponseCallback callback, void* userData)
{
    if (!body || length < 0)
        return;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(url);
    request->setRequestData(body, static_cast<std::size_t>(length));
    request->setResponseCallback(target, std::move(callback));
    request->setUserData(userData);
    request->setMaxResponseSize(door::MAX_BODY + 2);
    engine::HttpClient* client = engine::HttpClient::getInstance();
    // The timeouts are set on the shared client, not on the request, so each call sets them again
    // for the present network state: 10 seconds online, 0 offline.
    int timeout = checkNet() ? DOOR_TIMEOUT_S : 0;
    client->setTimeoutForConnect(timeout);
    client->setTimeoutForRead(timeout);
    client->send(request);
    request->release();
}

// The reply may already be filled when this returns false, so callers read it only after true.
// Comparing ifid keeps the answer to one request from being handled as the answer to the other.
bool AppManager::readDoorReply(engine::HttpResponse* response, const char* ifid, Json::Value& reply)
{
    // A reply for a manager that has been purged meanwhile is not this launch's.
    if (this != sharedAppManagerIfExists())
        return false;
    if (!response || !response->isSucceed())
        return false;
    const std::vector<char>& data = response->getResponseData();
    if (!parseObject(decriptJsonData(std::string(data.begin(), data.end())), reply))
        return false;
    // Whole values: an empty or cut-short "result" is not a success.
    return utils::iequals(stringField(reply, "ifid"), ifid) &&
           utils::iequals(stringField(reply, "result"), door::RESULT_OK);
}

// All fields are stored in VarList first, because the parse and check calls after them work on the
// stored values. A missing text field is stored as "" and a missing gift index as 0. The pictures
// come last, as they depend on what VarList holds by then.
void AppManager::connectDoorEnd(engine::HttpClient*, engine::HttpResponse* response)
{
    Json::Value reply;
    if (!readDoorReply(response, door::IFID_GAMEINFO, reply))
        return;
    VarList* vars = VarList::getInstance();
    vars->parseNotifyTxt(stringField(reply, "noti_txt"));
    vars->parseNotifyUrl(stringField(reply, "noti_url"));
    vars->setSVR_VAR_Game_Var(stringField(reply, "game_var"));
    vars->setSVR_Gift_Kind(intField(reply, "gift_idx"));
    vars->setSVR_Gift_Value(stringField(reply, "gift_desc"));
    // Without the server's time the device clock stays: a clock of 1970 would
    // put every heart recharge decades away.
    int curtime = intField(reply, "curtime");
    if (curtime > 0)
        setSvrTimeMs(curtime);
    vars->checkNotify();
    vars->parseGameVar();
    vars->checkVarList();
    vars->checkGift();
    downloadCrossPictures();
}

void AppManager::downloadCrossPictures()
{
    VarList* vars = VarList::getInstance();
    if (!vars->getCrossOn())
        return;
    for (int i = 0; i < vars->getCross_Cnt(); ++i) {
        std::string url = vars->getCross_ImgUrl(i);
        if (!isWebAddress(url))
            continue;
        // The name is what follows the last slash, so a path ending in "/img/pic.png" gives
        // "pic.png". An address ending in a slash gives "", which isDownloadFileName refuses.
        std::string name = url.substr(url.find_last_of('/') + 1);
        if (!isDownloadFileName(name))
            continue;
        ServiceHooks::get().downloadImage(url, name);
        CrossPromotion::getInstance().add(
            {url, name, vars->getCross_Link(i), utils::iequals(vars->getCross_Kind(i), "push")});
    }
}

// The reply only confirms the gift; its contents are the gift_desc text that connectDoorEnd stored
// in VarList. That text is parsed before it is cleared, so a text that does not parse stays where
// it is and pays nothing.
void AppManager::GiftEnd(engine::HttpClient*, engine::HttpResponse* response)
{
    Json::Value reply;
    if (!readDoorReply(response, door::IFID_GIFT, reply))
        return;
    VarList* vars = VarList::getInstance();
    Json::Value gift;
    if (!parseObject(vars->getSVR_Gift_Value(), gift))
        return;
    // Paid once: a second answer for the same gift finds nothing to pay.
    vars->setSVR_Gift_Value("");
    vars->setSVR_Gift_Kind(0);
    applyGift(gift);
}

// Needs m_saveData to exist. Amounts may be negative and then take away, down to 0. A "reset"
// starting with Y turns the cloud-reset setting on, after which mergeSavedRecord no longer raises
// the counters.
void AppManager::applyGift(const Json::Value& gift)
{
    std::string reset = stringField(gift, "reset");
    if (!reset.empty() && (reset[0] == 'Y' || reset[0] == 'y'))
        setCloudRest(true);

    SaveData* save = m_saveData;
    save->setWin(addCount(save->getWin(), intField(gift, "win")));
    save->setLose(addCount(save->getLose(), intField(gift, "lose")));
    save->setHeartCnt(addCount(save->getHeartCnt(), intField(gift, "heart")));
    save->setMoveItemCnt(addCount(save->getMoveItemCnt(), intField(gift, "move")));
    save->checkHeartCharge();

    // The quest index stays within the stages, 0 to N - 1.
    int64_t stages = VarList::getInstance()->getSVR_Quest_Cnt();
    // With 50 stages, index 48 and a gift of 5, 53 passes the last index 49, so step becomes 1.
    // The lower bound is checked second and therefore wins: with 0 stages the index ends at 0.
    // Even without a "quest" field, an index past the last stage is pulled back to it.
    int64_t index = save->getQuestIndex();
    int64_t step = intField(gift, "quest");
    if (index + step >= stages - 1)
        step = stages - 1 - index;
    if (index + step < 0)
        step = -index;
    save->setQuestIndex(static_cast<int>(index + step));
    // The clear index never drops below "none cleared" (-1).
    int64_t cleared = save->getClearQuestIndex() + step;
    // The clear index moves by the limited step, not by the gift's raw number, so both indexes
    // shift together: in the example above, 47 becomes 48 and not 52.
    save->setClearQuestIndex(static_cast<int>(cleared < -1 ? -1 : cleared > INT_MAX ? INT_MAX : cleared));

    saveSaveData();
    setMyWinLose();
    toastLong(getstringData("giftreceived"));
}
