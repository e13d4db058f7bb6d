// Match manager: the messages of an online match, both ways. The shooter's
// device sends what its player does; the other device checks each message
// whole against the table and the match state before it replays it, so that
// nothing the peer sends can move the match into a state the rules do not
// allow. Positions in table px.

#include "match/GameManager.h"

#include "match/GameCue.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"
#include "match/MatchRecorder.h"

#include "app/PeerMessage.h"
#include "app/utils.h"
#include "physics/GameEngine.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Builds the JSON messages of a match and replays those that arrive. The sendMsg functions fill an
// object and pass it to sendToPeer, which needs a scene to get it out. An arriving message goes
// through receivePeerMessage, which finds its row in RECEIVERS and calls the function there; a
// false result is logged as a dropped message. Most receivers act at once, but turnEnd just stores
// the peer's final table in the recv arrays and raises turnEndReceived, which the frame update
// waits for. measureDesync then compares that stored table with this device's own before the balls
// are overwritten.
const char* const MSG_INIT = "msg_main_init";
const char* const MSG_BALL = "msg_main_ball";
const char* const MSG_CONTROL = "msg_main_control";
const char* const MSG_TURN_END = "msg_main_trunend";
const char* const MSG_TURN_END_ACK = "msg_main_trunend_Ack";
const char* const MSG_TARGET_HOLE = "msg_main_targethole";
const char* const MSG_TIME_OVER = "msg_main_timeover";
const char* const MSG_PAUSE = "msg_main_pause";
const char* const MSG_RESUME = "msg_main_resume";
const char* const MSG_GIVEUP = "msg_main_giveup";
const char* const MSG_RETRY = "msg_main_retry";
const char* const MSG_END = "msg_main_end";

// Every ball on the table lies inside the play scene's design area.
constexpr float AREA_WIDTH = 480.0f;  // table px
constexpr float AREA_HEIGHT = 800.0f; // table px
// A ball out of play is parked or in a pocket, never far from the table.
constexpr float PARKED_LIMIT = 2000.0f; // table px from the origin
// Repeated small turns keep the aim direction of unit length only this well.
constexpr float UNIT_TOLERANCE = 0.01f;

// The edges count as inside: (480, 800) passes, (480.5, 10) does not. A NaN coordinate fails its
// comparisons, so it is outside as well.
bool insideArea(float x, float y)
{
    return x >= 0.0f && x <= AREA_WIDTH && y >= 0.0f && y <= AREA_HEIGHT;
}

// The two banner states count as aiming because the peer's banner may end before this device's,
// and its messages then arrive early.
bool isAimingState(int32_t state)
{
    return state == GST_READY || state == GST_START_SHOWN || state == GST_AIM;
}

// Widening a float to double is exact, so nothing is rounded before the message is written.
// measureDesync compares positions for equality and needs that.
Json::Value number(float value)
{
    return Json::Value(static_cast<double>(value));
}
} // namespace

// --- Sending ------------------------------------------------------------

void GameManager::sendToPeer(const Json::Value& message)
{
    // Without a scene the message is dropped silently, and the caller carries on with its own
    // state change.
    if (scene)
        scene->sendPeerMessage(PeerMessage::write(message));
}

// The first argument is not used. The cue ball's place is enough, because the receiving init
// builds the rest of the rack from it.
void GameManager::sendMsg_initGame(int, float x, float y)
{
    Json::Value message = PeerMessage::make(MSG_INIT);
    message["x"] = number(x);
    message["y"] = number(y);
    sendToPeer(message);
}

// The index travels with the place, but the receiving side accepts index 0 alone.
void GameManager::sendMsg_BallPos(int index, float x, float y)
{
    Json::Value message = PeerMessage::make(MSG_BALL);
    message["index"] = index;
    message["x"] = number(x);
    message["y"] = number(y);
    sendToPeer(message);
}

// cueX and cueY are a unit direction, not a place; the receiver refuses a length off by more than
// 0.01. Power 0 just moves the peer's picture of the cue, while 1 to 100 strikes the ball.
void GameManager::sendMsg_Control(float cueX, float cueY, float cueAng, float spinX, float spinY, int power)
{
    Json::Value message = PeerMessage::make(MSG_CONTROL);
    message["cue_x"] = number(cueX);
    message["cue_y"] = number(cueY);
    message["cue_ang"] = number(cueAng);
    message["spin_x"] = number(spinX);
    message["spin_y"] = number(spinY);
    message["power"] = power;
    sendToPeer(message);
}

// Each array must hold BALL_COUNT entries. Balls out of play are sent too, since the receiver
// insists on the full set.
void GameManager::sendMsg_TurnEnd(float* x16, float* y16, bool* alive16)
{
    Json::Value message = PeerMessage::make(MSG_TURN_END);
    message["ballcnt"] = GameEngine::BALL_COUNT;
    // The reference points into the message itself, so the appends below fill the array that is
    // sent.
    Json::Value& list = message["balllist"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        Json::Value ball(Json::objectValue);
        ball["index"] = i;
        ball["ball_x"] = number(x16[i]);
        ball["ball_y"] = number(y16[i]);
        ball["alive"] = alive16[i];
        list.append(ball);
    }
    sendToPeer(message);
}

// Releases the shooter, whose device sits in GST_WAIT_ACK until this arrives or the wait times
// out.
void GameManager::sendMsg_TurnEnd_ACk()
{
    sendToPeer(PeerMessage::make(MSG_TURN_END_ACK));
}

void GameManager::sendMsg_TargetHole(int pocket)
{
    Json::Value message = PeerMessage::make(MSG_TARGET_HOLE);
    message["targetHoleIndex"] = pocket;
    sendToPeer(message);
}

// Stands for an expired aim clock; the receiver replays it as a shot without force. The other two
// clocks end in a ball place or a pocket message instead.
void GameManager::sendMsg_TimeOver()
{
    sendToPeer(PeerMessage::make(MSG_TIME_OVER));
}

void GameManager::sendMsg_Pause()
{
    sendToPeer(PeerMessage::make(MSG_PAUSE));
}

void GameManager::sendMsg_Resume()
{
    sendToPeer(PeerMessage::make(MSG_RESUME));
}

void GameManager::sendMsg_Giveup()
{
    sendToPeer(PeerMessage::make(MSG_GIVEUP));
}

void GameManager::sendMsg_Retry()
{
    sendToPeer(PeerMessage::make(MSG_RETRY));
}

// --- Receiving ----------------------------------------------------------

// One function per message: each reads and checks every field and the match
// state first (a failed check is noted on the fields and nothing is changed),
// then applies the message.
struct PeerReceivers
{
    using Receive = bool (*)(GameManager&, PeerFields&);

    // On each device the local player is seat 0 and the peer seat 1, so the same match has
    // opposite turn indexes on the two sides.
    static bool peerTurn(const GameManager& m) { return m.players.size() == 2 && m.turnIndex == 1; }
    static bool inGame(const GameManager& m) { return m.gameRunning && !m.gameOver; }

    static bool fitsAiming(GameManager& m, PeerFields& f)
    {
        if (!peerTurn(m))
            return f.fail("not the peer's turn");
        if (!inGame(m) || !isAimingState(m.state))
            return f.fail("the peer's turn is not at its aim (state " + std::to_string(m.state) + ")");
        return true;
    }

    // A cue ball place the peer's own table allowed: inside the play area, on no other ball.
    static bool freePlace(GameManager& m, PeerFields& f, float x, float y)
    {
        if (!m.cueBallMayStand(x, y))
            return f.fail("the cue ball cannot stand at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        return true;
    }

    // Within a hundredth of a table px of where the cue ball stands: the
    // same place after the shooter's px went through both tables' metres.
    static bool restsAt(GameManager& m, float x, float y)
    {
        return GameManager::samePlace(m.engine->getBallPosPx(0), x, y);
    }

    // The zero-time step runs the MatchBall's own update at once instead of leaving it to the next
    // StepEnd.
    static void placeCueBall(GameManager& m, float x, float y)
    {
        m.engine->setBallPos(0, x, y);
        if (MatchBall* cueBall = m.getBall(0))
            cueBall->step(0.0f);
    }

    // The rack is taken while no game is running or over, so a second one in mid-game is refused
    // and cannot reset the table.
    static bool init(GameManager& m, PeerFields& f)
    {
        float x = 0.0f, y = 0.0f;
        if (!f.readFloat("x", x) || !f.readFloat("y", y))
            return false;
        if (m.scene == nullptr || m.scene->isFirstBreak())
            return f.fail("this device racks the games itself");
        if (m.gameRunning || m.gameOver || !isAimingState(m.state))
            return f.fail("no game waits for its rack");
        if (!freePlace(m, f, x, y))
            return false;
        // The start place is stored before setGame runs, and the engine is racked from the same
        // two numbers.
        m.cueStartX = x;
        m.cueStartY = y;
        m.engine->setBall(x, y);
        m.setGame();
        for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
            if (MatchBall* ball = m.getBall(i))
                ball->step(0.0f);
        return true;
    }

    // Ends the peer's ball in hand and starts its aim. Since the state then is GST_AIM, a repeated
    // placement is refused.
    static bool ballPos(GameManager& m, PeerFields& f)
    {
        int index = 0;
        float x = 0.0f, y = 0.0f;
        if (!f.readInt("index", index, 0, GameEngine::BALL_COUNT - 1) || !f.readFloat("x", x) || !f.readFloat("y", y))
            return false;
        if (index != 0)
            return f.fail("only the cue ball is placed by hand");
        if (!peerTurn(m) || !inGame(m))
            return f.fail("not the peer's turn");
        // GST_FOUL_SHOWN is accepted too: the foul banner can still be up here when the peer has
        // already confirmed its ball.
        if (m.state != GST_FOUL_SHOWN && m.state != GST_MOVE_BALL)
            return f.fail("the peer has no ball in hand");
        // The shooter may confirm the ball where it came to rest, and a ball
        // at rest may lie closer to another than a free place allows: that
        // place is the one both tables already share.
        if (!restsAt(m, x, y) && !freePlace(m, f, x, y))
            return false;
        placeCueBall(m, x, y);
        if (MatchBall* cueBall = m.getBall(0))
            cueBall->setMoveMarkerVisible(false);
        // The same steps as enterAimOrPocketChoice with GST_AIM. changeTurn does not send an
        // online peer to GST_CHOOSE_POCKET on this device; its pocket arrives through targetHole.
        m.enterState(GST_AIM);
        if (GamePlayer* shooter = m.getCurrentTurnPlayer())
            shooter->showCue();
        m.aimCurrentCueAtTarget();
        m.resetGameTime(GameManager::AIM_TIME);
        return true;
    }

    // Serves both the live aim (power 0) and the strike (power 1 to 100), which is why the state
    // test below depends on the power.
    static bool control(GameManager& m, PeerFields& f)
    {
        float dirX = 0.0f, dirY = 0.0f, angle = 0.0f, spinX = 0.0f, spinY = 0.0f;
        int power = 0;
        if (!f.readFloat("cue_x", dirX) || !f.readFloat("cue_y", dirY) || !f.readFloat("cue_ang", angle) ||
            !f.readFloat("spin_x", spinX) || !f.readFloat("spin_y", spinY) || !f.readInt("power", power, 0, 100))
            return false;
        // For example (0.6, 0.8) has length 1 and passes, while (0.7, 0.8) has length 1.063 and is
        // refused.
        if (std::fabs(std::hypot(dirX, dirY) - 1.0f) > UNIT_TOLERANCE)
            return f.fail("the aim is not a unit direction");
        // The spin is held to a circle, not a square, with one percent of slack for rounding at
        // the rim.
        if (std::hypot(spinX, spinY) > GameManager::SPIN_RADIUS * (1.0f + UNIT_TOLERANCE))
            return f.fail("the spin point is off the spin control");
        if (!peerTurn(m))
            return f.fail("not the peer's turn");
        // The aim may follow the peer's cue while it places the cue ball; a
        // strike needs the aim.
        const bool placing = m.state == GST_FOUL_SHOWN || m.state == GST_MOVE_BALL;
        if (!inGame(m) || !(isAimingState(m.state) || (power == 0 && placing)))
            return f.fail("the peer's turn is not at its aim (state " + std::to_string(m.state) + ")");
        // The last check, still ahead of the first change, so that a refusal leaves state, aim and
        // spin as they were.
        if (m.getCurrentCue() == nullptr)
            return f.fail("the peer has no cue");
        if (power != 0 && m.state != GST_AIM)
            m.enterState(GST_AIM); // the start banner is still up here; the peer's is over
        // Aim and spin go in before the power, because the strike must find them set. A plain aim
        // update stops short of setPowerMsg.
        m.setCueRotate(dirX, dirY, angle);
        m.setSpinMsg(spinX, spinY);
        if (power != 0)
            m.setPowerMsg(power);
        return true;
    }

    // Changes nothing on the table. The message may come while this device's replay of the shot
    // still rolls, so the result is kept until update sees the replay stopped.
    static bool turnEnd(GameManager& m, PeerFields& f)
    {
        int count = 0;
        // Lower and upper limit are both BALL_COUNT, so any other count is refused and the loop
        // stays inside the arrays below.
        if (!f.readInt("ballcnt", count, GameEngine::BALL_COUNT, GameEngine::BALL_COUNT))
            return false;
        const Json::Value& list = f.message()["balllist"];
        if (!list.isArray() || list.size() < static_cast<Json::ArrayIndex>(count))
            return f.fail("\"balllist\" is not an array of " + std::to_string(count) + " balls");
        // Collected in local arrays first: if the last entry is bad, the match's own recv arrays
        // are still untouched.
        float x[GameEngine::BALL_COUNT] = {};
        float y[GameEngine::BALL_COUNT] = {};
        bool alive[GameEngine::BALL_COUNT] = {};
        bool seen[GameEngine::BALL_COUNT] = {};
        for (int i = 0; i < count; ++i) {
            PeerFields entry(list[static_cast<Json::ArrayIndex>(i)]);
            int index = 0;
            float bx = 0.0f, by = 0.0f;
            bool on = false;
            const std::string where = "balllist[" + std::to_string(i) + "]";
            if (!entry.readInt("index", index, 0, GameEngine::BALL_COUNT - 1) || !entry.readFloat("ball_x", bx) ||
                !entry.readFloat("ball_y", by) || !entry.readBool("alive", on))
                return f.fail(where + ": " + entry.problem());
            // BALL_COUNT entries with indexes in range and no repeat mean that each ball is named
            // exactly once, so no slot keeps its zero default.
            if (seen[index])
                return f.fail(where + ": ball " + std::to_string(index) + " twice");
            // A ball in play must lie in the rectangle; one out of play just has to be within 2000
            // px of the origin. So (-50, 900), about 901 px away, is fine for a pocketed ball and
            // refused for a live one.
            if (on ? !insideArea(bx, by) : std::hypot(bx, by) > PARKED_LIMIT)
                return f.fail(where + ": ball " + std::to_string(index) + " off the table");
            seen[index] = true;
            x[index] = bx;
            y[index] = by;
            alive[index] = on;
        }
        if (!peerTurn(m))
            return f.fail("not the peer's turn");
        // While turnEndReceived is set, a second result is refused, so the stored one cannot
        // change before update has used it.
        if (m.state != GST_SHOT || m.turnEndReceived)
            return f.fail("no shot of the peer waits for its end");
        std::copy(x, x + GameEngine::BALL_COUNT, m.recvBallX);
        std::copy(y, y + GameEngine::BALL_COUNT, m.recvBallY);
        std::copy(alive, alive + GameEngine::BALL_COUNT, m.recvAlive);
        m.turnEndReceived = true;
        return true;
    }

    // Ends the wait right here instead of at the next tick of the watch; checkTurnEndAck restores
    // the state chosen when the shot was judged.
    static bool turnEndAck(GameManager& m, PeerFields& f)
    {
        if (m.state != GST_WAIT_ACK || m.ackReceived)
            return f.fail("no turn end waits for it");
        m.ackReceived = true;
        m.checkTurnEndAck(0.0f);
        return true;
    }

    // Records the pocket in the peer's rule state but leaves the match state alone, so it is
    // accepted both before and after the peer's ball in hand is placed.
    static bool targetHole(GameManager& m, PeerFields& f)
    {
        int pocket = 0;
        if (!f.readInt("targetHoleIndex", pocket, 0, GameEngine::POCKET_COUNT - 1))
            return false;
        if (!peerTurn(m) || !inGame(m))
            return f.fail("not the peer's turn");
        if (m.gameKind != 0 || !m.engine->ruleStates[1].onFinalBall)
            return f.fail("the peer is not on the black");
        if (m.state != GST_AIM && m.state != GST_FOUL_SHOWN && m.state != GST_MOVE_BALL)
            return f.fail("the peer's turn is not before its shot");
        m.engine->ruleStates[1].calledPocket = pocket;
        if (m.scene)
            m.scene->pocketChoiceEnded(pocket);
        return true;
    }

    static bool timeOver(GameManager& m, PeerFields& f)
    {
        if (!fitsAiming(m, f))
            return false;
        // The start banner may still be up here, and the shot has to leave from GST_AIM.
        if (m.state != GST_AIM)
            m.enterState(GST_AIM);
        // setTimeOver sends its message for turn 0 alone, so this replay is not echoed to the
        // peer.
        m.setTimeOver(TIMEOVER_AIM);
        return true;
    }

    // Calls setPause directly, which sends nothing; the sending side uses checkAndSendPause.
    static bool pause(GameManager& m, PeerFields& f)
    {
        if (m.state == GST_NONE || m.state == GST_PAUSED)
            return f.fail("nothing to pause");
        m.setPause();
        return true;
    }

    static bool resume(GameManager& m, PeerFields& f)
    {
        if (m.state != GST_PAUSED)
            return f.fail("not paused");
        m.setResume();
        return true;
    }

    static bool giveup(GameManager& m, PeerFields& f)
    {
        if (!inGame(m))
            return f.fail("no game is running");
        m.setGiveup(true);
        return true;
    }

    // A repeated retry is refused while oppRetry is set. If the game is not over on this device
    // yet, setOppRetry starts a watch that waits for it.
    static bool retry(GameManager& m, PeerFields& f)
    {
        if (m.state == GST_NONE || m.oppRetry)
            return f.fail("the peer's retry is known already");
        m.setOppRetry(true);
        return true;
    }

    // Changes nothing, but its row in the table makes the message a known one that is not logged
    // as dropped.
    static bool end(GameManager&, PeerFields&) { return true; }
};

namespace {
struct Receiver
{
    const char* command;
    PeerReceivers::Receive receive;
};

const Receiver RECEIVERS[] = {
    {MSG_INIT, &PeerReceivers::init},
    {MSG_BALL, &PeerReceivers::ballPos},
    {MSG_CONTROL, &PeerReceivers::control},
    {MSG_TURN_END, &PeerReceivers::turnEnd},
    {MSG_TURN_END_ACK, &PeerReceivers::turnEndAck},
    {MSG_TARGET_HOLE, &PeerReceivers::targetHole},
    {MSG_TIME_OVER, &PeerReceivers::timeOver},
    {MSG_PAUSE, &PeerReceivers::pause},
    {MSG_RESUME, &PeerReceivers::resume},
    {MSG_GIVEUP, &PeerReceivers::giveup},
    {MSG_RETRY, &PeerReceivers::retry},
    {MSG_END, &PeerReceivers::end},
};

// The pointer leads into the static table, so it stays valid and is not to be freed. Null means no
// row has this command.
const Receiver* receiverFor(const Json::Value& message)
{
    for (const Receiver& r : RECEIVERS)
        if (PeerMessage::is(message, r.command))
            return &r;
    return nullptr;
}
} // namespace

// Looks at the command alone; a message recognised here can still be refused by
// receivePeerMessage.
bool GameManager::isMatchMessage(const Json::Value& message)
{
    return receiverFor(message) != nullptr;
}

bool GameManager::receivePeerMessage(const Json::Value& message)
{
    const Receiver* receiver = receiverFor(message);
    // Made before the receiver is tested, so that each kind of refusal has a place to note its
    // reason.
    PeerFields fields(message);
    if (receiver == nullptr)
        fields.fail("not a match message");
    else if (gameMode != MODE_ONLINE)
        fields.fail("not an online match");
    else if (receiver->receive(*this, fields))
        return true;
    // A receiver may return false without noting a problem; the fields are then still ok and the
    // fallback text is logged.
    PeerMessage::logDropped(message, fields.ok() ? std::string("not applied") : fields.problem());
    return false;
}

// --- Desync -------------------------------------------------------------

void GameManager::measureDesync()
{
    // Has to run before update copies the received places onto the table, since afterwards the two
    // would agree.
    double largest = 0.0;
    bool differs = false;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const BallData* data = engine->getBallData(i);
        if (data == nullptr)
            continue;
        if (data->onTable != recvAlive[i])
            differs = true;
        // A ball out of play on both sides may be parked at different places without that counting
        // as a difference.
        if (!data->onTable && !recvAlive[i])
            continue;
        // The same arithmetic as the shooter's snapshot, so that equal tables compare equal.
        const b2Vec2 at = engine->getBallPosPx(i);
        const float x = at.x;
        const float y = at.y;
        if (x != recvBallX[i] || y != recvBallY[i])
            differs = true;
        // Straight-line distance in table px: 0.3 across and 0.4 down give 0.5. A ball in play on
        // one side alone is measured too.
        largest = std::max(largest, std::hypot(double(x) - double(recvBallX[i]), double(y) - double(recvBallY[i])));
    }
    // The counters stop at their limit instead of overflowing.
    adoptedShots = utils::saturatingAdd(adoptedShots, 1);
    if (differs)
        desyncShots = utils::saturatingAdd(desyncShots, 1);
    lastShotDesync = largest;
    std::fprintf(stderr, "pocketpool: peer shot %d adopted: largest difference %.6g px; shots differing %d of %d\n",
                 adoptedShots, largest, desyncShots, adoptedShots);
    recorder->shotAdopted(recvBallX, recvBallY, recvAlive, largest);
}
