// The launch exchange with the door server: the envelope, which replies are
// accepted, what a game-information reply sets, and the gift arithmetic.
#include "app/tests/LoopbackHttp.h"
#include "app/tests/ShellFixture.h"

#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"
#include "app/SaveData.h"

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

#include <json/json.h>

#include <climits>
#include <vector>

namespace {

// Exercises what AppManager does with door replies, mostly by handing hand-built responses
// straight to connectDoorEnd and GiftEnd, so no network is involved until the last test. A
// game-information reply fills VarList and sets the clock; the gift description it leaves there is
// what a later accepted gift reply pays into SaveData. The two steps therefore depend on order and
// on shared singletons, which is why the tables put clocks, counters and flags back to known
// values. The service hooks are replaced by recorders, so a requested gift or picture is only
// noted. The last test runs the same path over a loopback server.
class DoorExchangeTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        DoorSettings::reset();
        // The toast test expects this text, so the entry has to be in place before a gift is paid.
        writeStringPlist("raw/string_e.xml", {{"giftreceived", "A gift has arrived"}});
        manager = AppManager::sharedAppManager();
        vars = VarList::getInstance();
        // Only the index is recorded, so a game-information reply does not send a gift request of
        // its own. The loopback test puts the real call back.
        ServiceHooks::get().receiveGift = [this](int idx) { giftsAsked.push_back(idx); };
        // The address is ignored and only the file name kept, in order of request; nothing is
        // fetched.
        ServiceHooks::get().downloadImage = [this](const std::string&, const std::string& name) {
            downloads.push_back(name);
        };
    }

    // The settings are reset here as well as in SetUp, so an address set by the loopback test does
    // not outlive it.
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        DoorSettings::reset();
        ShellFixture::TearDown();
    }

    // The key is read at each call, so the reply is sealed with the same settings the manager
    // opens it with.
    static std::string wrapped(const Json::Value& reply)
    {
        return door::wrap(DoorSettings::key(), Json::StyledWriter().write(reply));
    }

    // A finished response carrying body, as the HTTP client hands it over.
    static engine::HttpResponse* response(const std::string& body, bool succeed = true)
    {
        auto* request = engine::HttpRequest::create();
        auto* answer = new engine::HttpResponse(request);
        answer->setSucceed(succeed);
        answer->setResponseData(std::vector<char>(body.begin(), body.end()));
        // The autorelease pool holds the response, so a test can build one inline or in a table
        // and pass the plain pointer on without releasing it.
        answer->autorelease();
        return answer;
    }

    // A complete reply that is accepted as it stands. Tests change one field at a time, so a
    // different outcome can be traced to that field.
    static Json::Value gameInfo()
    {
        Json::Value reply;
        reply["ifid"] = "VD_GAMEINFO";
        reply["result"] = "VD_0000";
        // This and game_var are JSON text inside a JSON string, so they have to be parsed a second
        // time after the reply itself. The non-empty notice also makes m_textNotice a sign that
        // the reply was taken in.
        reply["noti_txt"] = R"({"ko":"ko text","ja":"ja text","en":"Hello|there"})";
        reply["game_var"] = R"({"us":{"version":1,"heartchargemin":7}})";
        reply["gift_idx"] = 0;
        reply["curtime"] = 1700000000;
        return reply;
    }

    // The reply carries no amounts: it only confirms the gift, and what is paid comes from the
    // description already stored in VarList.
    static Json::Value giftReply(const std::string& result = "VD_0000")
    {
        Json::Value reply;
        reply["ifid"] = "VD_GIFT";
        reply["result"] = result;
        return reply;
    }

    // Stores the gift description as a game-information reply would, then answers the gift request.
    void payGift(const std::string& description, const Json::Value& reply = giftReply())
    {
        vars->setSVR_Gift_Kind(7);
        vars->setSVR_Gift_Value(description);
        // The description must be stored before this call, because GiftEnd reads it from VarList
        // and not from the response.
        manager->GiftEnd(nullptr, response(wrapped(reply)));
    }

    AppManager* manager = nullptr;
    VarList* vars = nullptr;
    std::vector<int> giftsAsked;
    std::vector<std::string> downloads;
};

TEST_F(DoorExchangeTest, EnvelopeIsBase64OfWholeBlocksAndComesBackUnchanged)
{
    // The lengths cover no text, less than a block, exactly one block and many blocks.
    for (const std::string& text : {std::string(), std::string("{}"), std::string(16, 'a'), std::string(5000, 'x')}) {
        std::string body = door::wrap(DoorSettings::key(), text);
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(base64_decode(body).size() % 16, 0u);
        // Padding is added even when the text already fills its blocks: 16 bytes become (16 / 16 +
        // 1) * 16 = 32, and 5000 become 313 * 16 = 5008. An empty text still gives one block of
        // 16.
        EXPECT_EQ(base64_decode(body).size(), (text.size() / 16 + 1) * 16);
        std::string back;
        ASSERT_TRUE(door::unwrap(DoorSettings::key(), body, back));
        EXPECT_EQ(back, text);
    }
    // An empty string is how wrap reports failure. It cannot be mistaken for a result, since even
    // an empty text gives a non-empty envelope.
    EXPECT_EQ(door::wrap(DoorSettings::key(), std::string(door::MAX_TEXT + 1, 'x')), "");
    EXPECT_EQ(door::wrap("short key", "{}"), "");
}

TEST_F(DoorExchangeTest, EnvelopesThatAreNotOursAreRefused)
{
    const std::string key = DoorSettings::key();
    std::string good = door::wrap(key, "{\"ifid\":\"VD_GIFT\"}");
    // One block whose deciphered padding byte is 0 under our key.
    unsigned char zeros[16] = {};
    // Padding adds a whole block to 16 bytes of input, so the cipher writes 32. Only the first 16
    // are kept below, which drops the block with the valid padding; PKCS5 allows a last byte from
    // 1 to 16, never 0.
    char block[32] = {};
    utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), reinterpret_cast<const char*>(zeros), reinterpret_cast<char*>(zeros), 16,
                                  block);
    std::string badPadding = base64_encode(reinterpret_cast<unsigned char*>(block), 16);
    // Each row breaks one property of an envelope. In the shortened one, 18 bytes of text make 32
    // enciphered bytes and 44 Base64 characters; without the last 4 it decodes to 30 bytes, which
    // is no multiple of 16. The wrong-key row is well formed and uses a key of valid length, so
    // only deciphering can tell it apart.
    struct Case
    {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"not Base64", "this is not base64!"},
        {"Base64 with a stray character", good.substr(0, 8) + "*" + good.substr(8)},
        {"cut short", good.substr(0, good.size() - 4)},
        {"not whole blocks", base64_encode(reinterpret_cast<const unsigned char*>("abcdefghij"), 10)},
        {"wrong key", door::wrap("another-16b-key!", "{\"ifid\":\"VD_GIFT\"}")},
        {"bad padding", badPadding},
        {"over the cap", std::string(door::MAX_BODY + 4, 'A')},
    };
    for (const Case& c : cases) {
        // The output starts non-empty to show that a refusal clears it, so a caller cannot go on
        // with text from an earlier reply.
        std::string text = "left over";
        EXPECT_FALSE(door::unwrap(key, c.body, text)) << c.what;
        EXPECT_EQ(text, "") << c.what;
    }
    std::string text;
    EXPECT_TRUE(door::unwrap(key, good + "\n", text)) << "one trailing line break is allowed";
}

TEST_F(DoorExchangeTest, OnlyAWholeMatchingIfidAndResultIsAccepted)
{
    // Case is ignored but length is not: vd_gameinfo passes, while the prefixes VD_GAME and VD_000
    // fail. A numeric 0 is no substitute for the string code, and a gift reply is refused by this
    // handler even though its result is good.
    struct Case
    {
        const char* ifid;
        Json::Value result;
        bool accepted;
    } cases[] = {
        {"VD_GAMEINFO", "VD_0000", true}, {"vd_gameinfo", "vd_0000", true}, {"VD_GAMEINFO", "VD_0001", false},
        {"VD_GAMEINFO", "VD_000", false}, {"VD_GAMEINFO", "", false},       {"VD_GAMEINFO", Json::Value(), false},
        {"VD_GAMEINFO", 0, false},        {"VD_GAME", "VD_0000", false},    {"", "VD_0000", false},
        {"VD_GIFT", "VD_0000", false},
    };
    for (const Case& c : cases) {
        // Accepted rows come first and leave m_textNotice set, so the variables have to be cleared
        // before each case.
        vars->init();
        // The setter takes seconds and the getter returns milliseconds: 1600000000 reads back as
        // 1600000000000. Starting from a time other than the one in the reply makes an accepted
        // clock visible.
        manager->setSvrTimeMs(1600000000);
        int64_t clockBefore = manager->getSvrTimeMs();
        Json::Value reply = gameInfo();
        reply["ifid"] = c.ifid;
        // A null in the table stands for a field that is absent from the reply, not for one sent
        // as JSON null.
        if (c.result.isNull())
            reply.removeMember("result");
        else
            reply["result"] = c.result;
        manager->connectDoorEnd(nullptr, response(wrapped(reply)));
        EXPECT_EQ(manager->getSvrTimeMs() == 1700000000000LL, c.accepted) << c.ifid << " " << c.result;
        EXPECT_EQ(vars->m_textNotice, c.accepted) << c.ifid << " " << c.result;
        if (!c.accepted) {
            EXPECT_EQ(manager->getSvrTimeMs(), clockBefore);
        }
    }
}

TEST_F(DoorExchangeTest, RepliesWithoutGameInformationChangeNothing)
{
    // The failed request carries a body that would otherwise be accepted, so only its success flag
    // can cause the refusal. The wrong-key row likewise holds a valid reply inside.
    struct Case
    {
        const char* what;
        engine::HttpResponse* reply;
    } cases[] = {
        {"no response", nullptr},
        {"HTTP failure", response(wrapped(gameInfo()), false)},
        {"not an envelope", response("<html>oops</html>")},
        {"wrong key", response(door::wrap("another-16b-key!", Json::StyledWriter().write(gameInfo())))},
        {"not JSON", response(door::wrap(DoorSettings::key(), "VD_0000 {"))},
        {"JSON but not an object", response(door::wrap(DoorSettings::key(), "[\"VD_GAMEINFO\",\"VD_0000\"]"))},
        // jsoncpp throws past its own nesting limit; the reply must only be dropped.
        {"nested too deep",
         response(door::wrap(DoorSettings::key(), "{\"ifid\": \"VD_GAMEINFO\", \"x\": " + std::string(5000, '[')))},
    };
    // Nothing is reset between rows, so a value let through by one case would also fail the ones
    // after it.
    for (const Case& c : cases) {
        int64_t clockBefore = manager->getSvrTimeMs();
        manager->connectDoorEnd(nullptr, c.reply);
        EXPECT_EQ(manager->getSvrTimeMs(), clockBefore) << c.what;
        EXPECT_FALSE(vars->m_textNotice) << c.what;
        EXPECT_EQ(vars->getSVR_VAR_Game_Var(), "") << c.what;
    }
}

TEST_F(DoorExchangeTest, CurtimeSetsTheClockOnlyWhenItIsATime)
{
    // Only a positive number counts as a time. The string of digits is refused although it spells
    // the same value as the accepted row.
    struct Case
    {
        Json::Value curtime;
        bool set;
    } cases[] = {
        {1700000000, true}, {Json::Value(), false}, {0, false}, {-5, false}, {"1700000000", false},
    };
    for (const Case& c : cases) {
        // The clock goes back to a known time for each case, since the first row moves it.
        manager->setSvrTimeMs(1600000000);
        Json::Value reply = gameInfo();
        if (c.curtime.isNull())
            reply.removeMember("curtime");
        else
            reply["curtime"] = c.curtime;
        manager->connectDoorEnd(nullptr, response(wrapped(reply)));
        EXPECT_EQ(manager->getSvrTimeMs(), c.set ? 1700000000000LL : 1600000000000LL) << c.curtime;
    }
}

TEST_F(DoorExchangeTest, GameInformationFillsTheServerVariablesAndAsksForTheGift)
{
    m_host->language = "en";
    // Language and country are set before setInitVar, and they decide what is expected below: the
    // en picture of the notice and the us block of game_var.
    m_host->country = "US";
    vars->setInitVar();
    Json::Value reply = gameInfo();
    reply["noti_txt"] = "";
    reply["noti_url"] = R"({"en":"http://127.0.0.1:1/pictures/welcome-en.png","ko":"http://x/ko.png"})";
    // The middle entry has a file address and is dropped altogether: it is neither downloaded nor
    // offered as a promotion, and its neighbours keep their order.
    reply["game_var"] = R"({"us":{"version":1,"heartchargemin":7,"crosson":"Y","crosslist":[
        {"img":"http://127.0.0.1:1/cross/alpha.png","aid":"com.example.alpha","kind":"push"},
        {"img":"file:///etc/passwd","aid":"com.example.beta"},
        {"img":"http://127.0.0.1:1/cross/gamma.png","aid":"com.example.gamma"}]}})";
    reply["gift_idx"] = 42;
    reply["gift_desc"] = R"({"heart":3})";
    manager->connectDoorEnd(nullptr, response(wrapped(reply)));
    EXPECT_FALSE(vars->m_textNotice);
    EXPECT_TRUE(vars->m_imageNotice);
    // The notice picture is asked for first, then the promotions. Each is named by the last part
    // of its address.
    EXPECT_EQ(downloads, (std::vector<std::string>{"welcome-en.png", "alpha.png", "gamma.png"}));
    // The title's cross-promotion popups take these, in order.
    CrossPromotion& cross = CrossPromotion::getInstance();
    // Each next() uses up an entry, so two calls empty the list. The second entry has no kind and
    // so is not a push.
    ASSERT_TRUE(cross.hasNext());
    CrossPromotion::Entry first = cross.next();
    EXPECT_EQ(first.fileName, "alpha.png");
    EXPECT_EQ(first.storeId, "com.example.alpha");
    EXPECT_TRUE(first.push);
    ASSERT_TRUE(cross.hasNext());
    EXPECT_FALSE(cross.next().push);
    EXPECT_FALSE(cross.hasNext());
    // heartchargemin is in minutes and the charge time in seconds, so 7 gives 420.
    EXPECT_EQ(vars->getChargeTime(), 7 * 60);
    EXPECT_EQ(vars->getSVR_Gift_Value(), R"({"heart":3})");
    EXPECT_EQ(giftsAsked, std::vector<int>{42});
}

TEST_F(DoorExchangeTest, GiftArithmetic)
{
    // Sums stay within 0 and INT_MAX: 8 - 20 hearts gives 0, and 10 wins plus INT_MAX stays at
    // INT_MAX. A quest gift stops at the last index and sets the cleared index one below: 695 + 10
    // becomes 699 and 698, while 5 - 800 becomes 0 and -1. Strings and fractions are ignored, and
    // an empty gift changes nothing.
    struct Case
    {
        const char* gift;
        int hearts, win, lose, move, quest, cleared; // saved before
        int heartsAfter, winAfter, loseAfter, moveAfter, questAfter, clearedAfter;
    } cases[] = {
        {R"({"heart":5})", 8, 0, 0, 0, 0, -1, 13, 0, 0, 0, 0, -1},
        {R"({"heart":-20})", 8, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, -1},
        {R"({"win":3,"lose":-9,"move":-1})", 30, 4, 5, 1, 0, -1, 30, 7, 0, 0, 0, -1},
        {R"({"win":2147483647})", 30, 10, 0, 0, 0, -1, 30, INT_MAX, 0, 0, 0, -1},
        {R"({"quest":10})", 30, 0, 0, 0, 695, 694, 30, 0, 0, 0, 699, 698},
        {R"({"quest":-800})", 30, 0, 0, 0, 5, 4, 30, 0, 0, 0, 0, -1},
        {R"({"quest":-3})", 30, 0, 0, 0, 2, -1, 30, 0, 0, 0, 0, -1},
        {R"({"heart":"5","win":1.5})", 8, 0, 0, 0, 0, -1, 8, 0, 0, 0, 0, -1},
        {R"({})", 8, 1, 1, 1, 1, 0, 8, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SaveData* save = manager->getSaveData();
        save->setHeartCnt(c.hearts);
        save->setChargeTime(0);
        save->setWin(c.win);
        save->setLose(c.lose);
        save->setMoveItemCnt(c.move);
        save->setQuestIndex(c.quest);
        save->setClearQuestIndex(c.cleared);
        // With 700 quests the highest index is 699, the ceiling the quest rows run into.
        vars->setSVR_Quest_Cnt(700);
        payGift(c.gift);
        EXPECT_EQ(save->getHeartCnt(), c.heartsAfter) << c.gift;
        EXPECT_EQ(save->getWin(), c.winAfter) << c.gift;
        EXPECT_EQ(save->getLose(), c.loseAfter) << c.gift;
        EXPECT_EQ(save->getMoveItemCnt(), c.moveAfter) << c.gift;
        EXPECT_EQ(save->getQuestIndex(), c.questAfter) << c.gift;
        EXPECT_EQ(save->getClearQuestIndex(), c.clearedAfter) << c.gift;
        if (c.heartsAfter >= SaveData::HEART_FULL) {
            EXPECT_EQ(save->getChargeTime(), 0) << c.gift << ": a full stock recharges nothing";
        }
    }
}

TEST_F(DoorExchangeTest, GiftResetBeginningWithYSetsTheCloudReset)
{
    // Only the first letter of a string counts, in either case. The boolean true is not a string
    // and so does not ask for a reset.
    struct Case
    {
        const char* gift;
        bool reset;
    } cases[] = {
        {R"({"reset":"y"})", true}, {R"({"reset":"Yes"})", true}, {R"({"reset":"N"})", false},
        {R"({"reset":""})", false}, {R"({"reset":true})", false}, {R"({"heart":1})", false},
    };
    for (const Case& c : cases) {
        // The flag is cleared for each case because a gift without a reset leaves it alone, and an
        // earlier true would carry over.
        manager->setCloudRest(false);
        payGift(c.gift);
        EXPECT_EQ(manager->getCloudRest(), c.reset) << c.gift;
    }
}

TEST_F(DoorExchangeTest, AGiftIsPaidOnceSavedAndToasted)
{
    manager->getSaveData()->setWin(1);
    payGift(R"({"win":2})");
    EXPECT_EQ(manager->getSaveData()->getWin(), 3);
    EXPECT_NE(readFile(dataPath("rerozor.ura")), "");
    ASSERT_EQ(m_host->toasts.size(), 1u);
    EXPECT_EQ(m_host->toasts[0].text, "A gift has arrived");

    // A second answer for the same gift pays nothing.
    manager->GiftEnd(nullptr, response(wrapped(giftReply())));
    // GiftEnd was called directly because payGift would have stored the description again. The
    // total staying at 3 and not reaching 5 shows that the first payment used the description up.
    EXPECT_EQ(manager->getSaveData()->getWin(), 3);
}

TEST_F(DoorExchangeTest, AGiftThatIsRefusedOrUnreadableChangesNothing)
{
    // The first three rows have a payable description and a reply that must not release it; the
    // last two have a good reply and nothing readable to pay. The broken description lacks its
    // closing brace.
    struct Case
    {
        const char* what;
        const char* description;
        Json::Value reply;
    } cases[] = {
        {"refused", R"({"heart":5})", giftReply("VD_0101")},
        {"empty result", R"({"heart":5})", giftReply("")},
        {"another ifid", R"({"heart":5})", gameInfo()},
        {"description not JSON", R"({"heart":5)", giftReply()},
        {"no description", "", giftReply()},
    };
    for (const Case& c : cases) {
        // Paying any of the five-heart rows would show as 13.
        manager->getSaveData()->setHeartCnt(8);
        payGift(c.description, c.reply);
        EXPECT_EQ(manager->getSaveData()->getHeartCnt(), 8) << c.what;
    }
}

// The requests as they leave: one POST of an envelope to the door path.
TEST_F(DoorExchangeTest, RequestsArePostsOfEnvelopesToTheDoorPath)
{
    LoopbackHttp server;
    std::vector<Json::Value> received;
    std::vector<std::string> paths;
    server.server().Post(door::PATH, [&](const httplib::Request& request, httplib::Response& answer) {
        std::string text;
        Json::Value json;
        // Only bodies that open with our key and parse as JSON are recorded, so the count checked
        // below also proves that both requests were proper envelopes.
        if (door::unwrap(DoorSettings::key(), request.body, text) && Json::Reader().parse(text, json))
            received.push_back(json);
        // The current request is already in the list here, so a size of 1 means the first one. It
        // gets the game information, and the next gets the gift confirmation.
        Json::Value reply = received.size() == 1 ? gameInfo() : giftReply();
        if (received.size() == 1) {
            reply["gift_idx"] = 9;
            reply["gift_desc"] = R"({"move":4})";
        }
        answer.set_content(wrapped(reply), "text/plain");
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(DoorSettings::setAddress(server.url()));
    // The real gift request this time.
    ServiceHooks::get().receiveGift = [this](int idx) { manager->receiveGift(idx); };
    vars->setSVR_VAR_PhoneNo("0a1b2c");
    int moves = manager->getSaveData()->getMoveItemCnt();

    manager->connectDoor();
    // The first round delivers the game information, whose gift_idx of 9 makes the manager send
    // the gift request; the second round delivers the answer to that.
    ASSERT_TRUE(pumpHttp());
    ASSERT_TRUE(pumpHttp());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["ifid"], "VD_GAMEINFO");
    EXPECT_EQ(received[0]["gameid"], DoorSettings::gameId());
    EXPECT_EQ(received[0]["platform"], 5);
    EXPECT_EQ(received[0]["phone"], "0a1b2c");
    EXPECT_EQ(received[1]["ifid"], "VD_GIFT");
    EXPECT_EQ(received[1]["gift_idx"], 9);
    // The 4 moves were described in the first reply but are paid only once the second has
    // confirmed them.
    EXPECT_EQ(manager->getSaveData()->getMoveItemCnt(), moves + 4);
    EXPECT_EQ(manager->getSvrTimeMs(), 1700000000000LL);
}

} // namespace
