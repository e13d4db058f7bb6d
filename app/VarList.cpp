/*
 * Fills the variable store from defaults, the host's device values and the server's JSON, then
 * derives the popup flags from what is stored. parseGameVar picks its section by the stored
 * country and the notice parsers pick their entry by the stored language, so setInitVar has to run
 * before them. parseGameVar stores versions without touching the flags; checkVarList must follow
 * it to bring m_versionOK and m_optionUpdate up to date. checkNotify and checkGift pass work on
 * through ServiceHooks.
 */
#include "app/VarList.h"

#include "app/BuildConstants.h"
#include "app/GameFiles.h"
#include "app/ServiceHooks.h"
#include "host/Host.h"
#include "app/utils.h"
#include "engine/JsonText.h"

#include <json/json.h>

#include <climits>
#include <cstdio>
#include <memory>

namespace {

VarList* s_instance = nullptr;

constexpr int DEFAULT_HEART_CHARGE_MIN = 15;

std::string indexedName(const char* format, int index)
{
    // Index 2 with the picture format gives "SVR_CRSS_IMG_URL2", so each entry is a variable of
    // its own. snprintf cuts a name at 63 characters.
    char name[64] = {};
    std::snprintf(name, sizeof name, format, index);
    return name;
}

std::string withoutOA(std::string value)
{
    utils::ReplaceString(value, "OA", "00");
    return value;
}

// The JSON object in text, or false when the text is not one.
bool parseObject(const std::string& text, Json::Value& out)
{
    // Parsing into a local leaves out untouched when the text is not an object.
    Json::Value root;
    if (!engine::JsonText::parseObject(text, root))
        return false;
    out = root;
    return true;
}

int readInt(const Json::Value& section, const char* key, int fallback)
{
    const Json::Value& v = section[key];
    // A missing key reads as null, which jsoncpp counts as convertible to int, so the numeric test
    // is needed too. 2.7 gives 2; 3000000000 does not fit and gives the fallback.
    if (v.isNumeric() && v.isConvertibleTo(Json::intValue))
        return v.asInt();
    return fallback;
}

std::string readString(const Json::Value& section, const char* key, const char* fallback)
{
    const Json::Value& v = section[key];
    return v.isString() ? v.asString() : std::string(fallback);
}

// The first two characters, lower-cased.
std::string prefix2(const std::string& s)
{
    // substr accepts text shorter than two characters, so an empty country or language simply
    // gives an empty prefix.
    std::string p = s.substr(0, 2);
    utils::xstrlor(p.data());
    return p;
}

// The notice key every door sends for the device language: "ko", "ja", else "en".
const char* noticeKey(const std::string& language)
{
    std::string p = prefix2(language);
    if (p == "ko")
        return "ko";
    if (p == "ja")
        return "ja";
    return "en";
}

// The key of a door's notice written for the device language itself: the
// first two characters, lower-cased, and "zh_cn" for simplified Chinese (as
// the string tables tell the two Chinese apart).
std::string ownNoticeKey(const std::string& language)
{
    return utils::istartsWith(language, "zh_CN") ? "zh_cn" : prefix2(language);
}

std::string noticeEntry(const std::string& text, const std::string& language)
{
    Json::Value root;
    if (!parseObject(text, root))
        return {};
    // The language's own key is tried before the shared one: "zh_TW" looks for "zh", then "en". An
    // own entry that is an empty string still wins. The cast picks the const operator[], which
    // does not insert a missing key.
    const Json::Value& own = static_cast<const Json::Value&>(root)[ownNoticeKey(language)];
    return own.isString() ? own.asString() : readString(root, noticeKey(language), "");
}

// The file name after the last '/', or "" when it could not name a plain file
// in the writable path.
std::string downloadFileName(const std::string& url)
{
    size_t slash = url.find_last_of('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // "a/b/pic.png" gives "pic.png", and an address ending in '/' gives "". Names that GameFiles
    // knows are refused so that a download cannot land on one of the game's files.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || GameFiles::isGameFile(name))
        return {};
    return name;
}

} // namespace

VarList* VarList::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new VarList();
        s_instance->init();
    }
    return s_instance;
}

void VarList::purgeSharedVarLIst()
{
    // Pointers from getInstance dangle after this. The next getInstance builds a store with the
    // defaults, so the device values must be stored again.
    delete s_instance;
    s_instance = nullptr;
}

void VarList::init()
{
    m_versionCheckDone = false;
    m_versionOK = true;
    m_optionUpdate = false;
    m_textNotice = false;
    m_imageNotice = false;

    setSVR_VAR_DeviceId("");
    setSVR_VAR_PhoneNo("");
    setSVR_VAR_Country("");
    setSVR_VAR_Language("");
    setSVR_VAR_Version(build::APP_VERSION);
    setSVR_VAR_AID(DEFAULT_AID);
    setSVR_VAR_Notify_TxtValue("test notify");
    setSVR_VAR_Notify_ImgValue("");
    setSVR_VAR_Notify_Link("");
    setSVR_VAR_Game_Var("");
    setSVR_Gift_Kind(0);
    setSVR_Gift_Value("");
    setSVR_Quest_Cnt(DEFAULT_QUEST_CNT);
    setCrossOn(false);
    setCross_Svr_OK(0);
    // Only entry 0 is cleared here. After a repeated init later entries may still hold old text,
    // so readers must go by getCross_Cnt.
    setCross_ImgUrl("", 0);
    setCross_Link("", 0);
    setCross_Cnt(0);
    setSVR_VAR_Option_Update_Version(0);
    setSVR_VAR_Option_Update_AID(DEFAULT_AID);
    setSVR_VAR_Option_Update_VALUE("");
    setChargeTime(DEFAULT_CHARGE_TIME_S);
    // Has to come after the versions are stored, since it recomputes two of the flags set above.
    checkVarList();
}

void VarList::setInitVar()
{
    host::Host& device = host::Host::current();
    setSVR_VAR_DeviceId(device.deviceId());
    setSVR_VAR_PhoneNo(device.phoneNumber());
    setSVR_VAR_Country(device.deviceCountry());
    setSVR_VAR_Language(device.deviceLanguage());
}

void VarList::setSVR_VAR_AID(const std::string& v)
{
    SetVarString("SVR_AID", withoutOA(v).c_str());
}

void VarList::setSVR_VAR_Option_Update_AID(const std::string& v)
{
    SetVarString("SVR_OPTN_UPDT_AID", withoutOA(v).c_str());
}

std::string VarList::getCross_ImgUrl(int index) const
{
    return GetVarString(indexedName("SVR_CRSS_IMG_URL%d", index).c_str());
}

void VarList::setCross_ImgUrl(const std::string& v, int index)
{
    SetVarString(indexedName("SVR_CRSS_IMG_URL%d", index).c_str(), v.c_str());
}

std::string VarList::getCross_Kind(int index) const
{
    return GetVarString(indexedName("SVR_CRSS_KIND%d", index).c_str());
}

void VarList::setCross_Kind(const std::string& v, int index)
{
    SetVarString(indexedName("SVR_CRSS_KIND%d", index).c_str(), v.c_str());
}

std::string VarList::getCross_Link(int index) const
{
    return GetVarString(indexedName("SVR_CRSS_LNK%d", index).c_str());
}

void VarList::setCross_Link(const std::string& v, int index)
{
    SetVarString(indexedName("SVR_CRSS_LNK%d", index).c_str(), withoutOA(v).c_str());
}

void VarList::checkVarList()
{
    // For a build numbered 10, a required version of 10 passes and 11 does not; an optional
    // version of 11 is offered, 10 is not.
    m_versionOK = getSVR_VAR_Version() <= build::APP_VERSION;
    int optional = getSVR_VAR_Option_Update_Version();
    m_optionUpdate = optional != 0 && optional >= build::APP_VERSION + 1;
}

void VarList::parseGameVar()
{
    std::string market = prefix2(getSVR_VAR_Country());
    // An empty or other country uses the "kr" section.
    const char* sectionName = market == "jp" ? "jp" : market == "us" ? "us" : "kr";

    Json::Value root;
    // Text that is not an object leaves all earlier values in place.
    if (!parseObject(getSVR_VAR_Game_Var(), root))
        return;
    Json::Value section = root[sectionName];
    // A missing section becomes an empty object, so every field below gets its default instead of
    // keeping its old value.
    if (!section.isObject())
        section = Json::Value(Json::objectValue);

    setSVR_VAR_Version(readInt(section, "version", build::APP_VERSION));
    setSVR_VAR_AID(readString(section, "aid", DEFAULT_AID));
    // The fallback equals this build, which checkVarList does not count as an offer.
    setSVR_VAR_Option_Update_Version(readInt(section, "subversion", build::APP_VERSION));
    setSVR_VAR_Option_Update_AID(readString(section, "subaid", DEFAULT_AID));
    setSVR_VAR_Option_Update_VALUE(readString(section, "subdesc", ""));
    setSVR_VAR_Notify_Link(readString(section, "notilink", ""));
    std::string crossOn = readString(section, "crosson", "N");
    // Only the first letter counts, so "yes" switches it on. A JSON true is not a string and reads
    // as "N".
    setCrossOn(!crossOn.empty() && (crossOn[0] == 'Y' || crossOn[0] == 'y'));
    // Other titles to promote: [{"img": picture address, "aid": store id, "kind": "push" | "noti"}].
    const Json::Value& cross = section["crosslist"];
    // Counts stored entries, not array positions: an object, a number and another object fill
    // slots 0 and 1 and give a count of 2.
    int count = 0;
    if (cross.isArray()) {
        for (const Json::Value& entry : cross) {
            if (count == MAX_CROSS_ENTRIES)
                break;
            if (!entry.isObject())
                continue;
            setCross_ImgUrl(readString(entry, "img", ""), count);
            setCross_Link(readString(entry, "aid", ""), count);
            setCross_Kind(readString(entry, "kind", "noti"), count);
            ++count;
        }
    }
    setCross_Cnt(count);
    // A period of zero or less would stop the heart arithmetic; one too large
    // for seconds would overflow. Both keep the default.
    int minutes = readInt(section, "heartchargemin", DEFAULT_HEART_CHARGE_MIN);
    // INT_MAX / 60 is 35791394, and that many minutes make 2147483640 seconds, which still fits.
    if (minutes <= 0 || minutes > INT_MAX / 60)
        minutes = DEFAULT_HEART_CHARGE_MIN;
    setChargeTime(minutes * 60);
}

void VarList::parseNotifyTxt(const std::string& text)
{
    setSVR_VAR_Notify_TxtValue(noticeEntry(text, getSVR_VAR_Language()));
}

void VarList::parseNotifyUrl(const std::string& text)
{
    setSVR_VAR_Notify_ImgValue(noticeEntry(text, getSVR_VAR_Language()));
}

void VarList::checkNotify()
{
    m_textNotice = !getSVR_VAR_Notify_TxtValue().empty();
    std::string url = getSVR_VAR_Notify_ImgValue();
    std::string fileName = downloadFileName(url);
    // The flag means that a usable address was found and a fetch requested, not that the picture
    // has arrived.
    m_imageNotice = !url.empty() && !fileName.empty();
    if (m_imageNotice)
        ServiceHooks::get().downloadImage(url, fileName);
}

void VarList::checkGift()
{
    int kind = getSVR_Gift_Kind();
    // The stored number is not cleared here, so another call asks for the same gift again.
    if (kind != 0)
        ServiceHooks::get().receiveGift(kind);
}
