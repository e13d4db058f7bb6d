/*
 * Tests the variable store behind VarList: what it holds at creation, what game variables and
 * notices change, and which follow-up actions the checks start. A game-variable text takes one
 * path: country and text are stored, parseGameVar picks a section by country and stores its values
 * or defaults, and checkVarList turns them into flags. VarList is one shared instance, so values
 * stay between cases until purgeSharedVarLIst is called, after which the instance has to be
 * fetched anew. Device values and outgoing requests go through m_host and ServiceHooks, which the
 * tests fill in.
 */
#include "TempWritablePath.h"

#include "app/VarList.h"

#include <climits>
#include <vector>

using VarListTest = TempWritablePath;

namespace {

// A game-variable text whose "kr", "jp" and "us" sections differ by version.
const char* THREE_MARKETS = R"({
    // comments are allowed
    "kr": {"version": 30, "aid": "kr.app"},
    "jp": {"version": 31, "aid": "jp.app"},
    "us": {"version": 32, "aid": "us.app"}
})";

// Country and text must be stored before parseGameVar, which works from both, and checkVarList
// must come last because it judges the parsed values. Nothing is purged here, so earlier values
// stay unless the text replaces them.
VarList* withGameVar(const std::string& country, const std::string& gameVar)
{
    VarList* vars = VarList::getInstance();
    vars->setSVR_VAR_Country(country);
    vars->setSVR_VAR_Game_Var(gameVar);
    vars->parseGameVar();
    vars->checkVarList();
    return vars;
}

// The option update version tells an untouched store from a parsed one: it is 0 at creation, but a
// parsed text without the key stores 36.
void expectCreationValues(VarList* v)
{
    EXPECT_EQ(v->getSVR_VAR_Version(), 36);
    EXPECT_EQ(v->getSVR_VAR_AID(), "com.velkora.baizeline");
    EXPECT_EQ(v->getSVR_VAR_Option_Update_Version(), 0);
    EXPECT_EQ(v->getSVR_VAR_Option_Update_AID(), "com.velkora.baizeline");
    EXPECT_EQ(v->getSVR_VAR_Option_Update_VALUE(), "");
    EXPECT_EQ(v->getSVR_VAR_Notify_Link(), "");
    EXPECT_FALSE(v->getCrossOn());
    EXPECT_EQ(v->getChargeTime(), 900);
    EXPECT_TRUE(v->m_versionOK);
    EXPECT_FALSE(v->m_optionUpdate);
}

} // namespace

TEST_F(VarListTest, CreationValues)
{
    VarList* v = VarList::getInstance();
    EXPECT_EQ(VarList::getInstance(), v);
    expectCreationValues(v);
    EXPECT_EQ(v->getSVR_VAR_Notify_TxtValue(), "test notify");
    EXPECT_EQ(v->getSVR_Quest_Cnt(), 700);
    EXPECT_EQ(v->getSVR_Gift_Kind(), 0);
    EXPECT_EQ(v->getCross_Cnt(), 0);
    EXPECT_EQ(v->getCross_Svr_OK(), 0);
    EXPECT_EQ(v->getCross_ImgUrl(0), "");
    EXPECT_FALSE(v->m_versionCheckDone);
    EXPECT_FALSE(v->m_textNotice);
    EXPECT_FALSE(v->m_imageNotice);
    EXPECT_EQ(v->GetVarInt32("NEVER_SET"), 0);
    EXPECT_EQ(v->GetVarInt64("NEVER_SET"), 0);
    EXPECT_EQ(v->GetVarString("NEVER_SET"), "");

    // Purging starts over with a fresh store.
    v->setSVR_VAR_Version(99);
    // The 99 must be gone afterwards. v is not used again, since the store it pointed to has been
    // replaced.
    VarList::purgeSharedVarLIst();
    EXPECT_EQ(VarList::getInstance()->getSVR_VAR_Version(), 36);
}

TEST_F(VarListTest, StoreKeepsBytesAndNumbers)
{
    UVarEncrypt store;
    // The length is passed explicitly, so a zero byte inside the value does not end it.
    store.SetVar("bytes", "a\0b", 3);
    EXPECT_EQ(store.GetVar("bytes"), std::string("a\0b", 3));
    store.SetVarInt64("big", INT64_MIN);
    EXPECT_EQ(store.GetVarInt64("big"), INT64_MIN);
    store.SetVarInt32("int", INT_MIN);
    EXPECT_EQ(store.GetVarInt32("int"), INT_MIN);
    store.SetVarString("text", "12abc");
    // Reading a number from text takes the leading digits, and gives 0 if there are none.
    EXPECT_EQ(store.GetVarInt32("text"), 12);
    store.SetVarString("text", "abc");
    EXPECT_EQ(store.GetVarInt32("text"), 0);
    store.SetVarInt64("big", int64_t(INT_MAX) + 5);
    // INT_MAX + 5 is held at INT_MAX; cutting it down to 32 bits would give a negative number.
    EXPECT_EQ(store.GetVarInt32("big"), INT_MAX);
    store.SetVarString("text", "replaced");
    EXPECT_EQ(store.GetVarString("text"), "replaced");
}

TEST_F(VarListTest, SetInitVarTakesTheDeviceValues)
{
    m_host->id = "device-1";
    m_host->phone = "010";
    m_host->country = "KR";
    m_host->language = "ko";
    VarList* v = VarList::getInstance();
    // setInitVar copies what the host reports at this moment, so the host values have to be set
    // first.
    v->setInitVar();
    EXPECT_EQ(v->getSVR_VAR_DeviceId(), "device-1");
    EXPECT_EQ(v->getSVR_VAR_PhoneNo(), "010");
    EXPECT_EQ(v->getSVR_VAR_Country(), "KR");
    EXPECT_EQ(v->getSVR_VAR_Language(), "ko");
}

TEST_F(VarListTest, SectionChosenByCountry)
{
    struct Case
    {
        const char* country;
        int version;
    };
    // "jp" matches as a prefix without regard to case, so "jpn" selects the jp section while "j"
    // does not. Countries with no match, such as "de" and the empty one, get the kr section.
    const Case cases[] = {
        {"kr", 30}, {"KR", 30}, {"de", 30},  {"", 30},   {"j", 30},
        {"jp", 31}, {"JP", 31}, {"jpn", 31}, {"us", 32}, {"Us", 32},
    };
    for (const Case& c : cases) {
        VarList::purgeSharedVarLIst();
        EXPECT_EQ(withGameVar(c.country, THREE_MARKETS)->getSVR_VAR_Version(), c.version) << c.country;
    }
}

TEST_F(VarListTest, GameVariables)
{
    struct Case
    {
        const char* section;
        int version;
        bool versionOK;
        bool optionUpdate;
        int chargeSeconds;
        bool crossOn;
    };
    // The running version is 36. A version above it clears versionOK and a subversion above it
    // sets optionUpdate; equal or lower values do neither. heartchargemin is in minutes: 10
    // becomes 600 seconds, while 99999999 would be 5999999940, beyond INT_MAX. A value of the
    // wrong type is treated like a missing key.
    const Case cases[] = {
        {R"({})", 36, true, false, 900, false}, // every key missing: the defaults
        {R"({"version": 37})", 37, false, false, 900, false},
        {R"({"version": -1})", -1, true, false, 900, false},
        {R"({"subversion": 0})", 36, true, false, 900, false},
        {R"({"subversion": 36})", 36, true, false, 900, false},
        {R"({"subversion": 37})", 36, true, true, 900, false},
        {R"({"heartchargemin": 10})", 36, true, false, 600, false},
        {R"({"heartchargemin": 0})", 36, true, false, 900, false}, // would stop the recharge arithmetic
        {R"({"heartchargemin": -5})", 36, true, false, 900, false},
        {R"({"heartchargemin": 99999999})", 36, true, false, 900, false}, // seconds would overflow
        {R"({"crosson": "Y"})", 36, true, false, 900, true},
        {R"({"crosson": "yes"})", 36, true, false, 900, true},
        {R"({"crosson": "N"})", 36, true, false, 900, false},
        {R"({"crosson": ""})", 36, true, false, 900, false},
        {R"({"version": "37", "heartchargemin": "10", "crosson": 1})", 36, true, false, 900, false}, // wrong types
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // A fresh store per row keeps a flag or value of the row before from passing as this row's
        // result.
        VarList::purgeSharedVarLIst();
        VarList* v = withGameVar("kr", std::string(R"({"kr": )") + c.section + "}");
        EXPECT_EQ(v->getSVR_VAR_Version(), c.version);
        EXPECT_EQ(v->m_versionOK, c.versionOK);
        EXPECT_EQ(v->m_optionUpdate, c.optionUpdate);
        EXPECT_EQ(v->getChargeTime(), c.chargeSeconds);
        EXPECT_EQ(v->getCrossOn(), c.crossOn);
    }
}

TEST_F(VarListTest, StringGameVariablesAndTheirDefaults)
{
    VarList* v = withGameVar("us", R"({"us": {"subdesc": "new|version", "notilink": "http://x/n"}})");
    EXPECT_EQ(v->getSVR_VAR_AID(), "com.velkora.baizeline");
    EXPECT_EQ(v->getSVR_VAR_Option_Update_Version(), 36);
    EXPECT_EQ(v->getSVR_VAR_Option_Update_AID(), "com.velkora.baizeline");
    EXPECT_EQ(v->getSVR_VAR_Option_Update_VALUE(), "new|version");
    EXPECT_EQ(v->getSVR_VAR_Notify_Link(), "http://x/n");

    // A missing section stores the defaults over earlier values.
    v->setSVR_VAR_Notify_Link("earlier");
    // Country jp finds no "jp" key in this text. v can still be used afterwards because
    // withGameVar does not purge.
    withGameVar("jp", R"({"us": {}})");
    EXPECT_EQ(v->getSVR_VAR_Notify_Link(), "");
}

TEST_F(VarListTest, TextsThatAreNotGameVariablesChangeNothing)
{
    // 100000 open brackets could exhaust the stack of a recursive parser; they have to be turned
    // down like other bad text.
    const std::string deep = "{\"kr\": " + std::string(100000, '[');
    // The array, the number and the bare string are valid JSON but not objects, so they have no
    // section to look up.
    const std::string texts[] = {"", "not json", "{\"kr\": {\"version\": 40", "[1, 2]", "5", "\"kr\"", deep};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        VarList::purgeSharedVarLIst();
        VarList* v = withGameVar("kr", text);
        expectCreationValues(v);
    }
}

TEST_F(VarListTest, StoreIdsHaveOAReplaced)
{
    struct Case
    {
        const char* value;
        const char* stored;
    };
    // The match is case-sensitive and may start anywhere: in "OOAA" the middle "OA" is replaced,
    // which gives "O00A".
    const Case cases[] = {
        {"com.OAgame.OA", "com.00game.00"},
        {"OAOA", "0000"},
        {"OOAA", "O00A"},
        {"oa.Oa", "oa.Oa"},
    };
    for (const Case& c : cases) {
        VarList* v = VarList::getInstance();
        v->setSVR_VAR_AID(c.value);
        v->setSVR_VAR_Option_Update_AID(c.value);
        v->setCross_Link(c.value, 3);
        v->setCross_ImgUrl(c.value, 3);
        EXPECT_EQ(v->getSVR_VAR_AID(), c.stored);
        EXPECT_EQ(v->getSVR_VAR_Option_Update_AID(), c.stored);
        EXPECT_EQ(v->getCross_Link(3), c.stored);
        EXPECT_EQ(v->getCross_ImgUrl(3), c.value) << "picture addresses are kept as they are";
    }
    // Through the game variables too.
    EXPECT_EQ(withGameVar("kr", R"({"kr": {"aid": "a.OA.b", "subaid": "OA"}})")->getSVR_VAR_AID(), "a.00.b");
    EXPECT_EQ(VarList::getInstance()->getSVR_VAR_Option_Update_AID(), "00");
}

TEST_F(VarListTest, NoticeForTheDeviceLanguage)
{
    const std::string notice = R"({"ko": "안녕", "ja": "こんにちは", "en": "hello"})";
    // A door may also write a notice in the device's own language.
    const std::string more = R"({"ko": "안녕", "en": "hello", "ru": "привет", "zh_cn": "你好", "zh": "妳好", "fr": 5})";
    struct Case
    {
        const char* language;
        std::string text;
        const char* stored;
    };
    // The full language code goes before its first two letters: zh_CN takes "zh_cn", while zh_TW
    // takes "zh". A language without a usable string, such as fr with the number 5, falls back to
    // "en". ja does not: without its own entry the stored notice becomes empty, even right after a
    // row that stored one.
    const Case cases[] = {
        {"ko", notice, "안녕"},  {"KO_kr", notice, "안녕"},  {"ja", notice, "こんにちは"},
        {"fr", notice, "hello"}, {"", notice, "hello"},      {"ja", R"({"en": "hello"})", ""},
        {"en", "not json", ""},  {"en", R"(["hello"])", ""}, {"en", R"({"en": 5})", ""},
        {"ru", more, "привет"},  {"RU_ru", more, "привет"},  {"zh_CN", more, "你好"},
        {"zh_TW", more, "妳好"}, {"fr", more, "hello"},      {"de", more, "hello"},
        {"ko", more, "안녕"},    {"ja", more, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        VarList* v = VarList::getInstance();
        v->setSVR_VAR_Language(c.language);
        v->parseNotifyTxt(c.text);
        v->parseNotifyUrl(c.text);
        EXPECT_EQ(v->getSVR_VAR_Notify_TxtValue(), c.stored);
        EXPECT_EQ(v->getSVR_VAR_Notify_ImgValue(), c.stored);
    }
}

TEST_F(VarListTest, CheckNotifyFetchesThePictureNotice)
{
    std::vector<std::pair<std::string, std::string>> downloads;
    ServiceHooks::get().downloadImage = [&](const std::string& url, const std::string& name) {
        downloads.emplace_back(url, name);
    };
    struct Case
    {
        const char* text;
        const char* url;
        bool textNotice;
        bool imageNotice;
        const char* fileName; // nullptr: nothing fetched
    };
    // The file name is what follows the last '/', or the whole address if there is none. Both
    // flags are worked out anew on each call: the text notice set by the first row has to be off
    // again in the second.
    const Case cases[] = {
        {"a notice", "", true, false, nullptr},
        {"", "http://cdn.example/notice/banner_01.png", false, true, "banner_01.png"},
        {"", "banner.png", false, true, "banner.png"},
        // Addresses that name no plain file are not fetched.
        {"", "http://cdn.example/notice/", false, false, nullptr},
        {"", "http://cdn.example/..", false, false, nullptr},
        {"", "http://cdn.example/a\\..\\b", false, false, nullptr},
        // A server name equal to one of the game's own files would overwrite it.
        {"", "http://cdn.example/rerozor.ura", false, false, nullptr},
        {"", "http://cdn.example/UserDefault.xml", false, false, nullptr},
        {"", "device_id", false, false, nullptr},
        {"", "http://cdn.example/kdownlist.lst", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        downloads.clear();
        VarList* v = VarList::getInstance();
        v->setSVR_VAR_Notify_TxtValue(c.text);
        v->setSVR_VAR_Notify_ImgValue(c.url);
        v->checkNotify();
        EXPECT_EQ(v->m_textNotice, c.textNotice);
        EXPECT_EQ(v->m_imageNotice, c.imageNotice);
        if (c.fileName == nullptr) {
            EXPECT_TRUE(downloads.empty());
        } else {
            ASSERT_EQ(downloads.size(), 1u);
            EXPECT_EQ(downloads[0].first, c.url);
            EXPECT_EQ(downloads[0].second, c.fileName);
        }
    }
}

TEST_F(VarListTest, CheckGiftAsksForAWaitingGift)
{
    std::vector<int> asked;
    ServiceHooks::get().receiveGift = [&](int kind) { asked.push_back(kind); };
    VarList* v = VarList::getInstance();
    // The kind is still 0 here, which means no gift, so this call must ask for nothing. Negative
    // kinds are passed on like positive ones.
    v->checkGift();
    v->setSVR_Gift_Kind(7);
    v->checkGift();
    v->setSVR_Gift_Kind(-2);
    v->checkGift();
    EXPECT_EQ(asked, (std::vector<int>{7, -2}));
}
