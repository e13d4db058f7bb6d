/*
 * Plays one seat as a state machine stepped by update(). When the match waits for this seat and
 * there is no plan, startSearch copies the table and plans on a worker thread; finishSearch
 * collects the plan, logs it and adds the hand's noise. act() then carries the plan through
 * placing, calling, turning and drawing, following the match state, until strike() hands over the
 * power and drops the plan. While the search runs, the worker owns result, resultSeconds and
 * searched; the main thread reads the results after joining it.
 */
#include "computer/ComputerPlayer.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/MatchHost.h"
#include "match/MatchRecorder.h"

#include "physics/TaskPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr float PI = 3.14159265f;
constexpr float PLACE_TIME = 0.6f;  // s, the cue ball's slide to its place
constexpr float PLACE_HOLD = 0.25f; // s, still before the place is confirmed
constexpr float CALL_TIME = 0.5f;   // s, before the pocket is called
constexpr float TURN_TIME = 0.8f;   // s, the aim turning
constexpr float DRAW_TIME = 0.7f;   // s, the cue drawing back

// Eases in and out over t in [0, 1].
float ease(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// SplitMix64: the hand's noise from the seed and the decision's number, the
// same on every machine.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double unit(uint64_t& state)
{
    state = mix(state);
    // Uses the top 53 bits over 2^53. The added half keeps the value above 0, so the logarithm in
    // gauss stays finite.
    return (double(state >> 11) + 0.5) / 9007199254740992.0; // (0, 1)
}

// A standard normal draw (Box-Muller).
double gauss(uint64_t& state)
{
    const double u1 = unit(state), u2 = unit(state);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}
} // namespace

int ComputerPlayer::defaultThreads()
{
    return std::max(1, TaskPool::hardwareThreads() - 1);
}

ComputerPlayer::ComputerPlayer(GameManager& manager, int seat, const Settings& settings)
    : match(manager), mySeat(seat == 1 ? 1 : 0), config(settings), traits(levelTraits(settings.level))
{
    // 0 counts as a budget of its own; a negative value keeps the level's.
    if (config.seconds >= 0.0)
        traits.search.seconds = config.seconds;
    pool = std::make_unique<TaskPool>(config.threads > 0 ? config.threads : defaultThreads());
    match.setComputerSeat(mySeat, true);
}

ComputerPlayer::~ComputerPlayer()
{
    // Asks the search to stop, then waits for it: the worker uses members of this object, and
    // destroying a joinable std::thread ends the program.
    cancel = true;
    if (worker.joinable())
        worker.join();
    match.setComputerSeat(mySeat, false);
}

int ComputerPlayer::searchThreads() const
{
    return pool->threadCount();
}

bool ComputerPlayer::ourMove() const
{
    const int s = match.state;
    return match.turnIndex == mySeat && (s == GST_MOVE_BALL || s == GST_CHOOSE_POCKET || s == GST_AIM);
}

void ComputerPlayer::update(float dt)
{
    if (phase == Phase::THINKING) {
        if (!config.waitForSearch && !searchDone.load())
            return;
        finishSearch();
    }
    // Paused: everything waits where it is.
    if (match.state == GST_PAUSED)
        return;
    // The turn has passed or the match is between states, so a plan made earlier no longer fits
    // the table.
    if (!ourMove()) {
        phase = Phase::IDLE;
        havePlan = false;
        return;
    }
    if (!havePlan) {
        startSearch();
        // The nested call joins the search and takes the plan's first step within the same frame.
        if (config.waitForSearch)
            update(0.0f);
        return;
    }
    act(dt);
}

void ComputerPlayer::startSearch()
{
    // The search works on this copy, as the engine goes on changing with the frames.
    searched = TableState::of(*match.getEngine());
    searched.currentPlayer = mySeat;
    const bool ballInHand = match.state == GST_MOVE_BALL;
    // Both flags are reset before the thread starts; later the worker could already have set
    // searchDone, and the reset would lose it.
    cancel = false;
    searchDone = false;
    phase = Phase::THINKING;
    const TurnOptions options = traits.search;
    worker = std::thread([this, ballInHand, options] {
        const auto start = std::chrono::steady_clock::now();
        result = TurnSearch::plan(searched, ballInHand, options, pool.get(), &cancel);
        resultSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Stored last: a main thread that sees true here also sees the finished result and
        // resultSeconds.
        searchDone = true;
    });
}

void ComputerPlayer::finishSearch()
{
    // Needed even after searchDone, since assigning a new thread to a joinable one ends the
    // program.
    worker.join();
    phase = Phase::IDLE;
    clock = 0.0f;
    // The turn moved on while it thought (a timer, say): the plan is for a table that is gone.
    if (!ourMove())
        return;
    plan = result;
    Decision d;
    d.plan = plan;
    d.seconds = resultSeconds;
    // No shot struck yet; strike() fills the index in. A plan given up before that keeps -1.
    d.shotIndex = -1;
    log.push_back(d);
    applyNoise(plan);
    ++decisionsMade;
    havePlan = true;
}

void ComputerPlayer::applyNoise(TurnPlan& p)
{
    // The noise depends on the seed and the decision's number alone, not on frame times or on how
    // often it was drawn before.
    uint64_t state = mix(uint64_t(config.seed) * 0x100000001B3ull + uint64_t(decisionsMade));
    const double aim = gauss(state) * traits.aimNoise * PI / 180.0;
    const double power = gauss(state) * traits.powerNoise;
    const float a = std::atan2(p.shot.dirY, p.shot.dirX) + float(aim);
    p.shot.dirX = std::cos(a);
    p.shot.dirY = std::sin(a);
    // A draw of 0.05 turns power 80 into 84, while 98 would become 103 and is held at 100.
    p.shot.power = std::clamp(int(std::lround(p.shot.power * (1.0 + power))), 1, 100);
}

void ComputerPlayer::act(float dt)
{
    const bool show = config.showMoves;
    GameEngine* table = match.getEngine();
    const int s = match.state;
    if (s == GST_MOVE_BALL) {
        if (phase != Phase::PLACING) {
            phase = Phase::PLACING;
            clock = 0.0f;
            const b2Vec2 start = table->getBallPosPx(0);
            startX = start.x;
            startY = start.y;
        }
        clock += dt;
        if (plan.placed) {
            const float t = show ? ease(clock / PLACE_TIME) : 1.0f;
            // At the end the planned place is used as it is, free of the rounding in the
            // interpolation.
            const float x = t >= 1.0f ? plan.cueX : startX + (plan.cueX - startX) * t;
            const float y = t >= 1.0f ? plan.cueY : startY + (plan.cueY - startY) * t;
            // A place on the way may be taken: the ball waits there and moves on.
            match.placeCueBall(x, y);
        }
        // With moves shown the confirmation comes after 0.6 + 0.25 = 0.85 s; the ball has arrived
        // by 0.6 s.
        if (show && clock < PLACE_TIME + PLACE_HOLD)
            return;
        const b2Vec2 at = table->getBallPosPx(0);
        const float x = at.x;
        const float y = at.y;
        // The place was refused: the shot planned for it is thought again from where the ball is.
        if (plan.placed && std::hypot(x - plan.cueX, y - plan.cueY) > 0.5f)
            havePlan = false;
        // The phase is reset before the match is told, so the next state begins with its own
        // clock. A plan that was kept carries on into the pocket call and the aim.
        phase = Phase::IDLE;
        match.confirmBallInHand();
        return;
    }
    if (s == GST_CHOOSE_POCKET) {
        if (phase != Phase::CALLING) {
            phase = Phase::CALLING;
            clock = 0.0f;
        }
        clock += dt;
        if (show && clock < CALL_TIME)
            return;
        phase = Phase::IDLE;
        // A plan without a pocket has a negative number; pocket 0 is called then, so that the
        // match can go on.
        match.callPocket(plan.pocket >= 0 ? plan.pocket : 0);
        return;
    }
    GameCue* cue = match.getCurrentCue();
    if (cue == nullptr)
        return;
    const float target = std::atan2(plan.shot.dirY, plan.shot.dirX);
    // First frame of the aim: remembers where the cue points, so that the turn starts from there.
    if (phase != Phase::TURNING && phase != Phase::DRAWING) {
        phase = Phase::TURNING;
        clock = 0.0f;
        fromAngle = std::atan2(cue->dirY, cue->dirX);
    }
    clock += dt;
    if (phase == Phase::TURNING) {
        // Brings the difference into half a turn either way, so the cue takes the short way round:
        // from 170 to -170 degrees the raw -340 becomes +20.
        float delta = std::remainder(target - fromAngle, 2.0f * PI);
        const float t = show ? ease(clock / TURN_TIME) : 1.0f;
        const float a = fromAngle + delta * t;
        match.setCueRotate(std::cos(a), std::sin(a), a * 180.0f / PI);
        if (t < 1.0f)
            return;
        // Reached once per shot, as the phase moves on to DRAWING right after.
        if (plan.shot.spinX != 0.0f || plan.shot.spinY != 0.0f)
            match.setSpin(plan.shot.spinX, plan.shot.spinY);
        phase = Phase::DRAWING;
        clock = 0.0f;
        // Without shown moves the call runs on through the draw and strikes at once.
        if (show)
            return;
    }
    const float t = show ? ease(clock / DRAW_TIME) : 1.0f;
    // The cue and the host's display follow the rising power; the match itself gets the full value
    // in strike().
    if (t < 1.0f) {
        const float p = float(plan.shot.power) * t;
        cue->setPower(p);
        if (MatchHost* host = match.getScene())
            host->aimPowerChanged(p);
        return;
    }
    strike();
}

void ComputerPlayer::strike()
{
    // The exact direction, not the last frame of the turn.
    match.setCueRotate(plan.shot.dirX, plan.shot.dirY, std::atan2(plan.shot.dirY, plan.shot.dirX) * 180.0f / PI);
    // Read before the power is handed over, so the count of shots recorded so far is the index of
    // the next one.
    if (!log.empty())
        log.back().shotIndex = int(match.getRecorder().record().shots.size());
    // Phase and plan are cleared before setPower, so no old plan is left when the match takes
    // over.
    phase = Phase::IDLE;
    havePlan = false;
    // There may be no scene, so the host is told only when one exists.
    if (MatchHost* host = match.getScene())
        host->aimPowerChanged(0.0f);
    match.setPower(plan.shot.power);
}
