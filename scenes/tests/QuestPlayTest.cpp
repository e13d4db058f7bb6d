/*
 * Runs quest stages through the play scene and checks what the player, the table and the save data
 * see. The usual path is that entry() builds a stage's text, writeStages() encodes it to the quest
 * file, startQuest() opens a stage and fetches the scene and its manager, aimAt() waits out the
 * start banner, and shoot() strikes and runs frames until the shot is over. The tests share those
 * two pointers through the fixture, so nothing may touch them before a stage was started. Tables
 * of cases cover shot results, progress and load errors, and one test compares the game's table
 * with the stage tool's.
 */
#include "match/tests/MatchTestAccess.h"
#include "scenes/tests/PlaySceneFixture.h"

#include "match/MatchBall.h"
#include "quest/BlockRecord.h"
#include "quest/QuestFile.h"
#include "quest/QuestShot.h"
#include "quest/QuestTable.h"

#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace {

// Cue ball at file (378, 481) = (250, 363) px and a ball at file (190, 481) =
// (109, 363) px in front of it: struck left, the ball drops into pocket 1.
const QuestShot LEFT{-1.0f, 0.0f, 30, 0.0f, 0.0f};
// The same direction struck softly: the cue ball stops short of the ball.
const QuestShot SOFT{-1.0f, 0.0f, 2, 0.0f, 0.0f};

// Builds one stage entry in file order: mission, shots, cue ball place, key ball as number|x|y,
// ball count with x|y pairs, six pocket flags, then the blocks. Blocks are a count of squares with
// x|y|hits for each, then the same for circles, so "0|0" means none and "1|280|481|1|0" is one
// square at (280, 481) that takes one hit.
std::string entry(int mission, int shots, const std::string& balls, const std::string& pockets = "1|1|1|1|1|1",
                  const std::string& key = "0|0|0", const std::string& blocks = "0|0")
{
    // The cue ball's place is fixed here because LEFT and SOFT are tuned to it; moving it would
    // change what both shots hit.
    return std::to_string(mission) + "|" + std::to_string(shots) + "|378|481|" + key + "|" + balls + "|" + pockets +
           "|" + blocks;
}

// A stage that only fills its place in the file (7 shots, one ball far from the cue).
const std::string FILLER = entry(0, 7, "1|300|800");

// Fixture for the quest tests: it supplies the pictures and the quest file and keeps the running
// scene and its manager at hand. Tests that need a special save state set it through save() before
// they call the step that reads it.
class QuestPlayTest : public PlaySceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the pictures written below build on what it
        // prepares.
        PlaySceneTest::SetUp();
        // Distinct sizes tell the frames apart.
        writePicture("game/mission000.png", 200, 30);
        // The file numbers do not follow the mission numbers: mission 1 shows mission002 and is
        // recognised by its width of 210.
        writePicture("game/mission002.png", 210, 30);
        writePicture("game/mission001.png", 220, 30);
        writePicture("game/mission_icon000.png", 50, 50);
        writePicture("game/mission_icon002.png", 52, 52);
        writePicture("game/mission_icon001.png", 54, 54);
        // The two block picture sets differ in size, yet a block must come out 74.25 px wide: 99 *
        // 0.75 and 90 * 0.825 both give that, so a scale fixed for one set would show up with the
        // other.
        for (int i = 0; i < 5; ++i) {
            writePicture("game/block00" + std::to_string(i) + ".png", 99, 99);
            writePicture("game/block10" + std::to_string(i) + ".png", 90, 90);
        }
        writePicture("game/que_holecover.png", 40, 40);
        writePicture("game/ui_move000.png", 60, 60);
        writePicture("game/ui_move002.png", 60, 60);
        for (const char* file :
             {"game/ui_info001.png", "game/ui_text_stage.png", "game/ui_text_turn.png", "game/ball0.png",
              "game/ui_text_x.png", "game/ui_text_mission.png", "game/text_over.png", "game/text_clear.png"})
            writePicture(file, 30, 20);
    }
    void TearDown() override
    {
        PlaySceneTest::TearDown();
        // The setup is handed over through a static call, so a default one is put back here;
        // otherwise the quest setup of this test could reach the next one.
        PlayScene::setUp(MatchSetup());
    }

    // Writes the stages in order as the quest file. A stage's place in the vector is the index
    // that startQuest() takes, and each entry, the last included, ends with a comma and a line
    // break.
    void writeStages(const std::vector<std::string>& stages)
    {
        std::string text;
        for (const std::string& stage : stages)
            text += stage + ",\n";
        writeFile(resPath(QuestFile::PATH), QuestFile::encode(text));
    }

    // Starts stage `index` as the stage map does, and runs the first frame.
    void startQuest(int index)
    {
        director()->runWithScene(PlayScene::scene(MatchSetup::quest(index)));
        // The frame has to run before the running scene is asked for below, so that the new scene
        // is in place and has done its first update.
        frames(1);
        play = dynamic_cast<PlayScene*>(director()->getRunningScene()->getChildren().front());
        // A failed ASSERT returns from this helper alone; the calling test goes on with its next
        // line.
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }
    // Stage `index` of `stages`, past the start banner.
    void aimAt(const std::vector<std::string>& stages, int index = 0)
    {
        writeStages(stages);
        startQuest(index);
        // 120 frames are 2 s at 60 frames a second, enough to outlast the start banner, which ends
        // at 1.8 s.
        frames(120);
        ASSERT_EQ(manager->state, GST_AIM);
    }
    // Strikes as a player does and lets the balls stop.
    void shoot(const QuestShot& shot)
    {
        // The direction is given twice, as a vector and as an angle in degrees; 57.29578 is 180 /
        // pi. For LEFT, atan2(0, -1) is pi, which gives 180 degrees.
        manager->setCueRotate(shot.dirX, shot.dirY, std::atan2(shot.dirY, shot.dirX) * 57.29578f);
        manager->setSpin(shot.spinX, shot.spinY);
        // Power is set last because the loop below runs only while the state is GST_SHOT: by then
        // the strike must have started, with its direction and spin already in place.
        manager->setPower(shot.power);
        // The limit of 1800 frames, 30 s of play, keeps a shot that never settles from hanging the
        // run. Reaching it reports nothing here, so the tests check the state or the result
        // themselves.
        for (int i = 0; i < 60 * 30 && manager->state == GST_SHOT; ++i)
            frames(1);
    }
    SaveData* save() { return app->getSaveData(); }
    bool layerShown(int layer) { return play->getLayer(layer)->isVisible(); }
    std::string shotsText() { return play->getShotsLabel()->getString(); }
    // Block pictures on the ball layer.
    std::vector<TiledSprite*> blocks()
    {
        // User data tells a block picture from other tiled sprites on the layer, since a block's
        // picture carries its BlockRecord there. The result keeps the order of the layer's
        // children, which lets a test match entry 0 to the first block laid out.
        std::vector<TiledSprite*> found;
        for (engine::Node* child : play->getLayer(PlayScene::LAYER_BALLS)->getChildren())
            if (auto* picture = dynamic_cast<TiledSprite*>(child); picture && picture->getUserData())
                found.push_back(picture);
        return found;
    }
    b2Vec2 ballPx(int ball)
    {
        GameEngine* table = manager->getEngine();
        return table->getBallPosPx(ball);
    }
    // The one visible move item button: 0 available, 1 none left, 2 in use; -1 none.
    int moveButtonShown()
    {
        // Looks at all three buttons instead of stopping at the first visible one, so that two
        // shown at once fail the test.
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (play->getMoveItemButton(i)->isVisible()) {
                EXPECT_EQ(shown, -1) << "two move item buttons at once";
                shown = i;
            }
        return shown;
    }
};

// The scene and the quest data each have their own scrambling routine, and text written by one
// must be readable by the other. Both work in place on the buffer and keep its length, so the
// strings can be compared byte for byte. The inequality rules out routines that agree merely
// because they change nothing.
TEST(PlaySceneScramble, MatchesTheQuestRecordsBothWays)
{
    const std::string text = "3|0|1,\"#x\"";
    std::string scene = text, record = text;
    PlayScene::encBytes(scene.data(), int(scene.size()));
    QuestData::encBytes(record.data(), int(record.size()));
    EXPECT_EQ(scene, record);
    EXPECT_NE(scene, text);
    PlayScene::decBytes(scene.data(), int(scene.size()));
    EXPECT_EQ(scene, text);
}

TEST_F(QuestPlayTest, HudShowsStageShotsMissionCoversAndTheMoveItem)
{
    // Two fillers put the tested stage at index 2, which the HUD shows counted from one, as "3".
    // Its 6 shots differ from the fillers' 7, so reading the wrong entry would be noticed.
    writeStages({FILLER, FILLER, entry(1, 6, "1|300|800", "1|0|2|1|1|-1", "8|190|481")});
    startQuest(2);
    EXPECT_TRUE(layerShown(PlayScene::LAYER_POCKET_COVERS));
    EXPECT_EQ(play->getTimerBar(0), nullptr);
    EXPECT_EQ(play->getStageLabel()->getString(), "3");
    EXPECT_EQ(shotsText(), "6");
    struct Place
    {
        const char* name;
        engine::Node* node;
        float x, y;
    };
    // Places are world positions in pixels. The mission picture is written as an offset from the
    // stage panel's place and works out to (127, 746).
    const Place places[] = {
        {"stage panel", play->getStagePanel(), 120, 760},
        {"mission panel", play->getMissionPanel(), 360, 760},
        {"mission picture", play->getMissionPicture(), 120 - 115 + 122, 760 - 35 + 21},
        {"move item", play->getMoveItemButton(0), 445, 596},
        {"no move item", play->getMoveItemButton(1), 445, 596},
        {"move item in use", play->getMoveItemButton(2), 445, 596},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_NE(place.node, nullptr);
        const engine::Vec2 p = worldPos(place.node);
        EXPECT_NEAR(p.x, place.x, 0.01f);
        EXPECT_NEAR(p.y, place.y, 0.01f);
    }
    // Only pocket flag 1 leaves a pocket open.
    const bool covered[6] = {false, true, true, false, false, true};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        engine::Sprite* cover = play->getCover(p);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->isVisible(), covered[p]);
        EXPECT_EQ(worldPos(cover), PlayScene::pocketCentre(p));
    }
    // Mission 1 shows the second picture of each list: "mission002", "mission_icon002".
    EXPECT_EQ(play->getMissionPicture()->getTileIndex(), 1);
    EXPECT_EQ(play->getMissionPicture()->getContentSize().width, 210.0f);
    EXPECT_EQ(play->getMissionIcon()->getContentSize().width, 52.0f);
    EXPECT_EQ(moveButtonShown(), 0);
    // The test sets no count, so 2 is what the save data holds at the start. The label must hang
    // on the button that is showing, or it would vanish with a hidden one.
    EXPECT_EQ(play->getMoveItemCountLabel()->getString(), "2");
    EXPECT_EQ(play->getMoveItemCountLabel()->getParent(), play->getMoveItemButton(0));
}

TEST_F(QuestPlayTest, CoversBlinkThreeTimesThenStayAndTheIconPulsesAfterTheBanner)
{
    // Pocket 0 is flagged 0 to get a cover to watch. The frame counts below add up from the
    // scene's start, including the one frame that startQuest() runs.
    writeStages({entry(2, 4, "1|300|800", "0|1|1|1|1|1")});
    startQuest(0);
    engine::Sprite* cover = play->getCover(0);
    frames(17); // about 0.3 s: fading back in
    EXPECT_LT(cover->getOpacity(), 255);
    // 78 frames have now run, 1.3 s: the blinking is over but the banner is still up, which the
    // state check below relies on.
    frames(60); // past 1.2 s
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->getOpacity(), 255);
    EXPECT_EQ(cover->getNumberOfRunningActions(), 0u);

    EXPECT_EQ(manager->state, GST_START_SHOWN);
    TiledSprite* icon = play->getMissionIcon();
    EXPECT_EQ(icon->getTileIndex(), 2);
    // This makes 113 frames, about 1.88 s, just past the banner and early enough to catch the icon
    // while it is enlarged.
    frames(35); // the banner ends at 1.8 s
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_GT(icon->getScale(), 1.0f);
    // Another 1.5 s lets the pulse finish; the icon must return to its exact scale and colour with
    // no action left running.
    frames(90);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
    EXPECT_EQ(icon->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

// In mission 1 the ball list has no entry for the black ball, which comes from the key ball
// fields, so list positions and ball numbers part after the seventh. The eighth pair, at file x
// 150 + 40 * 7 = 430, belongs to ball 9 and the ninth, at 470, to ball 10.
TEST_F(QuestPlayTest, MissionOneListSkipsTheBlackAndTheKeyBallStandsAlone)
{
    std::string balls = "9";
    for (int i = 0; i < 9; ++i)
        balls += "|" + std::to_string(150 + 40 * i) + "|700";
    aimAt({entry(1, 3, balls, "1|1|1|1|1|1", "8|300|300")});
    GameEngine* table = manager->getEngine();
    const int listed[9] = {1, 2, 3, 4, 5, 6, 7, 9, 10};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(listed[i]);
        EXPECT_TRUE(table->getBallData(listed[i])->onTable);
        EXPECT_FLOAT_EQ(ballPx(listed[i]).x, QuestData::fileToX(150 + 40 * i));
        EXPECT_FLOAT_EQ(ballPx(listed[i]).y, QuestData::fileToY(700));
        EXPECT_TRUE(manager->getBall(listed[i])->getBallNode()->isVisible());
    }
    EXPECT_TRUE(table->getBallData(8)->onTable);
    EXPECT_FLOAT_EQ(ballPx(8).x, QuestData::fileToX(300));
    EXPECT_FLOAT_EQ(ballPx(8).y, QuestData::fileToY(300));
    EXPECT_TRUE(manager->getBall(8)->getBallNode()->isVisible());
    // Balls the stage does not name must be off the table, hidden together with their shadows, and
    // waiting at their parking places.
    for (int b = 11; b <= 15; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(table->getBallData(b)->onTable);
        EXPECT_FALSE(manager->getBall(b)->getBallNode()->isVisible());
        EXPECT_FALSE(manager->getBall(b)->getShadow()->isVisible());
        EXPECT_NEAR(ballPx(b).x, GameManager::getParkingPos(b).x, 0.01f);
        EXPECT_NEAR(ballPx(b).y, GameManager::getParkingPos(b).y, 0.01f);
    }
    EXPECT_FLOAT_EQ(ballPx(0).x, QuestData::fileToX(378));
    // The cue points at the black ball.
    const b2Vec2 toBlack = ballPx(8) - ballPx(0);
    // The cross product is zero when the cue lies on the line through both balls, with a tolerance
    // that grows with their distance. It is also zero for a cue pointing the other way, so the dot
    // product below must be positive.
    EXPECT_NEAR(cue()->dirX * toBlack.y - cue()->dirY * toBlack.x, 0.0f, 1e-3f * toBlack.Length());
    EXPECT_GT(cue()->dirX * toBlack.x + cue()->dirY * toBlack.y, 0.0f);
}

// One layout serves all missions: mission 0 aims at the nearest ball, mission 2 at the lowest
// number and mission 1 at the key ball. In file units ball 2 is 78 from the cue ball and ball 1
// about 370, so nearest and lowest give different answers.
TEST_F(QuestPlayTest, CueAimsAtTheTargetBallOfTheMission)
{
    // Balls 1 and 2: ball 2 is nearer the cue ball.
    const std::string balls = "2|190|800|300|481";
    struct Case
    {
        int mission;
        int target;
    };
    aimAt({entry(0, 3, balls)});
    for (const Case c : {Case{0, 2}, Case{2, 1}, Case{1, 8}}) {
        SCOPED_TRACE(c.mission);
        // The loaded quest data is changed in place and initGame() lays the table out from it,
        // which avoids writing a file and starting a scene for each mission.
        play->getQuestData().missionKind = c.mission;
        play->getQuestData().keyBall = 8;
        play->getQuestData().keyBallX = 200.0f;
        play->getQuestData().keyBallY = 200.0f;
        manager->initGame();
        EXPECT_EQ(manager->getEngine()->getTargetBall(), c.target);
        const b2Vec2 to = ballPx(c.target) - ballPx(0);
        EXPECT_NEAR(cue()->dirX * to.y - cue()->dirY * to.x, 0.0f, 1e-3f * to.Length());
    }
}

// One shot on one stage and the outcome it must have. The stage text is built by entry(), and the
// name becomes part of the test's name.
struct ShotCase
{
    const char* name;
    std::string stage;
    QuestShot shot;
    int result;             // 0 play on, 10 cleared, 20 failed
    const char* shotsAfter; // the HUD's count: a clear leaves the cleared stage's there
};

class QuestShots : public QuestPlayTest, public ::testing::WithParamInterface<ShotCase>
{
};

TEST_P(QuestShots, EndTheStageAsTheMissionSays)
{
    const ShotCase& c = GetParam();
    // The filler gives a clear somewhere to go: the stage index can move to 1 and a next stage
    // exists to be loaded.
    aimAt({c.stage, FILLER});
    const int shotsBefore = play->getQuestData().shotsLeft;
    const int hearts = save()->getHeartCnt();
    shoot(c.shot);
    EXPECT_EQ(shotsText(), c.shotsAfter);
    // No outcome of a shot costs a heart by itself; hearts are spent by the retry on the game-over
    // screen.
    EXPECT_EQ(save()->getHeartCnt(), hearts);
    switch (c.result) {
    case 0:
        EXPECT_EQ(manager->state, GST_AIM);
        // Playing on costs exactly one shot, and the cue must be back for the next one.
        EXPECT_EQ(play->getQuestData().shotsLeft, shotsBefore - 1);
        EXPECT_FALSE(layerShown(PlayScene::LAYER_GAME_OVER));
        EXPECT_FALSE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
        EXPECT_TRUE(shooter()->cue->getCuePicture()->isVisible());
        break;
    case 10:
        EXPECT_EQ(manager->state, GST_RESULT);
        EXPECT_TRUE(manager->localWon);
        EXPECT_TRUE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
        EXPECT_FALSE(layerShown(PlayScene::LAYER_GAME_OVER));
        EXPECT_EQ(countSound("WIN"), 1);
        // The index already names the next stage while the clear screen is up, although the HUD
        // still shows the cleared one.
        EXPECT_EQ(PlayScene::m_stageidx, 1);
        break;
    default:
        EXPECT_EQ(manager->state, GST_RESULT);
        EXPECT_FALSE(manager->localWon);
        EXPECT_TRUE(layerShown(PlayScene::LAYER_GAME_OVER));
        EXPECT_FALSE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
        // Reloaded for the retry.
        EXPECT_EQ(play->getQuestData().shotsLeft, shotsBefore);
        // A failure keeps the index where it was, so a retry plays the same stage.
        EXPECT_EQ(PlayScene::m_stageidx, 0);
        break;
    }
}

// LEFT drops the ball in front into pocket 1, so the second pocket flag decides the cases about
// covers. With flag 0 the shot fails although it empties the table, and the reload brings the HUD
// back to 3; with flag 2 it clears and leaves 2. The mission 2 cases swap the two places: with
// ball 1 in front play goes on with 2 shots, with ball 2 in front the stage fails.
INSTANTIATE_TEST_SUITE_P(
    QuestPlay, QuestShots,
    ::testing::Values(
        ShotCase{"LastBallPottedClears", entry(0, 3, "1|190|481"), LEFT, 10, "2"},
        ShotCase{"CoveredPocketFailsEvenWhenItClears", entry(0, 3, "1|190|481", "1|0|1|1|1|1"), LEFT, 20, "3"},
        ShotCase{"PocketFlagTwoCoversWithoutFailing", entry(0, 3, "1|190|481", "1|2|1|1|1|1"), LEFT, 10, "2"},
        ShotCase{"BallLeftOnTheTablePlaysOn", entry(0, 3, "2|190|481|300|800"), LEFT, 0, "2"},
        ShotCase{"LastShotWithoutClearFails", entry(0, 1, "2|190|481|300|800"), LEFT, 20, "1"},
        ShotCase{"MissWithShotsLeftPlaysOn", entry(0, 3, "1|190|481"), SOFT, 0, "2"},
        ShotCase{"MissOnTheLastShotFails", entry(0, 1, "1|190|481"), SOFT, 20, "1"},
        ShotCase{"StageWithoutShotsFailsAtTheFirstMiss", entry(0, 0, "1|190|481"), SOFT, 20, "0"},
        ShotCase{"BlackAlonePottedClears", entry(1, 3, "1|300|800", "1|1|1|1|1|1", "8|190|481"), LEFT, 10, "2"},
        ShotCase{"OtherBallThanTheBlackFails", entry(1, 3, "1|190|481", "1|1|1|1|1|1", "8|300|800"), LEFT, 20, "3"},
        ShotCase{"BlackMissedPlaysOn", entry(1, 3, "1|300|800", "1|1|1|1|1|1", "8|190|481"), SOFT, 0, "2"},
        ShotCase{"LowestBallFirstPlaysOn", entry(2, 3, "2|190|481|300|800"), LEFT, 0, "2"},
        ShotCase{"HigherBallFirstFails", entry(2, 3, "2|300|800|190|481"), LEFT, 20, "3"}),
    [](const ::testing::TestParamInfo<ShotCase>& p) { return std::string(p.param.name); });

// Plays the same shots on the game's table and on a QuestTable made from the same entry and
// compares the results without tolerance. A tiny difference in one shot would grow with each later
// collision, so both tables are left as they are between shots.
TEST_F(QuestPlayTest, ShotsRunBitForBitAsOnTheStageToolsTable)
{
    // A stored solution only holds in the game if the game's table meets it exactly as the solver's did.
    const std::string stage = entry(0, 9, "5|250|650|280|700|220|700|250|750|310|750");
    aimAt({stage, FILLER});
    QuestData data;
    ASSERT_TRUE(data.setData(stage));
    QuestTable tools(data);

    // A unit direction towards the cluster that normalising again would move by a rounding step.
    QuestShot shot{0.0f, 0.0f, 60, 0.0f, 0.0f};
    // Tries up to 1000 angles, 0.0001 apart, and keeps the first direction that Normalize()
    // changes. In file units the nearest ball lies at (-128, 169) from the cue ball, an angle of
    // about 2.219, which is why the search starts at 2.22.
    for (int k = 0; k < 1000; ++k) {
        const float a = 2.22f + 1e-4f * static_cast<float>(k);
        b2Vec2 d(std::cos(a), std::sin(a));
        b2Vec2 n = d;
        n.Normalize();
        if (n.x != d.x || n.y != d.y) {
            shot.dirX = d.x;
            shot.dirY = d.y;
            break;
        }
    }
    // The cosine stays well away from zero over the searched angles, so a dirX of 0 means that no
    // such direction was found and the main case would go untested.
    ASSERT_NE(shot.dirX, 0.0f);
    for (const QuestShot& s :
         {shot, QuestShot{0.3f, 0.8f, 40, 20.0f, -10.0f}, QuestShot{-0.7f, -0.5f, 70, -30.0f, 30.0f},
          QuestShot{0.9f, -0.2f, 50, 0.0f, 40.0f}, QuestShot{-0.2f, 0.9f, 90, 10.0f, 0.0f}}) {
        QuestShot unit = s;
        b2Vec2 d(s.dirX, s.dirY);
        // The hand-written directions are made unit length here, while the searched one is within
        // the tolerance and passes untouched. Normalising it as well would remove the very
        // rounding step it was picked for.
        if (std::fabs(d.Length() - 1.0f) > 1e-6f) {
            d.Normalize();
            unit.dirX = d.x;
            unit.dirY = d.y;
        }
        const int expected = tools.shoot(unit);
        shoot(unit);
        GameEngine* table = manager->getEngine();
        for (int b = 0; b < GameEngine::BALL_COUNT; ++b) {
            SCOPED_TRACE(b);
            // Compared with EXPECT_EQ on purpose: a near match would not be enough for a stored
            // solution.
            EXPECT_EQ(table->getBallPosX(b), tools.engine().getBallPosX(b));
            EXPECT_EQ(table->getBallPosY(b), tools.engine().getBallPosY(b));
            EXPECT_EQ(table->getBallData(b)->onTable, tools.engine().getBallData(b)->onTable);
        }
        // A result other than 0 means the stage is over, so no further shot can be compared.
        if (expected != 0)
            break;
        ASSERT_EQ(manager->state, GST_AIM);
        frames(2);
    }
}

// Checks that the end of a turn does not lay the balls out again. SOFT stops short of ball 1, so
// its body must keep both its position and the angle of 0.5 rad given to it here, bit for bit.
TEST_F(QuestPlayTest, TurnEndLeavesTheBallsExactlyWhereTheyStopped)
{
    aimAt({entry(0, 3, "1|300|800")});
    b2Body* ball = manager->getEngine()->getBallBody(1);
    // Turned as a rolling ball would have left it; laying it out again would square it.
    const b2Vec2 place = ball->GetPosition();
    ball->SetTransform(place, 0.5f);
    shoot(SOFT);
    ASSERT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(ball->GetPosition().x, place.x);
    EXPECT_EQ(ball->GetPosition().y, place.y);
    EXPECT_EQ(ball->GetAngle(), 0.5f);
}

// Calls the pocket check directly, without playing a shot. With the flags 1|0|2|1|1|1 pocket 1 is
// the one flagged 0; ball 0 is the cue ball, and pocket 6 lies past the six flags and must be
// ignored.
TEST_F(QuestPlayTest, OnlyAnObjectBallInAPocketFlaggedZeroMarksTheShot)
{
    writeStages({entry(0, 3, "1|300|800", "1|0|2|1|1|1")});
    startQuest(0);
    struct Case
    {
        int pocket, ball;
        bool wrong;
    };
    for (const Case c :
         {Case{1, 0, false}, Case{1, 5, true}, Case{2, 5, false}, Case{0, 5, false}, Case{6, 5, false}}) {
        SCOPED_TRACE(testing::Message() << c.pocket << "/" << c.ball);
        // Reset before each case, so that a mark left by the case before cannot pass for this
        // one's result.
        manager->wrongPocket = false;
        play->questHoleCheck(c.pocket, c.ball);
        EXPECT_EQ(manager->wrongPocket, c.wrong);
    }
    // A new game clears it.
    manager->wrongPocket = true;
    manager->initGame();
    EXPECT_FALSE(manager->wrongPocket);
}

// Follows the links the engine and the scene share: the body's user data points to the picture,
// and the picture's user data to the BlockRecord that counts the hits.
TEST_F(QuestPlayTest, BlocksCarryTheirRecordsShowHitsLeftAndBreakWithoutAKnock)
{
    // A 3-hit square and a 2-hit circle clear of the balls.
    aimAt({entry(0, 3, "1|190|481", "1|1|1|1|1|1", "0|0|0", "1|250|800|3|1|400|250|2")});
    std::vector<TiledSprite*> pictures = blocks();
    ASSERT_EQ(pictures.size(), 2u);
    GameEngine* table = manager->getEngine();
    ASSERT_EQ(table->penaltyBodies.size(), 2u);
    b2Body* square = table->penaltyBodies[0];
    TiledSprite* picture = reinterpret_cast<TiledSprite*>(square->GetUserData().pointer);
    ASSERT_EQ(picture, pictures[0]);
    auto* record = static_cast<BlockRecord*>(picture->getUserData());
    EXPECT_EQ(record->shape, BlockRecord::SHAPE_SQUARE);
    EXPECT_EQ(record->hitsLeft, 3);
    EXPECT_TRUE(record->standing);
    EXPECT_FALSE(record->unbreakable);
    EXPECT_EQ(table->getPenaltyBlock(square), record);
    // The picture index is hits left minus one: 3 hits show tile 2, and the 2-hit circle below
    // shows tile 1.
    EXPECT_EQ(picture->getTileIndex(), 2);
    EXPECT_NEAR(picture->getPositionX(), QuestData::fileToX(250), 0.01f);
    EXPECT_NEAR(picture->getPositionY(), QuestData::fileToY(800), 0.01f);
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 74.25f, 0.01f);
    EXPECT_NEAR(picture->getContentSize().height * picture->getScaleY(), 74.25f, 0.01f);
    auto* round = static_cast<BlockRecord*>(pictures[1]->getUserData());
    EXPECT_EQ(round->shape, BlockRecord::SHAPE_CIRCLE);
    EXPECT_EQ(pictures[1]->getTileIndex(), 1);
    EXPECT_NEAR(pictures[1]->getContentSize().width * pictures[1]->getScaleX(), 74.25f, 0.01f);

    // What the engine does when a ball leaves the block: count down, then tell.
    const int framesAfter[2] = {1, 0};
    for (int hit = 0; hit < 2; ++hit) {
        // The count must go down before the callback, which reads the record to choose the
        // picture: 3 becomes 2 and shows tile 1, then 1 and shows tile 0, with one knock each
        // time.
        record->hitsLeft -= 1;
        manager->onBlockBodyCollide(square);
        EXPECT_EQ(picture->getTileIndex(), framesAfter[hit]);
        EXPECT_EQ(countSound("BLOCK_COLLIDE"), hit + 1);
    }
    // With no hits left the callback must stay silent, so the number of knocks stays at 2.
    record->hitsLeft = 0;
    manager->onBlockBodyCollide(square);
    EXPECT_EQ(countSound("BLOCK_COLLIDE"), 2);
    // Removing the body has to take its picture off the ball layer too, which leaves just the
    // circle.
    table->removePenaltyBody(square, true);
    EXPECT_EQ(blocks().size(), 1u);
    EXPECT_EQ(table->getPenaltyBlock(square), nullptr);
}

// Plays a real shot into a block, where the test before drives the callback by hand. Body and
// picture must both go, and the single hit makes no knock because it leaves no hits.
TEST_F(QuestPlayTest, OneHitBlockInTheCueBallsWayBreaksAndEveryLayoutRebuildsThem)
{
    // The block stands between the cue ball and the ball: the shot breaks it and fails nothing.
    aimAt({entry(0, 3, "1|190|481", "1|1|1|1|1|1", "0|0|0", "1|280|481|1|0"), FILLER});
    ASSERT_EQ(blocks().size(), 1u);
    shoot(LEFT);
    EXPECT_EQ(manager->getEngine()->penaltyBodies.size(), 0u);
    EXPECT_TRUE(blocks().empty());
    EXPECT_EQ(countSound("BLOCK_COLLIDE"), 0);
    // A new attempt lays the block out again.
    manager->initGame();
    EXPECT_EQ(blocks().size(), 1u);
    EXPECT_EQ(manager->getEngine()->penaltyBodies.size(), 1u);
}

// Uses up two items in two rounds. Each round takes an item, drags the cue ball and puts the item
// down again; the item is counted as spent when it is taken.
TEST_F(QuestPlayTest, MoveItemPlacesTheCueBallAndIsCountedInTheSaveData)
{
    aimAt({entry(0, 3, "1|300|800")});
    save()->setMoveItemCnt(2);
    // The HUD has to be refreshed after the count is changed behind its back; the buttons and the
    // label are checked against it below.
    play->changeQuestData();
    const std::string saved = dataPath(SaveDataFile::FILE_NAME);
    std::string savedBytes = readFile(saved);

    for (int left = 1; left >= 0; --left) {
        SCOPED_TRACE(left);
        ASSERT_EQ(moveButtonShown(), 0);
        tapNode(play->getMoveItemButton(0));
        EXPECT_EQ(manager->state, GST_MOVE_BALL);
        EXPECT_TRUE(play->isMoveItemActive());
        EXPECT_EQ(moveButtonShown(), 2);
        EXPECT_EQ(save()->getMoveItemCnt(), left);
        // The save file must already differ while the ball is still in hand, so leaving the game
        // at this point would not give the item back. The bytes are read again to compare the next
        // round with this one.
        EXPECT_NE(readFile(saved), savedBytes);
        savedBytes = readFile(saved);
        // Each round has two button taps and this check follows the first: 1 sound when left is 1,
        // and 3 when left is 0.
        EXPECT_EQ(countSound("SND_normal_button"), 2 * (1 - left) + 1);
        EXPECT_FALSE(shooter()->cue->getCuePicture()->isVisible());
        // The power handle does nothing while the ball is in hand.
        EXPECT_FALSE(play->powerTouch(engine::Vec2(30.0f, 100.0f), 444.0f, CLICK_ENDED, true));
        EXPECT_EQ(manager->state, GST_MOVE_BALL);
        // A drag on the table moves the cue ball.
        const b2Vec2 before = ballPx(0);
        touchBegin(200.0f, 300.0f);
        touchMove(200.0f, 280.0f);
        touchEnd(200.0f, 280.0f);
        // The cue ball follows the length of the drag and does not jump to the finger: 300 to 280
        // moves it 20 px down from where it was.
        EXPECT_NEAR(ballPx(0).y, before.y - 20.0f, 0.01f);

        tapNode(play->getMoveItemButton(2));
        EXPECT_EQ(manager->state, GST_AIM);
        EXPECT_FALSE(play->isMoveItemActive());
        EXPECT_TRUE(shooter()->cue->getCuePicture()->isVisible());
        // After the first round one item is left and the available button returns; after the
        // second the button for none left takes its place.
        EXPECT_EQ(moveButtonShown(), left >= 1 ? 0 : 1);
        EXPECT_EQ(play->getMoveItemCountLabel()->getString(), std::to_string(left));
    }
    // None left: the button does nothing.
    tapNode(play->getMoveItemButton(1));
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(save()->getMoveItemCnt(), 0);
    EXPECT_EQ(moveButtonShown(), 1);
}

// A tap on the item must cost nothing while the spin panel is open or a shot is running. The state
// is forced through MatchTestAccess, so no balls have to roll for it.
TEST_F(QuestPlayTest, MoveItemWaitsWhileTheSpinPanelIsOpenAndOutsideAiming)
{
    aimAt({entry(0, 3, "1|300|800")});
    play->showSpinControl(true);
    tapNode(play->getMoveItemButton(0));
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(save()->getMoveItemCnt(), 2);
    play->showSpinControl(false);
    MatchTestAccess::enterState(*manager, GST_SHOT);
    tapNode(play->getMoveItemButton(0));
    EXPECT_EQ(save()->getMoveItemCnt(), 2);
    EXPECT_FALSE(play->isMoveItemActive());
    MatchTestAccess::enterState(*manager, GST_AIM);
    // A negative count shows no button at all.
    save()->setMoveItemCnt(-1);
    play->changeQuestData();
    EXPECT_EQ(moveButtonShown(), -1);
}

// Sets the hearts to one, so the first retry uses up the last heart and the second has none to
// spend.
TEST_F(QuestPlayTest, RetrySpendsAHeartAndNeedsOne)
{
    aimAt({entry(0, 1, "1|190|481"), FILLER});
    save()->setHeartCnt(1);
    shoot(SOFT);
    ASSERT_TRUE(layerShown(PlayScene::LAYER_GAME_OVER));
    play->OnClick_gameover_retry(nullptr, nullptr, CLICK_ENDED, 0, true);
    // The heart is taken as the retry starts. The attempt begins again at the start banner with
    // the stage's full count of one shot.
    EXPECT_EQ(save()->getHeartCnt(), 0);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    EXPECT_EQ(shotsText(), "1");
    // The banner has to pass before the second strike, because a shot is made from the aiming
    // state.
    frames(120);
    shoot(SOFT);
    ASSERT_EQ(manager->state, GST_RESULT);
    // No heart left: the game-over screen stays.
    play->OnClick_gameover_retry(nullptr, nullptr, CLICK_ENDED, 0, true);
    EXPECT_EQ(save()->getHeartCnt(), 0);
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(layerShown(PlayScene::LAYER_GAME_OVER));
}

// Retry in the pause menu leads to the game-over screen and not straight into a new attempt; the
// heart is left for the retry offered there. The data is reloaded, so the shots go from 2 back to
// 3, and the covered pocket keeps its cover.
TEST_F(QuestPlayTest, PauseRetryEndsTheAttemptAsFailedWithoutSpendingAHeart)
{
    aimAt({entry(0, 3, "1|190|481", "0|1|1|1|1|1")});
    shoot(SOFT);
    ASSERT_EQ(shotsText(), "2");
    const int hearts = save()->getHeartCnt();
    play->setPaues(true);
    play->getPauseLayer()->gameRetry();
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(layerShown(PlayScene::LAYER_GAME_OVER));
    EXPECT_EQ(shotsText(), "3");
    EXPECT_EQ(save()->getHeartCnt(), hearts);
    EXPECT_TRUE(play->getCover(0)->isVisible());
}

// The save state before a clear and what must be there after it. The quest index is the furthest
// stage open, the clear index the last one cleared, with -1 for none.
struct ProgressCase
{
    const char* name;
    int questCount;
    int stage;
    int savedQuestIndex, savedClearIndex;
    int questIndexAfter, clearIndexAfter;
    int stageAfter;
    bool next;
};

class QuestProgress : public QuestPlayTest, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(QuestProgress, ClearOpensTheNextStageOnce)
{
    const ProgressCase& c = GetParam();
    // Count and progress are set before the stage is played, because the clear works from them.
    VarList::getInstance()->setSVR_Quest_Cnt(c.questCount);
    save()->setQuestIndex(c.savedQuestIndex);
    save()->setClearQuestIndex(c.savedClearIndex);
    // Every stage clears with the same shot; the following stage has 5 shots.
    const std::string stage = entry(0, 3, "1|190|481");
    std::vector<std::string> stages(static_cast<size_t>(c.questCount), stage);
    // The check keeps the last stage of the list from writing past the end of the vector. Its 5
    // shots make the next stage distinguishable from the cleared one, which has 3.
    if (c.stage + 1 < c.questCount)
        stages[static_cast<size_t>(c.stage + 1)] = entry(0, 5, "1|190|481");
    aimAt(stages, c.stage);
    const int hearts = save()->getHeartCnt();
    shoot(LEFT);
    ASSERT_TRUE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
    EXPECT_EQ(PlayScene::m_stageidx, c.stageAfter);
    EXPECT_EQ(save()->getQuestIndex(), c.questIndexAfter);
    EXPECT_EQ(save()->getClearQuestIndex(), c.clearIndexAfter);
    EXPECT_EQ(play->getStageNextButton()->isVisible(), c.next);
    // Behind the clear screen the HUD still shows the stage just cleared, and
    // the screen says what the clear brought.
    EXPECT_EQ(play->getStageLabel()->getString(), std::to_string(c.stage + 1));
    EXPECT_EQ(shotsText(), "2");
    const std::string info = play->getStageClearInfo()->getString();
    EXPECT_NE(info.find("Stage " + std::to_string(c.stage + 1) + " cleared with 2 shots left"), std::string::npos)
        << info;
    // Works in both directions: the line about the open stage must be there when a next stage
    // exists and be absent when none does.
    EXPECT_EQ(info.find("Stage " + std::to_string(c.stage + 2) + " is open") != std::string::npos, c.next) << info;
    if (!c.next)
        return;
    // NEXT loads the next stage, which starts without a heart.
    play->OnClick_stageclear_next(nullptr, nullptr, CLICK_ENDED, 0, true);
    EXPECT_EQ(shotsText(), "5");
    EXPECT_EQ(play->getStageLabel()->getString(), std::to_string(c.stage + 2));
    EXPECT_EQ(save()->getHeartCnt(), hearts);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    EXPECT_FALSE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
}

// In the first case clearing stage 0 moves the quest index from 0 to 1 and the clear index from -1
// to 0. Replaying stage 0 with progress 2 and 1 changes neither, though the stage index still
// moves on. Clearing stage 2 of 3 sets the quest index to 3, the count itself, and hides NEXT.
INSTANTIATE_TEST_SUITE_P(QuestPlay, QuestProgress,
                         ::testing::Values(ProgressCase{"FirstClearOpensStageTwo", 3, 0, 0, -1, 1, 0, 1, true},
                                           ProgressCase{"ReplayedStageLeavesTheProgress", 3, 0, 2, 1, 2, 1, 1, true},
                                           ProgressCase{"LastStageSetsTheQuestCountAndHasNoNext", 3, 2, 2, 1, 3, 2, 3,
                                                        false}),
                         [](const ::testing::TestParamInfo<ProgressCase>& p) { return std::string(p.param.name); });

// A quest file, or none at all, and a stage index that cannot be loaded from it. With writeFile
// false the list of stages is ignored.
struct LoadCase
{
    const char* name;
    bool writeFile;
    std::vector<std::string> stages;
    int index;
};

class QuestLoadError : public QuestPlayTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(QuestLoadError, StageIsNotStartedAndThePlayerIsToldAndSentToTheMap)
{
    const LoadCase& c = GetParam();
    if (c.writeFile)
        writeStages(c.stages);
    startQuest(c.index);
    // Long enough for a start banner to have come and gone, so the checks below show that the
    // stage never began and not merely that it is late.
    frames(120);
    EXPECT_FALSE(play->isQuestReady());
    EXPECT_EQ(manager->state, GST_NONE);
    EXPECT_FALSE(layerShown(PlayScene::LAYER_BANNER));
    PopLayer* popup = topPopup(play);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "No stage\nhere");
    TouchSprite* ok = popupButton(popup, PopLayer::Z_OK);
    ASSERT_NE(ok, nullptr);
    tapNode(ok);
    // With the popup confirmed the scene is on its way out, so further touches must be off.
    EXPECT_FALSE(play->touchesOn());
    EXPECT_EQ(countSound("BTN_CLICK"), 1);
}

// The second case asks for index 2 where the entries are 0 and 1. The malformed entry announces 4
// balls but gives a single x|y pair and ends before the pocket flags.
INSTANTIATE_TEST_SUITE_P(QuestPlay, QuestLoadError,
                         ::testing::Values(LoadCase{"MissingFile", false, {}, 0},
                                           LoadCase{"IndexBeyondTheEntries", true, {FILLER, FILLER}, 2},
                                           LoadCase{"MalformedEntry", true, {"0|3|378|481|0|0|0|4|1|2"}, 0}),
                         [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

// The save data and both request counters are set by hand, so the popup does not depend on what
// ran earlier. Its order is compared with the clear layer and with the power gauge, because it has
// to be drawn over both.
TEST_F(QuestPlayTest, ReviewRequestAfterAClearIsDrawnAboveTheClearScreen)
{
    // Past stage 20 a clear asks for a review, over the clear screen it blocks.
    const int stage = 21;
    VarList::getInstance()->setSVR_Quest_Cnt(30);
    save()->setQuestIndex(stage);
    save()->setClearQuestIndex(stage - 1);
    app->setReviewClicked(false);
    app->setReviewPlayCnt(0);
    aimAt(std::vector<std::string>(30, entry(0, 3, "1|190|481")), stage);
    shoot(LEFT);
    ASSERT_TRUE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
    PopLayer* popup = topPopup(play);
    ASSERT_NE(popup, nullptr);
    EXPECT_GT(popup->getLocalZOrder(), play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->getLocalZOrder());
    EXPECT_GT(popup->getLocalZOrder(), play->getPowerGauge()->getLocalZOrder());
    EXPECT_FALSE(play->isTouchEnabled()) << "the clear screen's buttons wait for the popup";
}

// The broken entry comes to light when NEXT is pressed, since the first stage loads and clears
// normally. The manager then stays in the result state, no heart is spent and a popup tells the
// player.
TEST_F(QuestPlayTest, UnreadableNextStageIsNotStartedAndSpendsNothing)
{
    // The second entry is cut short.
    aimAt({entry(0, 3, "1|190|481"), "0|3|378"});
    const int hearts = save()->getHeartCnt();
    shoot(LEFT);
    ASSERT_TRUE(layerShown(PlayScene::LAYER_STAGE_CLEAR));
    play->OnClick_stageclear_next(nullptr, nullptr, CLICK_ENDED, 0, true);
    EXPECT_FALSE(play->isQuestReady());
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_EQ(save()->getHeartCnt(), hearts);
    ASSERT_NE(topPopup(play), nullptr);
}

} // namespace
