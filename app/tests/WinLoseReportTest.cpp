/*
 * Checks what the win and lose reports send to the game service, and the answer given when there
 * is no such service. The fixture puts a recorder in the service's place: a sent command is
 * parsed, kept in m_sent and answered with an empty object. The payload inside a command is itself
 * JSON text, so the tests decode twice, first the command and then its value or ret_msg.
 */
#include "TempWritablePath.h"

#include "app/SaveData.h"
#include "app/WinLoseReport.h"
#include "app/vxPlayGameMessage.h"

#include <vector>

class WinLoseReportTest : public TempWritablePath
{
protected:
    void SetUp() override
    {
        TempWritablePath::SetUp();
        m_host->gameServiceReply = [this](const std::string& text) {
            Json::Value command;
            // This has to be EXPECT, because ASSERT returns without a value and does not compile
            // in a function that returns one.
            EXPECT_TRUE(Json::Reader().parse(text, command));
            m_sent.push_back(command);
            return std::string("{}");
        };
    }

    static Json::Value parse(const Json::Value& text)
    {
        Json::Value v;
        EXPECT_TRUE(text.isString());
        EXPECT_TRUE(Json::Reader().parse(text.asString(), v));
        return v;
    }

    std::vector<Json::Value> m_sent;
};

TEST_F(WinLoseReportTest, SetMyWinLoseHandsTheCountersToTheHost)
{
    SaveData d;
    // The counters all differ, so two swapped keys would show.
    d.setWin(3);
    d.setLose(4);
    d.setQuestIndex(20);
    d.setClearQuestIndex(19);
    d.setHoleInCnt(50);
    d.setSpinHoleInCnt(6);
    d.setAngleHoleInCnt(7);
    WinLoseReport::setMyWinLose(d);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0]["command"].asString(), "changejavadata");
    const Json::Value record = parse(m_sent[0]["value"]);
    EXPECT_EQ(record["win"].asInt(), 3);
    EXPECT_EQ(record["lose"].asInt(), 4);
    EXPECT_EQ(record["qidx"].asInt(), 20);
    EXPECT_EQ(record["cqidx"].asInt(), 19);
    EXPECT_EQ(record["hlcnt"].asInt(), 50);
    EXPECT_EQ(record["shlcnt"].asInt(), 6);
    EXPECT_EQ(record["ahlcnt"].asInt(), 7);
    EXPECT_EQ(record.size(), 7u);
    EXPECT_NE(m_sent[0]["value"].asString().find('\n'), std::string::npos) << "styled text";
}

TEST_F(WinLoseReportTest, SendMyWinLoseTellsTheOpponent)
{
    // sendMyWinLose has no country argument; the message takes it from VarList.
    VarList::getInstance()->setSVR_VAR_Country("JP");
    WinLoseReport::sendMyWinLose(8, 2);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0]["command"].asString(), "sendmessage");
    const Json::Value message = parse(m_sent[0]["ret_msg"]);
    EXPECT_EQ(message["command"].asString(), "sendsavedata");
    EXPECT_EQ(message["win"].asInt(), 8);
    EXPECT_EQ(message["lose"].asInt(), 2);
    EXPECT_EQ(message["ver"].asInt(), 1);
    EXPECT_EQ(message["country"].asString(), "JP");
}

TEST_F(WinLoseReportTest, WithoutAGameServiceTheHostAnswersNoService)
{
    // Empties the std::function that SetUp installed, so vxPlayGameMessage has no service to hand
    // the command to. The code it answers with is a string, not a number.
    m_host->gameServiceReply = nullptr;
    EXPECT_EQ(vxPlayGameMessage(Json::Value(Json::objectValue))["ret_code"].asString(), "50001");
}
