// The door server's answers and content, in process: which device gets which
// gift, that a gift is paid once, and that nothing it cannot read changes it.
#include "server/door/DoorService.h"
#include "server/door/DoorStore.h"

#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <functional>

namespace {

// Runs a DoorService on a real DoorStore in a temporary folder, so a test can change the store
// directly and see the effect in the service's next answer. Requests go through ask, which wraps
// and unwraps them with the shared key. The store is opened in SetUp, after the service was built
// on it, so nothing may be asked before then.
class DoorServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = m_folder.path();
        std::string error;
        ASSERT_TRUE(store.open(m_dir, error)) << error;
    }

    // A status other than 200, or a body that does not unwrap, gives a null value. Looking up
    // "result" in it gives null as well, so the caller's comparison fails instead of the test
    // crashing.
    Json::Value ask(const Json::Value& request)
    {
        DoorService::Answer answer =
            service.answer(door::wrap(key, Json::StyledWriter().write(request)), "http://door");
        std::string text;
        Json::Value reply;
        if (answer.status == 200 && door::unwrap(key, answer.body, text))
            Json::Reader().parse(text, reply);
        return reply;
    }

    Json::Value launch(const std::string& device)
    {
        Json::Value request;
        request["ifid"] = "VD_GAMEINFO";
        request["gameid"] = DoorSettings::gameId();
        request["platform"] = 5;
        request["phone"] = device;
        return ask(request);
    }

    // The request names the gift by its number alone, without a device. The number is a
    // Json::Value so that a test can also send text or a negative number.
    Json::Value take(const Json::Value& idx)
    {
        Json::Value request;
        request["ifid"] = "VD_GIFT";
        request["gift_idx"] = idx;
        return ask(request);
    }

    // Puts a device's gifts into one string to compare: gift 1 taken and gift 2 not yet named give
    // "1:taken 2:waiting ", with a space after the last entry too. An empty device name lists the
    // gifts of all devices.
    std::string state(const std::string& device)
    {
        std::string out;
        for (const DoorStore::Gift& gift : store.gifts(device))
            out += std::to_string(gift.idx) + (gift.taken ? ":taken " : gift.offered ? ":offered " : ":waiting ");
        return out;
    }

    // Members are built from top to bottom and destroyed in reverse. The folder therefore outlives
    // the store whose files lie in it, and the store, key and clock exist before the service that
    // takes them.
    TempFolder m_folder{"pocketpool-door"};
    std::string m_dir;
    const std::string key = DoorSettings::key();
    int64_t now = 1700000000;
    DoorStore store;
    DoorService service{store, key, DoorSettings::gameId(), [this] { return now; }};
};

TEST_F(DoorServiceTest, ANewDeviceGetsTheWelcomeGiftOnceAndItIsPaidOnce)
{
    std::string error;
    ASSERT_TRUE(store.setWelcomeGift(R"({"heart":5})", error)) << error;
    Json::Value first = launch("device-a");
    EXPECT_EQ(first["result"], "VD_0000");
    EXPECT_EQ(first["gift_desc"], R"({"heart":5})");
    Json::Value idx = first["gift_idx"];
    // An index of 0 in an answer means that no gift is waiting, so a real gift must lie above it.
    ASSERT_GT(idx.asInt(), 0);
    EXPECT_EQ(state("device-a"), idx.asString() + ":offered ");

    // A crash before the gift request leaves it waiting: the next launch names it again.
    EXPECT_EQ(launch("device-a")["gift_idx"], idx);
    EXPECT_EQ(take(idx)["result"], "VD_0000");
    EXPECT_EQ(state("device-a"), idx.asString() + ":taken ");
    EXPECT_EQ(take(idx)["result"], DoorService::RESULT_NO_SUCH_GIFT) << "a repeated request pays nothing";
    EXPECT_EQ(launch("device-a")["gift_idx"], 0) << "the welcome gift comes once";
}

TEST_F(DoorServiceTest, AGiftReachesOnlyItsDeviceAndOnlyAfterItWasNamed)
{
    int64_t idx = 0;
    std::string error;
    ASSERT_TRUE(store.addGift("device-a", R"({"move":2})", idx, error)) << error;
    // Where int64_t and Json::Int64 are different types, the plain value would fit several
    // constructors of Json::Value; the cast picks one.
    Json::Value number = static_cast<Json::Int64>(idx);
    EXPECT_EQ(take(number)["result"], DoorService::RESULT_NO_SUCH_GIFT) << "never named to its device";
    EXPECT_EQ(launch("device-b")["gift_idx"], 0);
    // A launch without a device name gets no gift, although the store's own list treats the empty
    // name as every device.
    EXPECT_EQ(launch("")["gift_idx"], 0);
    EXPECT_EQ(launch("device-a")["gift_idx"], number);
    EXPECT_EQ(take(number)["result"], "VD_0000");
    // Zero, a negative number and a number sent as text are refused for their form. 999 is well
    // formed but names no gift, so it gets the other code.
    struct Case
    {
        Json::Value idx;
        const char* result;
    } cases[] = {
        {0, DoorService::RESULT_BAD_REQUEST},
        {-3, DoorService::RESULT_BAD_REQUEST},
        {"1", DoorService::RESULT_BAD_REQUEST},
        {999, DoorService::RESULT_NO_SUCH_GIFT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(c.idx)["result"], c.result) << c.idx;
}

TEST_F(DoorServiceTest, GameInformationCarriesNoticesVariablesAndTheShiftedClock)
{
    std::string error;
    // One language has only a text and the other only a picture, so the checks below can tell
    // whether an empty half is left out of the answer.
    ASSERT_TRUE(store.setNotice("en", "Hello|world", "", "", error)) << error;
    ASSERT_TRUE(store.setNotice("ko", "", "notice-ko-1.png", "\x89PNG....", error)) << error;
    ASSERT_TRUE(store.setGameVars("us", R"({"version":36,"heartchargemin":15})", error)) << error;
    ASSERT_TRUE(store.setClockShift(3600, error)) << error;
    Json::Value reply = launch("device-a");
    EXPECT_EQ(reply["ifid"], "VD_GAMEINFO");
    // The shift is added to the service's clock: 1700000000 + 3600 gives 1700003600.
    EXPECT_EQ(reply["curtime"], static_cast<Json::Int64>(now + 3600));
    Json::Value texts, pictures, vars;
    // These three members are strings that hold JSON themselves, so each needs a second parse.
    ASSERT_TRUE(Json::Reader().parse(reply["noti_txt"].asString(), texts));
    ASSERT_TRUE(Json::Reader().parse(reply["noti_url"].asString(), pictures));
    ASSERT_TRUE(Json::Reader().parse(reply["game_var"].asString(), vars));
    EXPECT_EQ(texts["en"], "Hello|world");
    EXPECT_FALSE(texts.isMember("ko"));
    // The address is the base given to answer, then /pictures/ and the stored picture name.
    EXPECT_EQ(pictures["ko"], "http://door/pictures/notice-ko-1.png");
    EXPECT_EQ(vars["us"]["heartchargemin"], 15);
    EXPECT_EQ(store.picture("notice-ko-1.png").value_or(""), "\x89PNG....");
}

// The server keeps its answer's content between requests: a change the
// operator's command makes through its own connection must still show.
TEST_F(DoorServiceTest, AChangeFromTheOperatorsCommandShowsInTheNextAnswer)
{
    // A second store on the same folder stands for the operator's command; the service's own store
    // object is not told of its changes.
    DoorStore operatorStore;
    std::string error;
    ASSERT_TRUE(operatorStore.open(m_dir, error)) << error;
    ASSERT_TRUE(operatorStore.setNotice("en", "First", "", "", error)) << error;
    EXPECT_NE(launch("device-a")["noti_txt"].asString().find("First"), std::string::npos);
    // Asking again without a change lets the service answer from the content it kept, so the next
    // change has something old to replace.
    EXPECT_NE(launch("device-a")["noti_txt"].asString().find("First"), std::string::npos);
    ASSERT_TRUE(operatorStore.setNotice("en", "Second", "", "", error)) << error;
    ASSERT_TRUE(operatorStore.setClockShift(0, error)) << error;
    Json::Value reply = launch("device-a");
    EXPECT_NE(reply["noti_txt"].asString().find("Second"), std::string::npos);
    // With a shift of 0 the answer carries the plain clock, which shows that the shift is read
    // anew as well as the notice.
    EXPECT_EQ(reply["curtime"], static_cast<Json::Int64>(now));
    ASSERT_TRUE(operatorStore.clearNotice("en", error)) << error;
    // Without any notice the member is an empty string, not an empty JSON object.
    EXPECT_EQ(launch("device-a")["noti_txt"], "");
}

TEST_F(DoorServiceTest, RequestsItCannotReadChangeNothing)
{
    std::string error;
    // With a welcome gift set, a device recorded by mistake would be given one, and state("")
    // would no longer be empty.
    ASSERT_TRUE(store.setWelcomeGift(R"({"heart":5})", error)) << error;
    std::string request = "{\"ifid\":\"VD_GAMEINFO\",\"gameid\":\"" + DoorSettings::gameId() + "\",\"phone\":\"dev\"}";
    // Each body fails for one reason. The other key also has 16 characters, so its length is not
    // what fails; the deep nesting is balanced, so only its depth is at fault; and the long body
    // is made of valid Base64 letters.
    struct Case
    {
        const char* what;
        std::string body;
    } cases[] = {
        {"not Base64", "%%% not base64 %%%"},
        {"wrong key", door::wrap("another-16b-key!", request)},
        {"cut short", door::wrap(key, request).substr(0, 40)},
        {"not JSON", door::wrap(key, "{\"ifid\": \"VD_GAMEINFO\",")},
        {"not an object", door::wrap(key, "[1, 2]")},
        {"nested too deep", door::wrap(key, std::string(3000, '[') + std::string(3000, ']'))},
        {"duplicate keys", door::wrap(key, "{\"ifid\":\"VD_GIFT\",\"ifid\":\"VD_GAMEINFO\"}")},
        {"over the cap", std::string(door::MAX_BODY + 8, 'A')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.answer(c.body, "http://door").status, 400) << c.what;
    EXPECT_EQ(state(""), "") << "no device was recorded and no gift given";

    Json::Value wrongGame;
    wrongGame["ifid"] = "VD_GAMEINFO";
    wrongGame["gameid"] = "1";
    wrongGame["phone"] = "dev";
    // These requests can be read, so they come back with status 200 and a result code in the
    // wrapped reply, unlike the 400 of the bodies above.
    EXPECT_EQ(ask(wrongGame)["result"], DoorService::RESULT_WRONG_GAME);
    Json::Value unknown;
    unknown["ifid"] = "VD_OTHER";
    EXPECT_EQ(ask(unknown)["result"], DoorService::RESULT_UNKNOWN_IFID);
    EXPECT_EQ(state(""), "");
}

TEST_F(DoorServiceTest, OperatorInputIsCheckedAndRefusedWhole)
{
    int64_t idx = 0;
    // Each change is a function, so it runs in the loop below and not while the table is built.
    // The first case is accepted, to show that the checks do not simply refuse everything.
    struct Case
    {
        const char* what;
        bool ok;
        std::function<bool(std::string&)> change;
    } cases[] = {
        {"gift", true, [&](std::string& e) { return store.addGift("dev-1", R"({"heart":2,"reset":"Y"})", idx, e); }},
        {"gift not JSON", false, [&](std::string& e) { return store.addGift("dev-1", "{heart:2}", idx, e); }},
        {"gift unknown key", false, [&](std::string& e) { return store.addGift("dev-1", R"({"gold":2})", idx, e); }},
        {"gift fraction", false, [&](std::string& e) { return store.addGift("dev-1", R"({"win":1.5})", idx, e); }},
        {"gift reset word", false,
         [&](std::string& e) { return store.addGift("dev-1", R"({"reset":"yes"})", idx, e); }},
        {"gift bad device", false, [&](std::string& e) { return store.addGift("dev 1;", R"({"win":1})", idx, e); }},
        {"market", false, [&](std::string& e) { return store.setGameVars("eu", "{}", e); }},
        {"vars not object", false, [&](std::string& e) { return store.setGameVars("us", "[1]", e); }},
        {"language", false, [&](std::string& e) { return store.setNotice("e/n", "x", "", "", e); }},
        {"long text", false, [&](std::string& e) { return store.setNotice("en", std::string(601, 'x'), "", "", e); }},
        {"picture name", false, [&](std::string& e) { return store.setNotice("en", "", "../x.png", "\x89PNG", e); }},
        {"clock", false, [&](std::string& e) { return store.setClockShift(100000, e); }},
    };
    for (const Case& c : cases) {
        // A fresh text for each case: it must stay empty on success and be filled on refusal, and
        // one left from an earlier case would hide a missing message.
        std::string error;
        EXPECT_EQ(c.change(error), c.ok) << c.what;
        EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
    }
    // Only the first case left a trace. The refused ones stored no gift, notice or variables, and
    // the clock shift still has its default.
    EXPECT_EQ(store.gifts("").size(), 1u);
    EXPECT_TRUE(store.notices().empty());
    EXPECT_TRUE(store.gameVars().empty());
    EXPECT_EQ(store.clockShift(), DoorStore::DEFAULT_CLOCK_SHIFT_S);
}

} // namespace
