/*
 * Drives the game's reporting functions against a recording host and checks which commands go out,
 * in what order, with what values, and which are held back because a flag says they were sent
 * before. The fixture's reply callback keeps each command twice: as parsed JSON for checks of
 * field types, and as a short line from describe() for comparing whole sequences. A test first
 * puts counters, win totals or flags in place, then calls PlayScene's senders, and last compares
 * the recorded lines with those built by unlock(). Three tables feed the parameterised suites for
 * quest stages, online wins and pocketed balls. The last test does without the fixture, because it
 * needs the application manager to be absent.
 */
#include "app/tests/ShellFixture.h"

#include "scenes/PlayScene.h"

#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace {

// EXPECT rather than ASSERT, because a function that returns a value cannot use a fatal assertion.
// Broken text therefore fails the test but still yields a value for the caller to go on with.
Json::Value parse(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

// What the host is handed, one line per command: "unlock <id> <progress>",
// "leaderboard <score>", "changejavadata <hole-in> <spin> <angle>" (the
// counters of the record given to the host), or the bare command name.
std::string describe(const Json::Value& command)
{
    const std::string name = command["command"].asString();
    if (name == "unlockachivement")
        return "unlock " + command["value"].asString() + " " + std::to_string(command["subvalue"].asInt());
    if (name == "changeleaderboard")
        return "leaderboard " + std::to_string(command["value"].asInt());
    if (name == "changejavadata") {
        // The record travels as JSON text inside the "value" string, so it takes a second parse. A
        // counter missing from it reads as null and is shown as 0.
        Json::Value record;
        Json::Reader().parse(command["value"].asString(), record);
        return name + " " + std::to_string(record["hlcnt"].asInt()) + " " + std::to_string(record["shlcnt"].asInt()) +
               " " + std::to_string(record["ahlcnt"].asInt());
    }
    return name;
}

// Builds the expected line in exactly the form describe() gives an unlock command. The two must
// change together, or the tables stop matching.
std::string unlock(const std::string& id, int progress)
{
    return "unlock " + id + " " + std::to_string(progress);
}

using Lines = std::vector<std::string>;

// Each table row names its test.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& row)
{
    // GoogleTest checks these names when it registers the tests: they must be non-empty, unique
    // within their table and free of spaces and punctuation other than the underscore.
    return row.param.name;
}

// Base of the report suites. It records what the host receives and gives access to the save data
// and to the flags that mark a report as sent.
class ReportsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The answer is an empty JSON object, with no return code in it. The callback adds to both
        // lists for each call, so index i means the same command in m_commands and m_sent.
        m_host->gameServiceReply = [this](const std::string& text) {
            Json::Value command = parse(text);
            m_commands.push_back(command);
            m_sent.push_back(describe(command));
            return std::string("{}");
        };
        m_app = AppManager::sharedAppManager();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_app
        // without a check of their own.
        ASSERT_NE(m_app, nullptr);
    }

    SaveData& save() { return *m_app->getSaveData(); }

    // Stands for reports sent in earlier sessions. The suites compare m_sent as a whole, so
    // setting a flag must not itself send a command.
    void presetFlags(const std::vector<int>& flags)
    {
        for (int flag : flags)
            m_app->setAchivRegistered(flag, true);
    }

    // Probes flags 0 to 15 in rising order, so expected lists have to be sorted. A flag numbered
    // 16 or higher would go unnoticed here.
    std::vector<int> flagsSet() const
    {
        std::vector<int> set;
        for (int flag = 0; flag < 16; ++flag)
            if (m_app->getAchivRegistered(flag))
                set.push_back(flag);
        return set;
    }

    AppManager* m_app = nullptr;
    // Filled by the callback from SetUp. A test that installs its own reply has to record for
    // itself.
    std::vector<Json::Value> m_commands;
    Lines m_sent;
};

// --- Quest achievements ---

struct QuestCase
{
    const char* name;
    // Zero-based index of the last cleared stage: -1 means none, and 9 means ten stages.
    int clearIndex;
    std::vector<int> preset;
    Lines sent;
    std::vector<int> flagsAfter;
};

class QuestAchievements : public ReportsTest, public ::testing::WithParamInterface<QuestCase>
{
};

// The flags are compared as well as the commands: a row that was sent must leave its flag set, and
// a row not yet reached must leave it clear, or it could never be sent later.
TEST_P(QuestAchievements, SendsEachReachedUnreportedRowInOrder)
{
    const QuestCase& c = GetParam();
    save().setClearQuestIndex(c.clearIndex);
    presetFlags(c.preset);
    PlayScene::sendSingleAchievement();
    EXPECT_EQ(m_sent, c.sent);
    EXPECT_EQ(flagsSet(), c.flagsAfter);
}

// A row for N stages is reached at index N - 1: index 1 is two stages, one short of three, while
// 49 is the fiftieth. The progress value sent is the index itself, so ten cleared stages report 9.
// Flags 2 to 11 belong to the ten rows in order, which is why presetting 2 and 4 at index 9 leaves
// just the rows for three and ten stages.
INSTANTIATE_TEST_SUITE_P(
    Reports, QuestAchievements,
    ::testing::Values(
        QuestCase{"NothingClearedYet", -1, {}, {}, {}},
        QuestCase{"FirstStageCleared", 0, {}, {unlock("achievement_quest_first_win", 0)}, {2}},
        QuestCase{"TwoClearedIsShortOfThree", 1, {2}, {}, {2}},
        QuestCase{"TenClearedFromScratch",
                  9,
                  {},
                  {unlock("achievement_quest_first_win", 9), unlock("achievement_quest_3_clear", 9),
                   unlock("achievement_quest_5_clear", 9), unlock("achievement_quest_10_clear", 9)},
                  {2, 3, 4, 5}},
        QuestCase{"ReportedRowsAreSkipped",
                  9,
                  {2, 4},
                  {unlock("achievement_quest_3_clear", 9), unlock("achievement_quest_10_clear", 9)},
                  {2, 3, 4, 5}},
        QuestCase{"FortyNineClearedIsShortOfFifty", 48, {2, 3, 4, 5}, {}, {2, 3, 4, 5}},
        QuestCase{"FiftyCleared", 49, {2, 3, 4, 5}, {unlock("achievement_quest_50_clear", 49)}, {2, 3, 4, 5, 6}},
        QuestCase{"AllFiveHundredAtOnce",
                  499,
                  {},
                  {unlock("achievement_quest_first_win", 499), unlock("achievement_quest_3_clear", 499),
                   unlock("achievement_quest_5_clear", 499), unlock("achievement_quest_10_clear", 499),
                   unlock("achievement_quest_50_clear", 499), unlock("achievement_quest_100_clear", 499),
                   unlock("achievement_quest_200_clear", 499), unlock("achievement_quest_300_clear", 499),
                   unlock("achievement_quest_400_clear", 499), unlock("achievement_quest_500_clear", 499)},
                  {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        QuestCase{"EverythingReported", 600, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
    caseName<QuestCase>);

TEST_F(ReportsTest, FirstClearIsReportedOncePerInstallation)
{
    save().setClearQuestIndex(0);
    PlayScene::sendSingleAchievement();
    PlayScene::sendSingleAchievement();
    EXPECT_EQ(m_sent, Lines{unlock("achievement_quest_first_win", 0)});

    // The flag is in the settings file, not only in memory: a store read back
    // from it (the next launch) still knows the report went out.
    engine::UserDefault::destroyInstance();
    // The manager object stays the same; the settings store under it is dropped and filled again
    // from the file. A flag that had not reached the file would let the first win go out a second
    // time.
    engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
    PlayScene::sendSingleAchievement();
    EXPECT_EQ(m_sent.size(), 1u);
}

// Index 2 means three stages cleared. The second call adds the row for three and does not repeat
// the first win, whose flag was set by the first call.
TEST_F(ReportsTest, RowNotYetReachedIsSentAtALaterCall)
{
    save().setClearQuestIndex(0);
    PlayScene::sendSingleAchievement();
    save().setClearQuestIndex(2);
    PlayScene::sendSingleAchievement();
    EXPECT_EQ(m_sent, (Lines{unlock("achievement_quest_first_win", 0), unlock("achievement_quest_3_clear", 2)}));
}

TEST_F(ReportsTest, HostRefusalStillMarksTheAchievementReported)
{
    // Fire and forget: whatever the host answers, the flag is set.
    m_host->gameServiceReply = [this](const std::string& text) {
        m_sent.push_back(describe(parse(text)));
        return std::string("{\"ret_code\": \"50001\"}");
    };
    save().setClearQuestIndex(0);
    PlayScene::sendSingleAchievement();
    PlayScene::sendSingleAchievement();
    EXPECT_EQ(m_sent.size(), 1u);
    EXPECT_TRUE(m_app->getAchivRegistered(2));
}

TEST_F(ReportsTest, CommandsHaveTheHostsFieldTypes)
{
    m_app->getMyInfo()->winCount = 1;
    PlayScene::sendLeaderBoardScore();
    // One win gives two commands from this single call, the score first and then the first-win
    // unlock. The count is asserted because the indexing below depends on it.
    ASSERT_EQ(m_commands.size(), 2u);
    const Json::Value& board = m_commands[0];
    EXPECT_EQ(board["command"].asString(), "changeleaderboard");
    EXPECT_TRUE(board["value"].isInt());
    // The exact member count catches a field added by accident, which the checks by name would
    // miss.
    EXPECT_EQ(board.size(), 2u);
    const Json::Value& unlocked = m_commands[1];
    EXPECT_EQ(unlocked["command"].asString(), "unlockachivement");
    EXPECT_TRUE(unlocked["value"].isString());
    EXPECT_TRUE(unlocked["subvalue"].isInt());
    EXPECT_EQ(unlocked.size(), 3u);
}

// --- Online win: leaderboard, win achievements, win progress ---

struct WinCase
{
    const char* name;
    int wins;
    std::vector<int> preset;
    Lines sent;
};

class OnlineWinReports : public ReportsTest, public ::testing::WithParamInterface<WinCase>
{
};

// The leaderboard call sends the score and any win unlock that is due; the second call adds the
// progress. The 0 passed to it is not the reported value: "FirstWin" expects a progress of 1,
// which is the win total.
TEST_P(OnlineWinReports, LeaderboardThenAchievementsThenProgress)
{
    const WinCase& c = GetParam();
    m_app->getMyInfo()->winCount = c.wins;
    presetFlags(c.preset);
    // The online result's order.
    PlayScene::sendLeaderBoardScore();
    PlayScene::sendMultiWinProgressAchievement(0);
    EXPECT_EQ(m_sent, c.sent);
}

// Flag 0 belongs to the first win and flag 1 to the fifth. A total of 5 with neither set sends
// both unlocks, so a first win that was never reported is caught up later. The progress line
// carries no flag and is repeated at each positive total.
INSTANTIATE_TEST_SUITE_P(
    Reports, OnlineWinReports,
    ::testing::Values(
        WinCase{"FirstWin",
                1,
                {},
                {"leaderboard 1", unlock("achievement_first_win", 1), unlock("achievement_win_progress", 1)}},
        WinCase{"FourthWin", 4, {0}, {"leaderboard 4", unlock("achievement_win_progress", 4)}},
        WinCase{"FifthWinFirstNeverSent",
                5,
                {},
                {"leaderboard 5", unlock("achievement_first_win", 5), unlock("achievement_5_win", 5),
                 unlock("achievement_win_progress", 5)}},
        WinCase{"FifthWinFirstAlreadySent",
                5,
                {0},
                {"leaderboard 5", unlock("achievement_5_win", 5), unlock("achievement_win_progress", 5)}},
        WinCase{"LaterWinBothSent", 12, {0, 1}, {"leaderboard 12", unlock("achievement_win_progress", 12)}},
        // No progress report for a zero total; the score goes out regardless.
        WinCase{"NoWins", 0, {}, {"leaderboard 0"}}),
    caseName<WinCase>);

// --- Online counters after the local player's turn ---

struct Counts
{
    int holeIn;
    int spin;
    int angle;
};

// One turn of the local player: the totals before it, what happened, the totals expected after it
// and the commands expected in order.
struct PocketCase
{
    const char* name;
    Counts before;
    // Added to the plain total, and also to the spin or angle total when that control was used.
    // With 3 pocketed and the angle mode used, {0, 0, 0} becomes {3, 0, 3}.
    int pocketed;
    bool spinUsed;
    bool angleModeUsed;
    Counts after;
    Lines sent; // empty: nothing saved either
};

// The counters need neither table nor HUD: a scene never initialised will do.
class BareScene : public PlayScene
{
public:
    BareScene() = default;
};

class PocketCounts : public ReportsTest, public ::testing::WithParamInterface<PocketCase>
{
};

TEST_P(PocketCounts, AddsSavesAndReports)
{
    const PocketCase& c = GetParam();
    save().setHoleInCnt(c.before.holeIn);
    save().setSpinHoleInCnt(c.before.spin);
    save().setAngleHoleInCnt(c.before.angle);
    // Read after the setters and before the call, so the comparison further down covers what the
    // call alone does to the file.
    const std::string fileBefore = readFile(dataPath(SaveDataFile::FILE_NAME));

    // Through the match manager's view of its host.
    BareScene* scene = new BareScene();
    static_cast<MatchHost*>(scene)->savePocketCounts(c.pocketed, c.spinUsed, c.angleModeUsed);
    // Given up before the checks: the new totals have to live in the save data, not in the scene.
    scene->release();

    EXPECT_EQ(save().getHoleInCnt(), c.after.holeIn);
    EXPECT_EQ(save().getSpinHoleInCnt(), c.after.spin);
    EXPECT_EQ(save().getAngleHoleInCnt(), c.after.angle);
    EXPECT_EQ(m_sent, c.sent);
    if (c.sent.empty()) {
        EXPECT_EQ(readFile(dataPath(SaveDataFile::FILE_NAME)), fileBefore);
    } else {
        // Loaded into a fresh object, so these values can come from the file alone and not from
        // the totals in memory.
        SaveData stored;
        ASSERT_TRUE(SaveDataFile::load(stored));
        EXPECT_EQ(stored.getHoleInCnt(), c.after.holeIn);
        EXPECT_EQ(stored.getSpinHoleInCnt(), c.after.spin);
        EXPECT_EQ(stored.getAngleHoleInCnt(), c.after.angle);
    }
}

// The record goes out first, then the progress of the plain, spin and angle totals. A progress
// line depends on this turn and not just on the total: "PocketedPlain" keeps a spin total of 1 but
// sends no spin line. Using a control is enough to save, even with nothing pocketed: the spin
// total of 3 is reported again, while the plain total of 4 is not.
INSTANTIATE_TEST_SUITE_P(
    Reports, PocketCounts,
    ::testing::Values(
        PocketCase{"PocketedPlain",
                   {4, 1, 2},
                   2,
                   false,
                   false,
                   {6, 1, 2},
                   {"changejavadata 6 1 2", unlock("achievement_holein_progress", 6)}},
        PocketCase{"PocketedWithBothControls",
                   {4, 1, 2},
                   1,
                   true,
                   true,
                   {5, 2, 3},
                   {"changejavadata 5 2 3", unlock("achievement_holein_progress", 5),
                    unlock("achievement_spin_holein_progress", 2), unlock("achievement_angle_holein_progress", 3)}},
        PocketCase{"PocketedAfterAimPrecision",
                   {0, 0, 0},
                   3,
                   false,
                   true,
                   {3, 0, 3},
                   {"changejavadata 3 0 3", unlock("achievement_holein_progress", 3),
                    unlock("achievement_angle_holein_progress", 3)}},
        PocketCase{"SpinPanelOpenedNothingPocketed",
                   {4, 3, 0},
                   0,
                   true,
                   false,
                   {4, 3, 0},
                   {"changejavadata 4 3 0", unlock("achievement_spin_holein_progress", 3)}},
        // Saved and handed to the host, but a zero total is not a progress report.
        PocketCase{"SpinPanelOpenedZeroTotal", {4, 0, 0}, 0, true, false, {4, 0, 0}, {"changejavadata 4 0 0"}},
        PocketCase{"NothingHappened", {4, 3, 2}, 0, false, false, {4, 3, 2}, {}}),
    caseName<PocketCase>);

// A plain TEST, since the fixture's SetUp would create the manager whose absence is the point
// here. The senders have to notice that and return without a command.
TEST(ReportsWithoutManager, SendNothing)
{
    // Removes a manager that an earlier test may have left behind, before the host starts
    // recording.
    AppManager::resetSingleton();
    host::RecordingHost host;
    PlayScene::sendSingleAchievement();
    PlayScene::sendLeaderBoardScore();
    PlayScene::sendMultiWinProgressAchievement(0);
    PlayScene::sendMultiHoleInProgressAchievement(0);
    EXPECT_TRUE(host.gameCommands.empty());
}

} // namespace
