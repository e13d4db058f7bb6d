/*
 * Plays whole and partial matches on HeadlessMatch to check that seeded games repeat, that a
 * player shows its moves before it strikes, and that a pause holds it back. The tests drive
 * frame() themselves where they need to look between frames, and call play() where only the result
 * counts. quick() supplies the settings, which some tests then adjust, and the fixture resets the
 * engine's shared pool and director after each test. The last test covers the level names and
 * traits and plays nothing.
 */
#include "computer/ComputerPlayer.h"
#include "computer/HeadlessMatch.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/MatchRecorder.h"

#include "engine/AutoreleasePool.h"
#include "engine/Director.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
// Headless, the search waited for: the game depends on the seed alone.
ComputerPlayer::Settings quick(ComputerLevel level, uint32_t seed)
{
    ComputerPlayer::Settings s;
    s.level = level;
    s.seed = seed;
    s.threads = 2;
    s.seconds = 600.0; // never the limit in a test: the game must not depend on the machine
    s.showMoves = false;
    s.waitForSearch = true;
    return s;
}

// Every shot of the record as text, bit for bit.
std::string shots(const MatchRecord& rec)
{
    std::string out;
    for (const RecordShot& s : rec.shots)
        out += std::to_string(s.shooter) + " " + std::to_string(s.forceX) + " " + std::to_string(s.forceY) + " " +
               std::to_string(s.calledPocket) + " " + std::to_string(s.result) + "\n";
    return out;
}

class ComputerTest : public ::testing::Test
{
protected:
    // Runs after the test body, so the matches declared there are already destroyed when the
    // director goes.
    void TearDown() override
    {
        engine::AutoreleasePool::getInstance()->drain();
        engine::Director::purge();
    }
};
} // namespace

TEST_F(ComputerTest, TwoComputersPlayAGameToAResultAndTheSeedRepeatsIt)
{
    const struct
    {
        int kind;
        uint32_t seed;
    } games[] = {{0, 3}, {1, 5}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.kind == 0 ? "8-ball" : "9-ball");
        std::string first;
        // The second run uses the same seeds, so its shots must match the text kept from the
        // first.
        for (int run = 0; run < 2; ++run) {
            HeadlessMatch m(g.kind, g.seed, quick(ComputerLevel::MEDIUM, g.seed),
                            quick(ComputerLevel::MEDIUM, g.seed + 1));
            const HeadlessMatch::Result r = m.play(300);
            ASSERT_TRUE(r.finished) << r.shots << " shots";
            EXPECT_TRUE(r.winner == 0 || r.winner == 1);
            const MatchRecord& rec = m.manager().getRecorder().record();
            EXPECT_GT(rec.shots.size(), 1u);
            // Every shot the computers struck came from their own decisions.
            EXPECT_EQ(m.player(0).decisions().size() + m.player(1).decisions().size(), rec.shots.size());
            if (run == 0)
                first = shots(rec);
            else
                EXPECT_EQ(shots(rec), first);
        }
    }
}

TEST_F(ComputerTest, ItShowsItsAimAndCueBeforeItStrikesAndTouchesDoNotReachItsTurn)
{
    ComputerPlayer::Settings s = quick(ComputerLevel::EASY, 9);
    s.showMoves = true;
    s.waitForSearch = false;
    HeadlessMatch m(0, 9, s, s);
    GameManager& g = m.manager();
    const float dt = 1.0f / 60.0f;
    int frames = 0, drawn = 0, thinking = 0;
    float angleBefore = 0.0f;
    bool turned = false;
    // The frame cap, 30 seconds of play, ends the loop if no shot ever comes; the assertion after
    // it then fails.
    while (g.state != GST_SHOT && frames < 60 * 30) {
        m.frame(dt);
        ++frames;
        if (g.state == GST_AIM) {
            EXPECT_TRUE(g.isComputerTurn());
            EXPECT_FALSE(g.acceptsTouch(GameManager::TouchTarget::TABLE));
            EXPECT_FALSE(g.acceptsTouch(GameManager::TouchTarget::CUE));
            if (GameCue* cue = g.getCurrentCue()) {
                // The reference angle is taken on the first frame or, while it is still 0, from
                // the current cue; a later difference means that the cue has turned.
                if (frames == 1 || angleBefore == 0.0f)
                    angleBefore = cue->cueAng;
                turned = turned || cue->cueAng != angleBefore;
                // Adds one for each frame with the cue drawn back.
                drawn += cue->power > 0.0f;
            }
        }
        // The search runs on its own threads; the frames wait for nothing but keep real time.
        if (m.player(0).isThinking() || m.player(1).isThinking()) {
            ++thinking;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    ASSERT_EQ(g.state, GST_SHOT);
    EXPECT_TRUE(turned);
    EXPECT_GT(drawn, 10);
    // The break: well over a second from the first frame to the strike.
    EXPECT_GE(frames, 60);
    // The upper bound of 600 frames is 10 seconds of play.
    EXPECT_LE(frames, 60 * 10);
    EXPECT_GT(thinking, 0);
}

TEST_F(ComputerTest, PausedItWaitsAndGoesOnWhenResumed)
{
    ComputerPlayer::Settings s = quick(ComputerLevel::EASY, 4);
    s.showMoves = true;
    HeadlessMatch m(0, 4, s, s);
    GameManager& g = m.manager();
    const float dt = 1.0f / 60.0f;
    // Aiming must start within three frames, since frame() ends each banner as soon as it is up.
    for (int i = 0; i < 3 && g.state != GST_AIM; ++i)
        m.frame(dt);
    ASSERT_EQ(g.state, GST_AIM);
    g.setPause();
    // Five seconds of frames while paused: no shot may be recorded and the state must hold.
    for (int i = 0; i < 60 * 5; ++i)
        m.frame(dt);
    EXPECT_EQ(g.state, GST_PAUSED);
    EXPECT_TRUE(g.getRecorder().record().shots.empty());
    g.setResume();
    for (int i = 0; i < 60 * 10 && g.state != GST_SHOT; ++i)
        m.frame(dt);
    EXPECT_EQ(g.state, GST_SHOT);
}

TEST_F(ComputerTest, LevelsKeepTheirNames)
{
    for (ComputerLevel l : {ComputerLevel::EASY, ComputerLevel::MEDIUM, ComputerLevel::HARD}) {
        ComputerLevel back = ComputerLevel::EASY;
        ASSERT_TRUE(levelFromName(levelName(l), back));
        EXPECT_EQ(back, l);
    }
    // A failed lookup, for an unknown or null name, must leave the output as it was.
    ComputerLevel unchanged = ComputerLevel::MEDIUM;
    EXPECT_FALSE(levelFromName("expert", unchanged));
    EXPECT_FALSE(levelFromName(nullptr, unchanged));
    EXPECT_EQ(unchanged, ComputerLevel::MEDIUM);
    // Harder levels weigh more candidates and have a steadier hand.
    EXPECT_LT(levelTraits(ComputerLevel::EASY).search.potCandidates,
              levelTraits(ComputerLevel::MEDIUM).search.potCandidates);
    EXPECT_LT(levelTraits(ComputerLevel::MEDIUM).search.potCandidates,
              levelTraits(ComputerLevel::HARD).search.potCandidates);
    EXPECT_GT(levelTraits(ComputerLevel::EASY).aimNoise, levelTraits(ComputerLevel::HARD).aimNoise);
}
