// The application manager's reactions to the game service's room events.

#include "app/tests/ShellFixture.h"

#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include <json/json.h>

namespace {

// Hands event texts straight to onSetData and then looks at the player records, the save data and
// the commands that the test host collected.
class RoomEventsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        manager = AppManager::sharedAppManager();
        // Drops whatever was sent during the set-up, so a test counts only the commands it causes
        // itself.
        m_host->gameCommands.clear();
    }

    // The commands sent to the service since the last call, parsed.
    std::vector<Json::Value> takeSent()
    {
        // The parse result is not checked: a text that fails to parse still adds an entry, so the
        // number of commands stays right.
        std::vector<Json::Value> sent;
        for (const std::string& text : m_host->gameCommands) {
            Json::Value command;
            Json::Reader().parse(text, command);
            sent.push_back(command);
        }
        // Each call covers only what was sent after the one before, which lets a loop check its
        // rows one by one.
        m_host->gameCommands.clear();
        return sent;
    }

    // For JSON held as text inside another JSON value, such as ret_msg or value.
    static Json::Value parsed(const std::string& text)
    {
        Json::Value value;
        Json::Reader().parse(text, value);
        return value;
    }

    // Takes the values in the order in which record() returns them, so the two can be compared by
    // position.
    void setRecord(int win, int lose, int qidx, int cqidx, int hl, int shl, int ahl)
    {
        SaveData* save = manager->getSaveData();
        save->setWin(win);
        save->setLose(lose);
        save->setQuestIndex(qidx);
        save->setClearQuestIndex(cqidx);
        save->setHoleInCnt(hl);
        save->setSpinHoleInCnt(shl);
        save->setAngleHoleInCnt(ahl);
    }
    std::vector<int> record() const
    {
        const SaveData* save = manager->getSaveData();
        return {save->getWin(),       save->getLose(),          save->getQuestIndex(),    save->getClearQuestIndex(),
                save->getHoleInCnt(), save->getSpinHoleInCnt(), save->getAngleHoleInCnt()};
    }

    AppManager* manager = nullptr;
};

TEST_F(RoomEventsTest, SetmyFillsTheLocalRecordWithTheCountry)
{
    // The event carries no country; the local record has to take it from here.
    VarList::getInstance()->setSVR_VAR_Country("KR");
    manager->onSetData(R"({"setdatacom":"SetMy","name":"Ann","realname":"Ann Lee","id":"p123"})");
    PlayerDataInfo* mine = manager->getMyInfo();
    EXPECT_EQ(mine->name, "Ann");
    EXPECT_EQ(mine->realName, "Ann Lee");
    EXPECT_EQ(mine->playerId, "p123");
    EXPECT_EQ(mine->country, "KR");
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(RoomEventsTest, SetoppStartsAFreshOpponentAndSendsTheLocalRecord)
{
    VarList::getInstance()->setSVR_VAR_Country("DE");
    PlayerDataInfo* opp = manager->getOppInfo();
    // Leftovers of an earlier opponent. The event below names neither counts nor a real name, so
    // they must be cleared and not kept.
    opp->winCount = 9;
    opp->loseCount = 4;
    opp->realName = "Old";
    manager->getMyInfo()->winCount = 3;
    manager->getMyInfo()->loseCount = 2;
    // Needed for the room to be accepted: away from the title the same event makes the manager
    // leave the match.
    manager->titleShowing = true;
    manager->onSetData(R"({"setdatacom":"setopp","name":"Bob","id":"p456","room":"r1"})");
    EXPECT_EQ(opp->name, "Bob");
    EXPECT_EQ(opp->playerId, "p456");
    EXPECT_EQ(opp->realName, "");
    EXPECT_EQ(opp->winCount, 0);
    EXPECT_EQ(opp->loseCount, 0);
    EXPECT_TRUE(manager->roomPending);

    const std::vector<Json::Value> sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["command"].asString(), "sendmessage");
    // The record goes to the peer, so it is wrapped as text in a sendmessage command and needs a
    // second parse.
    const Json::Value message = parsed(sent[0]["ret_msg"].asString());
    EXPECT_EQ(message["command"].asString(), "sendsavedata");
    EXPECT_EQ(message["win"].asInt(), 3);
    EXPECT_EQ(message["lose"].asInt(), 2);
    EXPECT_EQ(message["ver"].asInt(), 1);
    EXPECT_EQ(message["country"].asString(), "DE");
}

TEST_F(RoomEventsTest, ARoomThatFormsAwayFromTheTitleIsLeft)
{
    // A marker that shows whether the event touched the opponent record before the room was left.
    manager->getOppInfo()->name = "Kept";
    manager->titleShowing = false;
    manager->onSetData(R"({"setdatacom":"setopp","name":"Bob","id":"p456","room":"r1"})");
    EXPECT_EQ(manager->getOppInfo()->name, "Kept");
    const std::vector<Json::Value> sent = takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["command"].asString(), "leavematch");
}

TEST_F(RoomEventsTest, EventsOutsideTheTableChangeNothing)
{
    manager->getOppInfo()->name = "Kept";
    // With the title showing, a valid setopp would be accepted, so only the faulty text can be why
    // nothing happens.
    manager->titleShowing = true;
    // The command is too long, cut short, empty, missing or a number, or belongs to no room event,
    // or the text is not a JSON object.
    for (const char* text : {R"({"setdatacom":"setoppx","name":"X"})", R"({"setdatacom":"set","name":"X"})",
                             R"({"setdatacom":"","name":"X"})", R"({"name":"X"})", R"(["setopp"])", "setopp",
                             R"({"setdatacom":"gamestart"})", R"({"setdatacom":7,"name":"X"})"}) {
        SCOPED_TRACE(text);
        manager->onSetData(text);
        EXPECT_EQ(manager->getOppInfo()->name, "Kept");
        EXPECT_TRUE(takeSent().empty());
    }
}

TEST_F(RoomEventsTest, ChecksavedataRaisesOnlyWhatTheCopyHoldsHigher)
{
    struct Case
    {
        const char* name;
        std::string value; // the JSON text of the kept record
        bool cloudReset;
        std::vector<int> after;
        // Whether the save file must have been written, which happens only when some value was
        // raised.
        bool saved;
    };
    // Every value starts at 5, so a row shows by its numbers alone what was raised, lowered or
    // ignored.
    const std::vector<int> before = {5, 5, 5, 5, 5, 5, 5};
    // In the mixed row win goes from 5 to 6 and ahlcnt to 7. The string "99", the fraction 4.5 and
    // true are not ints and count as missing, so those values stay at 5. In the cloud reset row
    // even a higher copy is not taken over.
    const Case cases[] = {
        {"every value higher",
         R"({"win":9,"lose":8,"qidx":7,"cqidx":6,"hlcnt":60,"shlcnt":61,"ahlcnt":62})",
         false,
         {9, 8, 7, 6, 60, 61, 62},
         true},
        {"every value lower", R"({"win":1,"lose":1,"qidx":1,"cqidx":1,"hlcnt":1,"shlcnt":1,"ahlcnt":1})", false, before,
         false},
        {"mixed, missing and not ints",
         R"({"win":6,"lose":"99","qidx":4.5,"hlcnt":true,"ahlcnt":7})",
         false,
         {6, 5, 5, 5, 5, 5, 7},
         true},
        {"equal", R"({"win":5,"lose":5})", false, before, false},
        {"cloud reset", R"({"win":9,"lose":9})", true, before, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the record back to 5 for each row, since the manager and its save data live through
        // the whole loop.
        setRecord(5, 5, 5, 5, 5, 5, 5);
        manager->getMyInfo()->winCount = 5;
        manager->getMyInfo()->loseCount = 5;
        manager->setCloudRest(c.cloudReset);
        const std::string file = dataPath(SaveDataFile::FILE_NAME);
        // Removes the file of the row before, so that finding one afterwards proves a save in this
        // row.
        std::filesystem::remove(file);
        Json::Value event(Json::objectValue);
        event["setdatacom"] = "CheckSaveData";
        // The kept record is passed as a string of JSON and not as a nested object.
        event["value"] = c.value;
        manager->onSetData(Json::FastWriter().write(event));
        EXPECT_EQ(record(), c.after);
        EXPECT_EQ(exists(file), c.saved);
        EXPECT_EQ(manager->getMyInfo()->winCount, c.saved ? c.after[0] : 5);
        EXPECT_EQ(manager->getMyInfo()->loseCount, c.saved ? c.after[1] : 5);
        // The host always gets the record that stands now.
        const std::vector<Json::Value> sent = takeSent();
        // The answer goes out even when nothing was raised, so a host with a lower or equal copy
        // still gets the present values.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["command"].asString(), "changejavadata");
        const Json::Value kept = parsed(sent[0]["value"].asString());
        EXPECT_EQ(kept["win"].asInt(), c.after[0]);
        EXPECT_EQ(kept["ahlcnt"].asInt(), c.after[6]);
    }
}

TEST_F(RoomEventsTest, ChecksavedataWithoutARecordSendsNothing)
{
    setRecord(5, 5, 5, 5, 5, 5, 5);
    // A value that does not parse, one that is an array, and none at all: without a record to
    // compare with, the manager changes nothing and sends no answer.
    for (const char* text :
         {R"({"setdatacom":"checksavedata","value":"not json"})", R"({"setdatacom":"checksavedata","value":"[1,2]"})",
          R"({"setdatacom":"checksavedata"})"}) {
        SCOPED_TRACE(text);
        manager->onSetData(text);
        EXPECT_EQ(record(), (std::vector<int>{5, 5, 5, 5, 5, 5, 5}));
        EXPECT_TRUE(takeSent().empty());
    }
}

} // namespace
