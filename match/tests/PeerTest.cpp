// Two online match managers wired back to back through the message codec:
// what one sends is parsed and handed to the other, as the play scenes do.

#include "MatchFixture.h"
#include "match/tests/MatchTestAccess.h"

#include "app/PeerMessage.h"
#include "app/utils.h"
#include "match/MatchRecorder.h"

#include <json/value.h>

#include <deque>
#include <random>

namespace {

// A thin scene that posts what its manager sends into the other device's inbox.
class PeerHost : public TestHost
{
public:
    void sendPeerMessage(const std::string& text) override
    {
        sentCommands.push_back(commandOf(text));
        if (outbox)
            outbox->push_back(text);
    }
    static std::string commandOf(const std::string& text)
    {
        Json::Value message;
        return PeerMessage::parse(text, message) ? PeerMessage::command(message) : std::string();
    }
    std::deque<std::string>* outbox = nullptr;
    std::vector<std::string> sentCommands;
};

struct Device
{
    PeerHost host;
    GameManager* match = nullptr;
    std::deque<std::string> inbox;
};

// What both devices must agree on: which balls are on the table and where
// (a ball out of play is not adopted, it waits where it was parked).
struct TableState
{
    float x[16], y[16];
    bool onTable[16];
    bool operator==(const TableState& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (onTable[i] != o.onTable[i] || (onTable[i] && (x[i] != o.x[i] || y[i] != o.y[i])))
                return false;
        return true;
    }
};

TableState tableOf(GameManager& m)
{
    TableState t{};
    for (int i = 0; i < 16; ++i) {
        t.x[i] = m.getEngine()->getBallPosPx(i).x;
        t.y[i] = m.getEngine()->getBallPosPx(i).y;
        t.onTable[i] = m.getEngine()->getBallData(i)->onTable;
    }
    return t;
}

Json::Value parsed(const std::string& text)
{
    Json::Value message;
    EXPECT_TRUE(PeerMessage::parse(text, message)) << text;
    return message;
}

} // namespace

class PeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a.host.outbox = &b.inbox;
        b.host.outbox = &a.inbox;
        a.host.firstBreak = true;
        b.host.firstBreak = false;
    }
    void TearDown() override
    {
        for (Device* d : {&a, &b}) {
            if (d->match) {
                if (d->match->isRunning())
                    d->match->onExit();
                d->match->release();
                d->match = nullptr;
            }
            d->host.shutdown();
        }
        engine::AutoreleasePool::getInstance()->drain();
        engine::Director::purge();
    }

    // Both devices build their online match and start the first game; the
    // breaker's rack reaches the other device; both banners end.
    void startMatch()
    {
        // The breaker's cue ball start; the rest follows from the shots.
        utils::srand(3);
        for (Device* d : {&a, &b}) {
            d->match = new GameManager(&d->host, MODE_ONLINE, 0);
            d->match->onEnter();
        }
        engine::AutoreleasePool::getInstance()->drain();
        a.match->initGame();
        b.match->initGame();
        deliverAll();
        a.host.finishBanner();
        b.host.finishBanner();
    }

    // Hands every queued message to its receiver; counts the dropped ones.
    void deliver(Device& to)
    {
        while (!to.inbox.empty()) {
            const std::string text = to.inbox.front();
            to.inbox.pop_front();
            if (!to.match->receivePeerMessage(parsed(text)))
                ++dropped;
        }
    }
    void deliverAll()
    {
        while (!a.inbox.empty() || !b.inbox.empty()) {
            deliver(a);
            deliver(b);
        }
    }

    bool settled(Device& d)
    {
        const int s = d.match->state;
        return s != GST_SHOT && s != GST_WAIT_ACK;
    }

    // Frames on both devices, messages delivered between them, until both
    // have settled the shot.
    void runShot()
    {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            a.match->update(1.0f / 60.0f);
            b.match->update(1.0f / 60.0f);
            deliverAll();
            if (settled(a) && settled(b))
                return;
        }
        FAIL() << "the shot never settled: states " << a.match->state << " and " << b.match->state;
    }

    // The device whose own player has the turn.
    Device& shooter() { return a.match->turnIndex == 0 ? a : b; }
    Device& watcher() { return a.match->turnIndex == 0 ? b : a; }

    // What the shooter's player does before and at the strike.
    void playTurn(std::mt19937& random)
    {
        Device& s = shooter();
        GameManager& m = *s.match;
        if (m.state == GST_FOUL_SHOWN)
            s.host.finishBanner();
        if (m.state == GST_MOVE_BALL) {
            ++ballsInHand;
            m.confirmBallInHand();
        }
        if (m.state == GST_CHOOSE_POCKET) {
            ++pocketCalls;
            const int pocket = int(random() % 6u);
            m.getEngine()->ruleStates[m.turnIndex].calledPocket = pocket;
            m.sendMsg_TargetHole(pocket);
            m.endPocketChoice();
        }
        deliverAll();
        if (watcher().match->state == GST_FOUL_SHOWN)
            watcher().host.finishBanner();
        ASSERT_EQ(m.state, GST_AIM);
        // Aim at a ball still on the table, a little off its centre, with some spin.
        int target = 1 + int(random() % 15u);
        while (!m.getEngine()->getBallData(target)->onTable)
            target = 1 + target % 15;
        const float offset = float(int(random() % 21u) - 10);
        GameCue* cue = m.getCurrentCue();
        cue->setAng(m.getEngine()->getBallPosPx(target).x + offset, m.getEngine()->getBallPosPx(target).y - offset);
        m.MouseUp(b2Vec2(0.0f, 0.0f));
        m.setSpin(float(int(random() % 41u) - 20), float(int(random() % 41u) - 20));
        m.setPower(30 + int(random() % 71u));
        deliverAll();
    }

    Device a, b;
    int dropped = 0;
    int ballsInHand = 0;
    int pocketCalls = 0;
};

TEST_F(PeerTest, TheWatcherReplaysEveryShotAndAdoptsTheSameTable)
{
    startMatch();
    ASSERT_TRUE(a.match->gameRunning);
    ASSERT_TRUE(b.match->gameRunning);
    EXPECT_EQ(b.match->cueStartX, a.match->cueStartX);
    EXPECT_EQ(b.match->cueStartY, a.match->cueStartY);
    EXPECT_EQ(tableOf(*a.match), tableOf(*b.match));
    EXPECT_EQ(a.match->turnIndex, 0);
    EXPECT_EQ(b.match->turnIndex, 1);

    std::mt19937 random(3);
    int shots = 0;
    while (!a.match->gameOver && shots < 80) {
        SCOPED_TRACE(testing::Message() << "shot " << shots);
        playTurn(random);
        ASSERT_EQ(shooter().match->state, GST_SHOT);
        ASSERT_EQ(watcher().match->state, GST_SHOT) << "the watcher did not strike";
        runShot();
        ++shots;
        ASSERT_EQ(tableOf(*a.match), tableOf(*b.match));
        // Each device holds the other's turn index.
        ASSERT_EQ(a.match->turnIndex, 1 - b.match->turnIndex);
        ASSERT_EQ(a.match->gameOver, b.match->gameOver);
    }
    // The seed plays a whole game through fouls (the cue ball placed by hand)
    // and a called pocket for the black.
    ASSERT_TRUE(a.match->gameOver);
    EXPECT_GT(ballsInHand, 0);
    EXPECT_GT(pocketCalls, 0);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(a.match->getAdoptedShotCount() + b.match->getAdoptedShotCount(), shots);
    EXPECT_EQ(a.match->getDesyncShotCount(), 0);
    EXPECT_EQ(b.match->getDesyncShotCount(), 0);
    EXPECT_EQ(b.match->getLastShotDesync(), 0.0);
    EXPECT_NE(a.match->localWon, b.match->localWon);
    EXPECT_EQ(a.match->state, GST_MATCH_OVER);
    EXPECT_EQ(b.match->state, GST_MATCH_OVER);
    // The records of both devices hold the watcher's comparison for every adopted shot.
    for (Device* d : {&a, &b}) {
        for (const RecordShot& shot : d->match->getRecorder().record().shots) {
            EXPECT_TRUE(!shot.adopted || shot.desync == 0.0);
        }
    }
}

// The device with the ball in hand sends only a place the other device takes:
// a free place, or the rest both tables share; a cue ball moved off its rest
// onto another ball's square goes to the nearest free place.
TEST_F(PeerTest, APlacedCueBallIsTakenByThePeerWhereverItWasLeft)
{
    struct Case
    {
        const char* name;
        float restX, restY; // where the ball in hand began, on both tables, px
        float cueX, cueY;   // where it lies at the confirmation, px
        float nineX, nineY; // ball 9 beside it, px
        float sentX, sentY; // the place both tables end with
    };
    for (const Case& c : {
             Case{"MovedToAFreePlace", 240.0f, 220.0f, 200.0f, 300.0f, 300.0f, 300.0f, 200.0f, 300.0f},
             // Stopped diagonally next to the 9, inside its bounding square.
             Case{"LeftAtItsRestInsideTheSquareOfABall", 236.04f, 211.59f, 236.04f, 211.59f, 244.42f, 229.40f, 236.04f,
                  211.59f},
             // Pushed there by the world on this table only.
             Case{"PushedOffItsRestIntoTheSquareOfABall", 200.0f, 300.0f, 236.04f, 211.59f, 244.42f, 229.40f, 236.04f,
                  199.59f},
             Case{"PushedOffItsRestOntoABall", 200.0f, 300.0f, 240.0f, 220.0f, 240.0f, 230.0f, 240.0f, 200.0f},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        dropped = 0;
        startMatch();
        // A foul by the breaker: the other device's player has the ball in hand.
        for (Device* d : {&a, &b}) {
            d->match->changeTurn(true, true);
            d->match->getEngine()->setBallPos(9, c.nineX, c.nineY);
            d->match->getEngine()->setBallPos(0, c.restX, c.restY);
            d->host.finishBanner();
        }
        ASSERT_EQ(b.match->state, GST_MOVE_BALL);
        ASSERT_EQ(b.match->turnIndex, 0);
        b.match->getEngine()->setBallPos(0, c.cueX, c.cueY);
        b.match->confirmBallInHand();
        deliverAll();
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(a.match->state, GST_AIM);
        EXPECT_EQ(b.match->state, GST_AIM);
        EXPECT_EQ(tableOf(*a.match), tableOf(*b.match));
        EXPECT_FLOAT_EQ(b.match->getEngine()->getBallPosPx(0).x, c.sentX);
        EXPECT_FLOAT_EQ(b.match->getEngine()->getBallPosPx(0).y, c.sentY);
    }
}

TEST_F(PeerTest, ARematchIsRackedByTheFirstBreakerWhoeverBreaks)
{
    startMatch();
    // The breaker gives up: the other device wins and breaks the next game.
    a.match->setMyGiveup();
    a.match->sendMsg_Giveup();
    deliverAll();
    ASSERT_TRUE(b.match->gameOver);
    EXPECT_TRUE(b.match->localWon);
    a.host.sentCommands.clear();
    for (Device* d : {&a, &b}) {
        d->match->sendMsg_Retry();
        d->match->setMyRetry(true);
    }
    deliverAll();
    EXPECT_EQ(std::count(a.host.sentCommands.begin(), a.host.sentCommands.end(), "msg_main_init"), 1);
    EXPECT_TRUE(b.match->gameRunning);
    EXPECT_EQ(b.match->turnIndex, 0);
    EXPECT_EQ(a.match->turnIndex, 1);
    EXPECT_EQ(tableOf(*a.match), tableOf(*b.match));
    EXPECT_EQ(dropped, 0);
}

TEST_F(PeerTest, PowerZeroOnlyTurnsTheCueAndAStrikeReplaysTheShot)
{
    startMatch();
    GameManager& watcherMatch = *b.match;
    GameCue* cue = watcherMatch.getCurrentCue();
    auto control = [](int power) {
        return "{\"command\": \"msg_main_control\", \"cue_x\": 0.6, \"cue_y\": 0.8, \"cue_ang\": 53.13,"
               " \"spin_x\": 10, \"spin_y\": -20, \"power\": " +
               std::to_string(power) + "}";
    };
    EXPECT_TRUE(watcherMatch.receivePeerMessage(parsed(control(0))));
    EXPECT_EQ(watcherMatch.state, GST_AIM);
    EXPECT_FLOAT_EQ(cue->dirX, 0.6f);
    EXPECT_FLOAT_EQ(cue->dirY, 0.8f);
    EXPECT_FLOAT_EQ(cue->spinX, 10.0f);
    EXPECT_FLOAT_EQ(cue->spinY, -20.0f);
    EXPECT_TRUE(watcherMatch.receivePeerMessage(parsed(control(55))));
    EXPECT_EQ(watcherMatch.state, GST_SHOT);
}

TEST_F(PeerTest, TheShootersTurnEndWinsAndItsAcknowledgementCountsOnce)
{
    startMatch();
    GameManager& shooterMatch = *a.match;
    GameManager& watcherMatch = *b.match;
    shooterMatch.setPower(40);
    deliverAll();
    ASSERT_EQ(watcherMatch.state, GST_SHOT);
    // The watcher's own simulation runs out first; the shooter's table then
    // says ball 5 fell although this table kept it.
    for (int frame = 0; frame < 60 * 30 && watcherMatch.getEngine()->shotRunning; ++frame)
        watcherMatch.update(1.0f / 60.0f);
    for (int frame = 0; frame < 60 * 30 && shooterMatch.state == GST_SHOT; ++frame)
        shooterMatch.update(1.0f / 60.0f);
    ASSERT_EQ(shooterMatch.state, GST_WAIT_ACK);
    ASSERT_EQ(b.inbox.size(), 1u);
    Json::Value turnEnd = parsed(b.inbox.front());
    b.inbox.clear();
    ASSERT_TRUE(watcherMatch.getEngine()->getBallData(5)->onTable);
    turnEnd["balllist"][5]["alive"] = false;
    turnEnd["balllist"][5]["ball_x"] = 20.0;
    turnEnd["balllist"][5]["ball_y"] = 30.0;
    ASSERT_TRUE(watcherMatch.receivePeerMessage(turnEnd));
    watcherMatch.update(1.0f / 60.0f);
    EXPECT_FALSE(watcherMatch.getEngine()->getBallData(5)->onTable);
    EXPECT_FLOAT_EQ(watcherMatch.getEngine()->getBallPosPx(5).x, 20.0f);
    EXPECT_FLOAT_EQ(watcherMatch.getEngine()->getBallPosPx(5).y, 30.0f);
    EXPECT_EQ(watcherMatch.getDesyncShotCount(), 1);
    EXPECT_GT(watcherMatch.getLastShotDesync(), 1.0);

    // The acknowledgement, twice: the second one finds nothing to acknowledge.
    ASSERT_EQ(a.inbox.size(), 1u);
    const Json::Value ack = parsed(a.inbox.front());
    a.inbox.clear();
    EXPECT_TRUE(shooterMatch.receivePeerMessage(ack));
    EXPECT_NE(shooterMatch.state, GST_WAIT_ACK);
    const int after = shooterMatch.state;
    EXPECT_FALSE(shooterMatch.receivePeerMessage(ack));
    EXPECT_EQ(shooterMatch.state, after);
}

// Messages that must be dropped, each leaving the receiving match as it was.
TEST_F(PeerTest, ABadOrUntimelyMessageIsDroppedAndChangesNothing)
{
    struct Case
    {
        const char* why;
        bool toShooter; // sent to the device whose player has the turn
        const char* text;
    };
    const Case cases[] = {
        {"unknown command", false, R"({"command": "msg_main_strike"})"},
        {"a command's beginning is not the command", false, R"({"command": "msg_main_timeove"})"},
        {"power missing", false,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0})"},
        {"power a string", false,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": "55"})"},
        {"power above 100", false,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": 101})"},
        {"power below 0", false,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": -1})"},
        {"aim beyond a float", false,
         R"({"command": "msg_main_control", "cue_x": 1e39, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": 50})"},
        {"aim of no direction", false,
         R"({"command": "msg_main_control", "cue_x": 0, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": 50})"},
        {"spin off the control", false,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 90, "spin_y": 0, "power": 50})"},
        {"a bool for a float", false,
         R"({"command": "msg_main_control", "cue_x": true, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": 50})"},
        {"a strike while it is not the peer's turn", true,
         R"({"command": "msg_main_control", "cue_x": 1, "cue_y": 0, "cue_ang": 0, "spin_x": 0, "spin_y": 0, "power": 50})"},
        {"a time-out while it is not the peer's turn", true, R"({"command": "msg_main_timeover"})"},
        {"ball in hand without a foul", false, R"({"command": "msg_main_ball", "index": 0, "x": 240, "y": 200})"},
        {"ball index 16", false, R"({"command": "msg_main_ball", "index": 16, "x": 240, "y": 200})"},
        {"ball index -1", false, R"({"command": "msg_main_ball", "index": -1, "x": 240, "y": 200})"},
        {"pocket 6", false, R"({"command": "msg_main_targethole", "targetHoleIndex": 6})"},
        {"pocket -1", false, R"({"command": "msg_main_targethole", "targetHoleIndex": -1})"},
        {"a pocket call off the black", false, R"({"command": "msg_main_targethole", "targetHoleIndex": 2})"},
        {"an acknowledgement with no turn end", true, R"({"command": "msg_main_trunend_Ack"})"},
        {"a rack on the breaking device", true, R"({"command": "msg_main_init", "x": 240, "y": 200})"},
        {"a second rack", false, R"({"command": "msg_main_init", "x": 240, "y": 200})"},
        {"a resume while not paused", false, R"({"command": "msg_main_resume"})"},
    };
    startMatch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameManager& m = c.toShooter ? *a.match : *b.match;
        const TableState table = tableOf(m);
        const int state = m.state;
        const int turn = m.turnIndex;
        const GameCue* cue = m.getCurrentCue();
        const float dirX = cue->dirX, spinX = cue->spinX;
        EXPECT_FALSE(m.receivePeerMessage(parsed(c.text)));
        EXPECT_EQ(m.state, state);
        EXPECT_EQ(m.turnIndex, turn);
        EXPECT_EQ(tableOf(m), table);
        EXPECT_EQ(cue->dirX, dirX);
        EXPECT_EQ(cue->spinX, spinX);
        EXPECT_TRUE(m.gameRunning);
    }
    EXPECT_TRUE(a.inbox.empty());
    EXPECT_TRUE(b.inbox.empty());
}

// The shooter's ball-in-hand place on the watcher's table. A ball at rest may
// lie nearer a neighbour than a free place allows (diagonally, inside the
// neighbour's bounding square): confirmed where it lies, it must be taken, or
// the two tables part and the match stalls.
TEST_F(PeerTest, TheBallInHandPlaceIsTakenWhereTheCueBallRests)
{
    const float r = GameEngine::BALL_RADIUS * GameEngine::PX_PER_METRE;
    const float restX = 200.0f, restY = 300.0f;
    // Apart by more than a ball across, but inside each other's squares.
    const float near = 1.7f * r;
    struct Case
    {
        const char* name;
        float x, y;
        bool taken;
    };
    const Case cases[] = {
        {"where it rests", restX, restY, true},
        {"where it rests, through the other table's metres", restX + 0.004f, restY - 0.004f, true},
        {"moved onto the neighbour's square", restX + 0.5f * r, restY + 0.5f * r, false},
        {"moved to a free place", 120.0f, 200.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMatch();
        GameManager& watcher = *b.match;
        ASSERT_EQ(watcher.turnIndex, 1);
        watcher.getEngine()->setBallPos(0, restX, restY);
        watcher.getEngine()->setBallPos(5, restX + near, restY + near);
        ASSERT_TRUE(watcher.getEngine()->givenPosCollide(0, restX, restY))
            << "the case needs a rest the free test refuses";
        MatchTestAccess::enterState(watcher, GST_MOVE_BALL);
        Json::Value place(Json::objectValue);
        place["command"] = "msg_main_ball";
        place["index"] = 0;
        place["x"] = c.x;
        place["y"] = c.y;
        EXPECT_EQ(watcher.receivePeerMessage(place), c.taken);
        EXPECT_EQ(watcher.state, c.taken ? GST_AIM : GST_MOVE_BALL);
        if (c.taken) {
            EXPECT_NEAR(watcher.getEngine()->getBallPosPx(0).x, c.x, 1e-3f);
            EXPECT_NEAR(watcher.getEngine()->getBallPosPx(0).y, c.y, 1e-3f);
        }
        TearDown();
        SetUp();
        a.inbox.clear();
        b.inbox.clear();
    }
}

TEST_F(PeerTest, ABadTurnEndIsDroppedWhole)
{
    startMatch();
    a.match->setPower(40);
    deliverAll();
    for (int frame = 0; frame < 60 * 30 && a.match->state == GST_SHOT; ++frame)
        a.match->update(1.0f / 60.0f);
    ASSERT_EQ(b.inbox.size(), 1u);
    const Json::Value good = parsed(b.inbox.front());
    b.inbox.clear();
    struct Case
    {
        const char* why;
        void (*spoil)(Json::Value&);
    };
    const Case cases[] = {
        {"15 balls", [](Json::Value& m) { m["ballcnt"] = 15; }},
        {"ball count a string", [](Json::Value& m) { m["ballcnt"] = "16"; }},
        {"no list", [](Json::Value& m) { m.removeMember("balllist"); }},
        {"a short list", [](Json::Value& m) { m["balllist"].resize(15); }},
        {"index 16", [](Json::Value& m) { m["balllist"][3]["index"] = 16; }},
        {"a ball twice", [](Json::Value& m) { m["balllist"][3]["index"] = 4; }},
        {"a ball off the table",
         [](Json::Value& m) {
             m["balllist"][3]["alive"] = true;
             m["balllist"][3]["ball_x"] = -40.0;
         }},
        {"a position beyond a float", [](Json::Value& m) { m["balllist"][3]["ball_y"] = 1e300; }},
        {"no on-table flag", [](Json::Value& m) { m["balllist"][3].removeMember("alive"); }},
        {"a flag that is a number", [](Json::Value& m) { m["balllist"][3]["alive"] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Json::Value spoiled = good;
        c.spoil(spoiled);
        EXPECT_FALSE(b.match->receivePeerMessage(spoiled));
        EXPECT_FALSE(b.match->turnEndReceived);
    }
    EXPECT_TRUE(b.match->receivePeerMessage(good));
    EXPECT_TRUE(b.match->turnEndReceived);
    // A second turn end for the same shot.
    EXPECT_FALSE(b.match->receivePeerMessage(good));
}

TEST_F(PeerTest, CommandsMatchWholeIgnoringCase)
{
    startMatch();
    EXPECT_TRUE(b.match->receivePeerMessage(parsed(R"({"command": "MSG_MAIN_TIMEOVER"})")));
    EXPECT_EQ(b.match->state, GST_SHOT);
    EXPECT_TRUE(GameManager::isMatchMessage(parsed(R"({"command": "Msg_Main_End"})")));
    EXPECT_FALSE(GameManager::isMatchMessage(parsed(R"({"command": "msg_main_"})")));
    EXPECT_FALSE(GameManager::isMatchMessage(parsed(R"({"command": "msg_main_endx"})")));
}

TEST_F(PeerTest, OnlyAnOnlineMatchTakesPeerMessages)
{
    a.match = new GameManager(&a.host, MODE_TWO_PLAYER, 0);
    a.match->onEnter();
    a.match->initGame();
    a.host.finishBanner();
    EXPECT_FALSE(a.match->receivePeerMessage(parsed(R"({"command": "msg_main_timeover"})")));
    EXPECT_EQ(a.match->state, GST_AIM);
}
