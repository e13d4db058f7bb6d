/*
 * Exercises the heart, recharge and JSON rules of SaveData against a clock the test moves by hand,
 * so that no test waits for real time. Most tests put a record into a state through its setters,
 * which write no file, then call one rule and check its result, the hearts and the charge time.
 * The two table tests of the heart rules also check whether the rule wrote the save file, and read
 * that file back into a second record for comparison. Charge times are absolute clock values in
 * milliseconds, with 0 for no heart on its way.
 */
#include "TempWritablePath.h"

#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include <climits>
#include <json/json.h>

#include <random>

namespace {

// The server variable counts seconds and the record milliseconds, hence the factor of 1000.
constexpr int64_t P = 900 * 1000; // default recharge period, ms

// Gives the counters consecutive values, so two fields swapped in the JSON form or in a copy show
// up as a difference. With base 10, win is 11 and the heart count is 19.
void setAll(SaveData& d, int base, int64_t chargeTime)
{
    d.setWin(base + 1);
    d.setLose(base + 2);
    d.setQuestIndex(base + 3);
    d.setClearQuestIndex(base + 4);
    d.setHoleInCnt(base + 5);
    d.setSpinHoleInCnt(base + 6);
    d.setAngleHoleInCnt(base + 7);
    d.setMoveItemCnt(base + 8);
    d.setHeartCnt(base + 9);
    d.setChargeTime(chargeTime);
}

// Uses EXPECT throughout, so one run reports all the fields that differ and not just the first.
void expectSame(const SaveData& a, const SaveData& b)
{
    EXPECT_EQ(a.getWin(), b.getWin());
    EXPECT_EQ(a.getLose(), b.getLose());
    EXPECT_EQ(a.getQuestIndex(), b.getQuestIndex());
    EXPECT_EQ(a.getClearQuestIndex(), b.getClearQuestIndex());
    EXPECT_EQ(a.getHoleInCnt(), b.getHoleInCnt());
    EXPECT_EQ(a.getSpinHoleInCnt(), b.getSpinHoleInCnt());
    EXPECT_EQ(a.getAngleHoleInCnt(), b.getAngleHoleInCnt());
    EXPECT_EQ(a.getMoveItemCnt(), b.getMoveItemCnt());
    EXPECT_EQ(a.getHeartCnt(), b.getHeartCnt());
    EXPECT_EQ(a.getChargeTime(), b.getChargeTime());
}

} // namespace

class SaveDataTest : public TempWritablePath
{
protected:
    // The record as the save file holds it now.
    SaveData saved() const
    {
        SaveData d;
        // A heart count that no saved case expects. If load left the record as it was, the
        // comparison that follows would fail too.
        d.setHeartCnt(-100);
        // ASSERT_TRUE cannot be used here: it returns without a value, and this method returns a
        // record.
        EXPECT_TRUE(SaveDataFile::load(d)) << "the heart rules save what they change";
        return d;
    }
};

TEST_F(SaveDataTest, NewRecord)
{
    SaveData d;
    EXPECT_EQ(d.getWin(), 0);
    EXPECT_EQ(d.getLose(), 0);
    EXPECT_EQ(d.getQuestIndex(), 0);
    // Index 0 is a value of its own, so a new record's clear index starts below it.
    EXPECT_EQ(d.getClearQuestIndex(), -1);
    EXPECT_EQ(d.getHoleInCnt(), 0);
    EXPECT_EQ(d.getSpinHoleInCnt(), 0);
    EXPECT_EQ(d.getAngleHoleInCnt(), 0);
    EXPECT_EQ(d.getMoveItemCnt(), 2);
    // A new player starts above the ten hearts at which recharging stops, so the charge time stays
    // 0.
    EXPECT_EQ(d.getHeartCnt(), 30);
    EXPECT_EQ(d.getChargeTime(), 0);
}

TEST_F(SaveDataTest, CheckHeartCharge)
{
    struct Case
    {
        const char* what;
        int hearts;
        int64_t chargeTime; // 0, or relative to now when `relative`
        bool relative;
        int heartsAfter;
        int64_t chargeAfter; // relative to now unless 0
        // The return value has two meanings. With no heart due it is the time left until the next
        // one; when hearts have just arrived it is the time since the last of them. The row that
        // is a fifth of a period past returns P / 5, although the next heart is 4 * P / 5 away.
        int64_t result;
        bool saves;
    };
    // Take the row 2.5 periods past: hearts were due 2250, 1350 and 450 seconds ago, so 3 becomes
    // 6 and the next is due in 450 seconds. Reaching ten clears the charge time and drops the
    // surplus, as in the row that starts with 8 and is owed more than two. In the last row the
    // time since INT64_MIN does not fit in 64 bits; the expected result is the remainder of a span
    // capped at INT64_MAX.
    const Case cases[] = {
        {"nothing recharging when full", 10, 0, false, 10, 0, 0, false},
        {"a stalled record below ten starts a recharge", 3, 0, false, 3, P, P, true},
        {"2.5 periods past", 3, -5 * P / 2, true, 6, P / 2, P / 2, true},
        {"5 periods past stops at 10", 8, -5 * P, true, 10, 0, 0, true},
        {"due right now", 9, 0, true, 10, 0, 0, true},
        {"not yet due", 5, 1000, true, 5, 1000, 1000, false},
        {"empty, a fifth of a period past", 0, -P / 5, true, 1, 4 * P / 5, P / 5, true},
        {"full already", 10, -P, true, 10, 0, 0, true},
        {"more than full", 12, 3 * P, true, 12, 0, 0, true},
        // A damaged file: the lowest count, charging since the beginning of time.
        {"the lowest count, charged forever", INT_MIN, INT64_MIN, false, 10, 0, INT64_MAX % P, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder lasts for the whole test, so a file left by the row before would make the
        // check for a save meaningless.
        std::filesystem::remove(path(SaveDataFile::FILE_NAME));
        SaveData d;
        d.setHeartCnt(c.hearts);
        d.setChargeTime(c.relative ? m_now + c.chargeTime : c.chargeTime);
        EXPECT_EQ(d.checkHeartCharge(), c.result);
        EXPECT_EQ(d.getHeartCnt(), c.heartsAfter);
        // A 0 in the table stands for no charge at all, not for a heart due now, so it must not be
        // offset by the clock.
        EXPECT_EQ(d.getChargeTime(), c.chargeAfter == 0 ? 0 : m_now + c.chargeAfter);
        // Checks both directions: a change must reach the file, and a call that changes nothing
        // must not write one.
        EXPECT_EQ(std::filesystem::exists(path(SaveDataFile::FILE_NAME)), c.saves);
        if (c.saves)
            expectSame(saved(), d);
    }
}

TEST_F(SaveDataTest, CheckChargeTime)
{
    SaveData d;
    d.setHeartCnt(12);
    EXPECT_EQ(d.checkChargeTime(), 0);
    d.setHeartCnt(4);
    EXPECT_EQ(d.checkChargeTime(), P) << "below ten with nothing on its way: a heart is sent for";
    EXPECT_EQ(d.getChargeTime(), m_now + P);

    d.setChargeTime(m_now + 1234);
    EXPECT_EQ(d.checkChargeTime(), 1234);
    EXPECT_EQ(d.getHeartCnt(), 4);

    // Moves past two due times, one at 1234 and one a period later, and 10 ms beyond. Hearts go
    // from 4 to 6, and the next is due in P - 10.
    m_now += 1234 + P + 10;
    EXPECT_EQ(d.checkChargeTime(), 10) << "ms since the last heart";
    EXPECT_EQ(d.getHeartCnt(), 6);
    EXPECT_EQ(d.getChargeTime(), m_now + P - 10);
}

TEST_F(SaveDataTest, UseHeart)
{
    struct Case
    {
        const char* what;
        int hearts;
        int64_t chargeTime; // relative to now unless 0
        bool result;
        int heartsAfter;
        int64_t chargeAfter; // relative to now unless 0
    };
    // A recharge starts only when spending leaves fewer than ten: 11 to 10 keeps the charge time
    // at 0, while 10 to 9 sets it one period ahead. A running charge is kept if it is at most a
    // period away, so spending does not delay the next heart; one 3 * P ahead is pulled back to P.
    // A refused spend changes nothing, even with no heart left and none on its way.
    const Case cases[] = {
        {"new player", 30, 0, true, 29, 0},
        {"11 hearts", 11, 0, true, 10, 0},
        {"10 hearts starts the recharge", 10, 0, true, 9, P},
        {"1 heart", 1, 0, true, 0, P},
        {"no heart", 0, 0, false, 0, 0},
        {"fewer than none", -3, 0, false, -3, 0},
        {"recharging: keeps the running charge", 5, 100, true, 4, 100},
        {"recharging: a charge a whole period ahead", 5, P, true, 4, P},
        {"recharging: a charge beyond a period restarts", 5, 3 * P, true, 4, P},
        {"recharging with no heart", 0, 100, false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path(SaveDataFile::FILE_NAME));
        SaveData d;
        d.setHeartCnt(c.hearts);
        d.setChargeTime(c.chargeTime == 0 ? 0 : m_now + c.chargeTime);
        EXPECT_EQ(d.useHeart(), c.result);
        EXPECT_EQ(d.getHeartCnt(), c.heartsAfter);
        EXPECT_EQ(d.getChargeTime(), c.chargeAfter == 0 ? 0 : m_now + c.chargeAfter);
        // The result doubles as the expectation for the file, since a successful spend is saved
        // and a refused one is not.
        EXPECT_EQ(std::filesystem::exists(path(SaveDataFile::FILE_NAME)), c.result);
        if (c.result)
            expectSame(saved(), d);
    }
}

TEST_F(SaveDataTest, SpendingBelowFullRechargesOnePeriodLater)
{
    SaveData d;
    d.setHeartCnt(10);
    ASSERT_TRUE(d.useHeart());
    EXPECT_EQ(d.getHeartCnt(), 9);
    EXPECT_EQ(d.getChargeTime(), m_now + P);

    // One millisecond before the due time the heart must still be missing; the next step lands
    // exactly on it.
    m_now += P - 1;
    EXPECT_EQ(d.checkChargeTime(), 1);
    EXPECT_EQ(d.getHeartCnt(), 9);
    m_now += 1;
    EXPECT_EQ(d.checkChargeTime(), 0);
    EXPECT_EQ(d.getHeartCnt(), 10);
    EXPECT_EQ(d.getChargeTime(), 0);
}

TEST_F(SaveDataTest, RechargeKeepsItsRhythm)
{
    SaveData d;
    d.setHeartCnt(2);
    d.setChargeTime(m_now + P);
    // Checked at odd moments, the hearts still arrive on the period's grid.
    const int64_t start = m_now;
    // The four steps add up to P + 7, then 1200007, 2100007 and 3900008 ms, which gives 3, 3, 4
    // and 6 hearts. The total stays below ten, so the cap never cuts the sequence short.
    for (int64_t step : {P + 7, P / 3, P, 2 * P + 1}) {
        m_now += step;
        d.checkChargeTime();
        const int64_t elapsed = m_now - start;
        EXPECT_EQ(d.getHeartCnt(), 2 + int(elapsed / P));
        // The next due time is counted from the start. Counting it from the moment of the check
        // would lose the odd 7 ms at the first step and more later.
        EXPECT_EQ(d.getChargeTime(), start + (elapsed / P + 1) * P);
    }
}

TEST_F(SaveDataTest, PlayNeverLeavesFewerThanTenHeartsWithoutARecharge)
{
    // Stages started and retried at random moments, the map checking in between:
    // below ten hearts a heart is always on its way (the map's countdown is
    // never stuck at 00:00), and at ten or more none is.
    std::mt19937 random(7);
    for (int start : {30, 10, 1}) {
        SCOPED_TRACE(start);
        SaveData d;
        d.setHeartCnt(start);
        d.setChargeTime(start < SaveData::HEART_FULL ? m_now + P : 0);
        for (int step = 0; step < 400; ++step) {
            // Spending faster than the hearts come back, then slower: down to none and up to full.
            const bool spending = step < 200;
            // While spending, a step costs half a heart on average and brings back about a
            // quarter, so even 30 hearts run out within 200 steps. Afterwards it costs a fifth and
            // brings back more than one.
            if (random() % (spending ? 2 : 5) == 0)
                d.useHeart();
            else
                m_now += static_cast<int64_t>(random() % (spending ? P : 3 * P));
            d.checkChargeTime();
            // The second call is needed because the first may return the time since a heart that
            // has just arrived. With the clock unmoved nothing more is due, so this one returns
            // the time left.
            const int64_t toNext = d.checkChargeTime();
            if (d.getHeartCnt() < SaveData::HEART_FULL) {
                ASSERT_NE(d.getChargeTime(), 0) << "step " << step;
                ASSERT_GT(toNext, 0) << "step " << step;
                ASSERT_LE(toNext, P) << "step " << step;
            } else {
                ASSERT_EQ(d.getChargeTime(), 0) << "step " << step;
                ASSERT_EQ(toNext, 0) << "step " << step;
            }
        }
    }
}

TEST_F(SaveDataTest, PeriodComesFromTheServerVariables)
{
    VarList::getInstance()->setChargeTime(600);
    SaveData d;
    d.setHeartCnt(5);
    ASSERT_TRUE(d.useHeart());
    EXPECT_EQ(d.getChargeTime(), m_now + 600 * 1000);

    // A period of zero cannot stop the arithmetic.
    VarList::getInstance()->setChargeTime(0);
    // About 83 hours, ample for the six missing hearts. A division by the zero period would crash
    // here, so the record has to work with some other length.
    m_now += 5 * 60 * 1000 * 1000;
    EXPECT_GE(d.checkHeartCharge(), 0);
    EXPECT_EQ(d.getHeartCnt(), 10);
}

TEST_F(SaveDataTest, JsonFormKeepsTheRecordOrder)
{
    SaveData d;
    setAll(d, 10, 1700000000123);
    const std::string text = d.toJsonStr();
    const char* keys[] = {"win",           "lose",           "stageidx",    "clrIndex", "holeincnt",
                          "spinholeincnt", "angleholeincnt", "moveitemcnt", "heartcnt", "chargetime"};
    size_t at = 0;
    for (const char* key : keys) {
        // The quotes are part of the search: without them, holeincnt would be found inside
        // spinholeincnt.
        size_t found = text.find(std::string("\"") + key + "\"");
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found, at) << key;
        at = found;
    }
    // Laid out like jsoncpp's styled writer.
    EXPECT_EQ(text.substr(0, 16), "{\n   \"win\" : 11,");
    EXPECT_NE(text.find("   \"chargetime\" : 1700000000123\n}\n"), std::string::npos);

    // Parsing with jsoncpp itself checks the text independently of the record's own reader.
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(text, parsed));
    EXPECT_EQ(parsed["chargetime"].asInt64(), 1700000000123);
    EXPECT_EQ(parsed["heartcnt"].asInt(), 19);

    SaveData back;
    ASSERT_TRUE(back.setfromJsonString(text));
    expectSame(back, d);
    SaveData copy;
    copy.setData(&d);
    expectSame(copy, d);
}

TEST_F(SaveDataTest, ReadingAJsonForm)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool accepted;
        int win;
        int hearts;
        int clearIndex;
        int64_t chargeTime;
    };
    // Accepted text replaces the whole record: a key that is missing, of the wrong type or out of
    // range gives 0, not the new player's value, so leaving out heartcnt means no hearts rather
    // than 30. Even true reads as 0, where jsoncpp's own conversion would give 1. Text that is not
    // a JSON object is refused and leaves the record untouched, valid arrays and numbers included.
    const Case cases[] = {
        {"missing keys read as 0", R"({"win": 4})", true, 4, 0, 0, 0},
        {"comments are allowed", "// saved\n{\"win\": 4, /* x */ \"heartcnt\": 7}", true, 4, 7, 0, 0},
        {"wrong types read as 0", R"({"win": "4", "heartcnt": [7], "clrIndex": true, "chargetime": {}})", true, 0, 0, 0,
         0},
        {"out of range reads as 0", R"({"win": 3000000000, "chargetime": 1e300})", true, 0, 0, 0, 0},
        {"64-bit charge time", R"({"chargetime": 9000000000000})", true, 0, 0, 0, 9000000000000},
        {"not JSON", "win=4", false, 0, 30, -1, 0},
        {"empty", "", false, 0, 30, -1, 0},
        {"an array", "[1, 2]", false, 0, 30, -1, 0},
        {"a number", "42", false, 0, 30, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData d;
        EXPECT_EQ(d.setfromJsonString(c.text), c.accepted);
        EXPECT_EQ(d.getWin(), c.win);
        EXPECT_EQ(d.getHeartCnt(), c.hearts);
        EXPECT_EQ(d.getClearQuestIndex(), c.clearIndex);
        EXPECT_EQ(d.getChargeTime(), c.chargeTime);
        // No row names this key, so it tells a replaced record (0) from an untouched one (2).
        EXPECT_EQ(d.getMoveItemCnt(), c.accepted ? 0 : 2);
    }
}
