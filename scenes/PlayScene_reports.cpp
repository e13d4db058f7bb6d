// The play scene's reports to the game service: quest and online-win
// achievements (each sent once per installation), the leaderboard score and
// the progress reports of the online counters.
#include "scenes/PlayScene.h"

#include "app/AppManager.h"
#include "app/vxPlayGameMessage.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"
#include "app/utils.h"

#include <json/json.h>

#include <cstdint>
#include <span>

namespace {

// An achievement reported once: `flag` is its settings key number, `needed`
// the count (stages cleared, online wins) that earns it.
struct OneShotAchievement
{
    int flag;
    const char* id;
    int needed;
};

constexpr OneShotAchievement QUEST_ACHIEVEMENTS[] = {
    {2, "achievement_quest_first_win", 1},    {3, "achievement_quest_3_clear", 3},
    {4, "achievement_quest_5_clear", 5},      {5, "achievement_quest_10_clear", 10},
    {6, "achievement_quest_50_clear", 50},    {7, "achievement_quest_100_clear", 100},
    {8, "achievement_quest_200_clear", 200},  {9, "achievement_quest_300_clear", 300},
    {10, "achievement_quest_400_clear", 400}, {11, "achievement_quest_500_clear", 500},
};

constexpr OneShotAchievement ONLINE_WIN_ACHIEVEMENTS[] = {
    {0, "achievement_first_win", 1},
    {1, "achievement_5_win", 5},
};

void sendUnlock(const char* id, int progress)
{
    Json::Value command(Json::objectValue);
    command["command"] = "unlockachivement";
    command["value"] = id;
    command["subvalue"] = progress;
    vxPlayGameMessage(command);
}

// Sends every row not yet reported whose `needed` is reached by `count`, in
// table order, with `progress` as the host's progress value. The flag is set
// as soon as the command is handed over: the host's answer is not awaited.
void sendOneShots(std::span<const OneShotAchievement> rows, int64_t count, int progress)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (app == nullptr)
        return;
    for (const OneShotAchievement& row : rows) {
        if (app->getAchivRegistered(row.flag) || count < row.needed)
            continue;
        sendUnlock(row.id, progress);
        app->setAchivRegistered(row.flag, true);
    }
}

// Progress reports carry the running total and go out every time it is above 0.
void sendProgress(const char* id, int count)
{
    if (count > 0)
        sendUnlock(id, count);
}

int onlineWins()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    PlayerDataInfo* mine = app ? app->getMyInfo() : nullptr;
    return mine ? mine->winCount : 0;
}

SaveData* saveData()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getSaveData() : nullptr;
}

} // namespace

void PlayScene::sendSingleAchievement()
{
    SaveData* save = saveData();
    if (save == nullptr)
        return;
    // The clear index is 0-based (-1 before the first clear), so index c means c + 1 stages cleared.
    const int clearIndex = save->getClearQuestIndex();
    sendOneShots(QUEST_ACHIEVEMENTS, int64_t{clearIndex} + 1, clearIndex);
}

void PlayScene::sendLeaderBoardScore()
{
    if (AppManager::sharedAppManagerIfExists() == nullptr)
        return;
    Json::Value command(Json::objectValue);
    command["command"] = "changeleaderboard";
    command["value"] = onlineWins();
    vxPlayGameMessage(command);
    sendMultiAchievement();
}

void PlayScene::sendMultiAchievement()
{
    const int wins = onlineWins();
    sendOneShots(ONLINE_WIN_ACHIEVEMENTS, wins, wins);
}

void PlayScene::sendMultiWinProgressAchievement(int)
{
    sendProgress("achievement_win_progress", onlineWins());
}

void PlayScene::sendMultiHoleInProgressAchievement(int)
{
    if (SaveData* save = saveData())
        sendProgress("achievement_holein_progress", save->getHoleInCnt());
}

void PlayScene::sendMultiSpinHoleInProgressAchievement(int)
{
    if (SaveData* save = saveData())
        sendProgress("achievement_spin_holein_progress", save->getSpinHoleInCnt());
}

void PlayScene::sendMultiAngleHoleInPorgressAchievement(int)
{
    if (SaveData* save = saveData())
        sendProgress("achievement_angle_holein_progress", save->getAngleHoleInCnt());
}

void PlayScene::savePocketCounts(int pocketed, bool spinUsed, bool angleModeUsed)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    SaveData* save = app ? app->getSaveData() : nullptr;
    if (save == nullptr)
        return;
    if (pocketed > 0)
        save->setHoleInCnt(utils::saturatingAdd(save->getHoleInCnt(), pocketed));
    if (spinUsed)
        save->setSpinHoleInCnt(utils::saturatingAdd(save->getSpinHoleInCnt(), pocketed));
    if (angleModeUsed)
        save->setAngleHoleInCnt(utils::saturatingAdd(save->getAngleHoleInCnt(), pocketed));
    if (pocketed <= 0 && !spinUsed && !angleModeUsed)
        return;
    // A turn with a control used but nothing pocketed still saves and reports
    // the unchanged totals.
    app->saveSaveData();
    app->setMyWinLose();
    if (pocketed > 0)
        sendMultiHoleInProgressAchievement(pocketed);
    if (spinUsed)
        sendMultiSpinHoleInProgressAchievement(pocketed);
    if (angleModeUsed)
        sendMultiAngleHoleInPorgressAchievement(pocketed);
}
