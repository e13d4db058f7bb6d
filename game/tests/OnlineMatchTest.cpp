// Two real game programs, one match: our broker and daemon on free loopback
// ports, two games on offscreen windows playing by themselves (--autoplay
// online), and what both logs say afterwards. Then the faults: a peer killed
// mid-shot, sent to the background, left paused, and the broker restarted.
// Waits are generous: a loaded machine runs two sanitizer builds side by side.
#include "OnlineMatchChecks.h"

#include "server/testing/GameProcess.h"
#include "server/testing/ServiceStack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using service_test::GameProcess;
using service_test::ServiceStack;

namespace {

constexpr int SECOND = 1000; // ms
// Signing in, being paired and the start banner.
constexpr int MATCHED_MS = 180 * SECOND;
// A decided 8-ball game and its result screen.
constexpr int GAME_MS = 900 * SECOND;
// Leaving for the title and quitting.
constexpr int EXIT_MS = 120 * SECOND;

class OnlineMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window library keeps a few driver allocations to the end.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ASSERT_TRUE(stack.start()) << "the broker or the daemon did not come up:\n" << stack.daemonLog();
    }

    // A game playing `decided` games online, with `extra` flags.
    GameProcess* launch(const std::string& name, unsigned seed, int decided, const std::vector<std::string>& extra = {})
    {
        games.push_back(std::make_unique<GameProcess>(POCKETPOOL_GAME, stack.clientFolder(name)));
        GameProcess* game = games.back().get();
        std::vector<std::string> args = online_log::autoplayArgs(game->folder(), seed, stack.address(), decided);
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_TRUE(game->start(args)) << name << " could not be started";
        return game;
    }

    // Both games reach their first shot of a match, or the failure names
    // what did not happen.
    void expectMatched(GameProcess& a, GameProcess& b)
    {
        for (GameProcess* game : {&a, &b}) {
            ASSERT_TRUE(game->waitForLine("autoplay: press online", MATCHED_MS))
                << game->folder() << " never signed in and pressed ONLINE:\n"
                << game->tail();
        }
        for (GameProcess* game : {&a, &b}) {
            ASSERT_TRUE(game->waitForLine("autoplay: game 1", MATCHED_MS))
                << game->folder() << " was never paired into a game (no play scene set up):\n"
                << game->tail() << "daemon:\n"
                << stack.daemonLog();
        }
    }

    static void expectExits(GameProcess& game, int ms, const std::string& what)
    {
        int status = game.waitExit(ms);
        EXPECT_EQ(status, 0) << game.folder() << " did not " << what << " and quit by itself:\n" << game.tail();
    }

    void TearDown() override
    {
        // What each game did, to tell why a test failed.
        if (HasFailure())
            for (const auto& game : games)
                std::printf("--- %s\n%s", game->logPath().c_str(), game->tail(60).c_str());
    }

    ServiceStack stack;
    // Stopped before the stack.
    std::vector<std::unique_ptr<GameProcess>> games;
};

TEST_F(OnlineMatch, TwoGamesPlayADecidedGameAndARematchAndAgreeOnEveryShot)
{
    GameProcess* a = launch("a", 11, 2);
    GameProcess* b = launch("b", 22, 2);
    expectMatched(*a, *b);
    for (GameProcess* game : {a, b}) {
        ASSERT_TRUE(game->waitForLine("autoplay: result game=2", 2 * GAME_MS))
            << game->folder() << " did not finish the rematch:\n"
            << game->tail();
    }
    expectExits(*a, EXIT_MS, "leave for the title after the rematch");
    expectExits(*b, EXIT_MS, "leave for the title after the rematch");

    const online_log::Match left = online_log::read(a->lines());
    const online_log::Match right = online_log::read(b->lines());
    online_check::expectSameShots(left, right);
    online_check::expectOppositeResults(left, right, 2);
    online_check::expectNoDesync(left);
    online_check::expectNoDesync(right);
    online_check::expectClean(a->lines(), a->folder());
    online_check::expectClean(b->lines(), b->folder());
    online_check::reportLatency(left, right);
}

// The first of the two games to log a line containing `text` within `ms`, or null.
GameProcess* firstToLog(GameProcess& a, GameProcess& b, const std::string& text, int ms)
{
    GameProcess* first = nullptr;
    service_test::waitUntil(
        [&] {
            for (GameProcess* game : {&a, &b})
                if (!first && game->waitForLine(text, 0))
                    first = game;
            return first != nullptr;
        },
        ms);
    return first;
}

// The survivor of a peer that is gone mid-game is told, credited once and back at the title.
void expectCreditedOnce(GameProcess& survivor)
{
    ASSERT_TRUE(survivor.waitForLine("autoplay: popup Your opponent has left the game.", GAME_MS))
        << "the survivor was never told that its opponent left:\n"
        << survivor.tail();
    ASSERT_TRUE(survivor.waitForLine("autoplay: done", EXIT_MS)) << "the survivor did not get back to the title:\n"
                                                                 << survivor.tail();
    const std::vector<std::string> titles = survivor.linesStarting("autoplay: title ");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "autoplay: title wins=1 losses=0") << "credited other than one win:\n" << survivor.tail();
    EXPECT_EQ(survivor.waitExit(EXIT_MS), 0) << survivor.tail();
    online_check::expectClean(survivor.lines(), survivor.folder());
}

TEST_F(OnlineMatch, PeerKilledMidShotLeavesTheSurvivorCreditedAtTheTitle)
{
    GameProcess* a = launch("a", 31, 1);
    GameProcess* b = launch("b", 32, 1);
    expectMatched(*a, *b);
    // Either may break: kill the one that strikes first, while its balls roll.
    GameProcess* shooter = firstToLog(*a, *b, "by=local", GAME_MS);
    ASSERT_TRUE(shooter) << "nobody struck a shot:\n" << a->tail() << b->tail();
    shooter->kill(true);
    expectCreditedOnce(shooter == a ? *b : *a);
}

TEST_F(OnlineMatch, PeerSentToTheBackgroundGivesUp)
{
    // Both carry the fault; the first to strike goes away and the other wins.
    GameProcess* a = launch("a", 41, 1, {"--autoplay-fault", "background@1"});
    GameProcess* b = launch("b", 42, 1, {"--autoplay-fault", "background@1"});
    expectMatched(*a, *b);
    GameProcess* away = firstToLog(*a, *b, "autoplay: fault background", GAME_MS);
    ASSERT_TRUE(away) << "neither game went to the background:\n" << a->tail() << b->tail();
    GameProcess& other = away == a ? *b : *a;
    ASSERT_TRUE(other.waitForLine("autoplay: result game=1 won=1", GAME_MS))
        << "the player left at the table was not given the game:\n"
        << other.tail();
    expectExits(other, EXIT_MS, "leave for the title after the given-up game");
    online_check::expectClean(other.lines(), other.folder());
    away->kill(false);
}

TEST_F(OnlineMatch, PauseLeftFor40SecondsEndsTheMatchForBoth)
{
    GameProcess* a = launch("a", 51, 1, {"--autoplay-fault", "pause@1"});
    GameProcess* b = launch("b", 52, 1, {"--autoplay-fault", "pause@1"});
    expectMatched(*a, *b);
    GameProcess* paused = firstToLog(*a, *b, "autoplay: fault pause", GAME_MS);
    ASSERT_TRUE(paused) << "neither game paused:\n" << a->tail() << b->tail();
    const auto since = std::chrono::steady_clock::now();
    // The pause watch takes the paused game back to the title after 40 s.
    expectExits(*paused, 40 * SECOND + EXIT_MS, "leave the match 40 s after pausing");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    EXPECT_GE(seconds, 39.0) << "the paused game left before its 40 s were over";
    expectCreditedOnce(paused == a ? *b : *a);
}

TEST_F(OnlineMatch, BrokerRestartedMidMatchEndsCleanlyWithRecordsThatAgree)
{
    GameProcess* a = launch("a", 61, 1);
    GameProcess* b = launch("b", 62, 1);
    expectMatched(*a, *b);
    ASSERT_TRUE(a->waitForLine("shot=2 by=", GAME_MS)) << a->tail();
    stack.stopBroker();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(stack.startBroker()) << "the broker did not come back";
    // Either the match goes on to its end, or both leave it; nobody hangs.
    expectExits(*a, GAME_MS, "end the match after the broker restart");
    expectExits(*b, GAME_MS, "end the match after the broker restart");
    const online_log::Match left = online_log::read(a->lines());
    const online_log::Match right = online_log::read(b->lines());
    online_check::expectRecordsAgree(left, right);
}

} // namespace
