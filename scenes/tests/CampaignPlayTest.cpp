// The committed campaign struck through the play scene as a player strikes it:
// each stage's stored solution entered with the scene's aim, spin and power,
// the stage-clear screen's next button taking the player on. The stage tools
// replay the same shots on the bare table; this catches what the scene adds
// (layout, covers, blocks, turn ends, progress).
//
// POCKETPOOL_QUEST_STAGES widens the run in turn: "all", "FIRST-LAST" or one
// stage number (target quest_campaign_play_check plays all).
#include "scenes/tests/PlaySceneFixture.h"

#include "quest/QuestFile.h"
#include "quest/QuestShot.h"
#include "tools/quest/CampaignFiles.h"
#include "tools/quest/QuestFileWriter.h"

#include "app/SaveData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string ASSETS = POCKETPOOL_QUEST_ASSETS;

// A shot runs for at most 30 s of play; the start banner takes 1.8 s.
constexpr int SHOT_FRAMES = 60 * 30;
constexpr int BANNER_FRAMES = 60 * 5;

class CampaignPlay : public PlaySceneTest
{
protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            writePicture("game/mission00" + std::to_string(i) + ".png", 200, 30);
            writePicture("game/mission_icon00" + std::to_string(i) + ".png", 50, 50);
            writePicture("game/ui_move00" + std::to_string(i) + ".png", 60, 60);
        }
        for (int i = 0; i < 5; ++i) {
            writePicture("game/block00" + std::to_string(i) + ".png", 99, 99);
            writePicture("game/block10" + std::to_string(i) + ".png", 90, 90);
        }
        writePicture("game/que_holecover.png", 40, 40);
        for (const char* file :
             {"game/ui_info001.png", "game/ui_text_stage.png", "game/ui_text_turn.png", "game/ball0.png",
              "game/ui_text_x.png", "game/ui_text_mission.png", "game/text_over.png", "game/text_clear.png"})
            writePicture(file, 30, 20);

        // The quest file as the build writes it, from the committed source.
        std::string error;
        ASSERT_TRUE(QuestFileWriter::writeFromSource(ASSETS + "/stages.txt", resPath(QuestFile::PATH), error)) << error;
        stageCount = QuestFile::stageCount(readFile(resPath(QuestFile::PATH)));
        ASSERT_TRUE(CampaignFiles::readSolutions(ASSETS + "/solutions.txt", solutions, error)) << error;
        ASSERT_EQ(static_cast<int>(solutions.size()), stageCount);
        VarList::getInstance()->setSVR_Quest_Cnt(stageCount);
        // The review popup that follows clears from stage 20 on would take the touches.
        app->setReviewClicked(true);
    }
    void TearDown() override
    {
        PlaySceneTest::TearDown();
        PlayScene::setUp(MatchSetup());
    }

    SaveData* save() { return app->getSaveData(); }

    // Stage `number` (from 1) opened from the map by a player who has reached it.
    void startAt(int number)
    {
        save()->setQuestIndex(number - 1);
        save()->setClearQuestIndex(number - 2);
        director()->runWithScene(PlayScene::scene(MatchSetup::quest(number - 1)));
        frames(1);
        play = dynamic_cast<PlayScene*>(director()->getRunningScene()->getChildren().front());
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }
    // Frames until the shot or the banner is over: aiming again, or the result.
    void settle(int limit)
    {
        for (int i = 0; i < limit && manager->state != GST_AIM && manager->state != GST_RESULT; ++i)
            frames(1);
    }
    // Plays the stored solution of the stage on screen, `number` (from 1),
    // and checks that it clears and moves the saved progress on.
    void clearStage(int number)
    {
        SCOPED_TRACE(testing::Message() << "stage " << number);
        settle(BANNER_FRAMES);
        ASSERT_EQ(manager->state, GST_AIM);
        ASSERT_EQ(play->getStageLabel()->getString(), std::to_string(number));
        const std::vector<QuestShot>& shots = solutions[static_cast<size_t>(number - 1)];
        for (size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "shot " << i + 1 << " of " << shots.size());
            ASSERT_EQ(manager->state, GST_AIM) << "the stage ended before its last stored shot";
            const QuestShot& shot = shots[i];
            manager->setSpin(shot.spinX, shot.spinY);
            manager->setCueRotate(shot.dirX, shot.dirY, std::atan2(shot.dirY, shot.dirX) * 57.29578f);
            manager->setPower(shot.power);
            for (int f = 0; f < SHOT_FRAMES && manager->state == GST_SHOT; ++f)
                frames(1);
            settle(SHOT_FRAMES);
        }
        ASSERT_EQ(manager->state, GST_RESULT) << "shots left: " << play->getShotsLabel()->getString();
        ASSERT_TRUE(manager->localWon) << "the stage was lost";
        EXPECT_TRUE(play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->isVisible());
        EXPECT_EQ(save()->getQuestIndex(), number);
        EXPECT_EQ(save()->getClearQuestIndex(), number - 1);
        EXPECT_EQ(PlayScene::m_stageidx, number);
        EXPECT_EQ(play->getStageNextButton()->isVisible(), number < stageCount);
    }
    // Stages `first` to `last` in turn, each reached by the next button.
    void playInTurn(int first, int last)
    {
        const int hearts = save()->getHeartCnt();
        startAt(first);
        for (int number = first; number <= last; ++number) {
            clearStage(number);
            if (HasFatalFailure())
                return;
            if (number < last)
                play->OnClick_stageclear_next(nullptr, nullptr, CLICK_ENDED, 0, true);
        }
        EXPECT_EQ(save()->getHeartCnt(), hearts);
    }

    int stageCount = 0;
    std::vector<std::vector<QuestShot>> solutions;
};

// "all", "FIRST-LAST" or "N"; the teaching stages and the first drawn ones when unset.
bool stagesToPlay(int count, int& first, int& last)
{
    first = 1;
    last = std::min(20, count);
    const char* text = std::getenv("POCKETPOOL_QUEST_STAGES");
    if (!text || !*text)
        return true;
    if (std::string(text) == "all") {
        last = count;
        return true;
    }
    char tail = 0;
    const int read = std::sscanf(text, "%d-%d%c", &first, &last, &tail);
    if (read == 1 && std::sscanf(text, "%d%c", &first, &tail) == 1)
        last = first;
    else if (read != 2)
        return false;
    return first >= 1 && first <= last && last <= count;
}

TEST_F(CampaignPlay, StoredSolutionsClearTheStagesInTurn)
{
    int first = 0, last = 0;
    ASSERT_TRUE(stagesToPlay(stageCount, first, last))
        << "POCKETPOOL_QUEST_STAGES: \"all\", \"FIRST-LAST\" or one stage, from 1 to " << stageCount;
    playInTurn(first, last);
}

class CampaignSpread : public CampaignPlay, public ::testing::WithParamInterface<int>
{
};

// Later stages, with more balls, blocks and covered pockets and fewer spare shots.
TEST_P(CampaignSpread, StoredSolutionClearsTheStage)
{
    ASSERT_LE(GetParam(), stageCount);
    playInTurn(GetParam(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(CampaignPlay, CampaignSpread, ::testing::Values(100, 250, 400, 550, 700),
                         [](const ::testing::TestParamInfo<int>& p) { return "Stage" + std::to_string(p.param); });

} // namespace
