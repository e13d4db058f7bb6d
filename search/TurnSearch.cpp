/*
 * Picks a shot for the player at the table by playing candidates out on private tables and keeping
 * the best score. plan() lists breaks, or pots and safeties, has ShotSearch::run() call
 * strikeAndScore() for them, and may then strike the leading pots again slightly off to see which
 * ones forgive. quickPlan() works from aim geometry alone and is what plan() returns when there is
 * nothing to strike or nothing was scored. Candidates name a cue ball place by its index, so the
 * list of places must not change between building them and planOf() reading it.
 */
#include "search/TurnSearch.h"

#include "search/ShotAims.h"
#include "search/ShotSearch.h"

#include "physics/CueStrike.h"

#include <algorithm>
#include <cmath>

namespace TurnSearch {
namespace {
constexpr float PI = 3.14159265f;
constexpr float DEG = PI / 180.0f;
constexpr int MAX_STEPS = 60 * 120; // a shot still rolling after two minutes is cut off
// About 69.5 degrees of cut at most, stricter than the limit aims() applies to its lines.
constexpr float MIN_CUT = 0.35f;    // cosine; what counts as a pot to come

// The scores form bands: a win, a pot (800 to 1360), a turn passed on (0 down to -450), a foul, a
// loss. When changing one, check that the bands still do not overlap; POT is also the threshold
// for the second pass in plan().
constexpr double WIN = 1e6;
constexpr double POT = 1000.0;
constexpr double FOUL = -1500.0;
constexpr double PER_NEXT_BALL = 120.0;
constexpr double PER_OPPONENT_BALL = 150.0;
constexpr double ROBUST_WIN = 4000.0; // a win, weighed against pots that may miss

// One candidate: where the cue ball goes (-1 where it stands), the shot and
// the pocket called.
struct Candidate
{
    // Index into the list of places made by placesFor(), not a coordinate.
    int place = -1;
    QuestShot shot;
    int pocket = -1;
    int target = 0;
    bool pot = false;
};

struct Place
{
    float x = 0.0f, y = 0.0f;
};

// The result is 0 or 1 whatever the player number holds, which lets callers write 1 - seat for the
// opponent.
int seatOf(const TableState& t)
{
    return t.currentPlayer == 1 ? 1 : 0;
}

// Decides whether a pocket has to be called. It needs the final-ball flag itself, whereas
// targetsFor() can also offer the 8 before that flag is set.
bool onEight(const TableState& t, int seat)
{
    const PlayerRuleState& r = t.rules[seat];
    return t.gameKind == 0 && r.groupAssigned && r.onFinalBall;
}

std::vector<int> targetsFor(const TableState& t, int seat)
{
    std::vector<int> out;
    // In this game the lowest ball still on the table is the one legal target: with 1 and 2 gone
    // the list is just 3.
    if (t.gameKind == 1) {
        for (int i = 1; i < GameEngine::BALL_COUNT; ++i)
            if (t.balls[size_t(i)].onTable) {
                out.push_back(i);
                break;
            }
        return out;
    }
    const PlayerRuleState& r = t.rules[seat];
    for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
        if (!t.balls[size_t(i)].onTable)
            continue;
        if (r.groupAssigned && r.onFinalBall) {
            if (i == 8)
                out.push_back(i);
            continue;
        }
        if (i == 8)
            continue;
        const int kind = i < 8 ? KIND_SOLID : KIND_STRIPE;
        // Before groups are assigned both kinds are legal; afterwards just the shooter's own.
        if (!r.groupAssigned || kind == r.targetKind)
            out.push_back(i);
    }
    // Every group ball gone but the flag not yet set: the 8 is next.
    if (out.empty() && t.balls[8].onTable)
        out.push_back(8);
    return out;
}

// Leaves all six pockets open, the default of Layout. Callers testing another cue ball place
// overwrite x[0] and y[0] in the copy they get.
ShotAims::Layout layoutOf(const TableState& t, const std::vector<int>& targets)
{
    ShotAims::Layout l;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        l.x[size_t(i)] = t.pxX(i);
        l.y[size_t(i)] = t.pxY(i);
        l.onTable[size_t(i)] = t.balls[size_t(i)].onTable;
    }
    l.targets = targets;
    return l;
}

// The pocket nearest to the 8: the call for a shot that is not a pot of it.
int nearestPocket(const TableState& t, int ball)
{
    int best = 0;
    float bestD = 1e9f;
    for (int p = 0; p < 6; ++p) {
        const float dx = ShotAims::POCKETS[p][0] - t.pxX(ball), dy = ShotAims::POCKETS[p][1] - t.pxY(ball);
        const float d = dx * dx + dy * dy;
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

// Balls `seat` could pot from where the cue ball stands on `table`.
int pottableFor(const GameEngine& table, int seat)
{
    TableState s = TableState::of(table);
    // The copied state still names the player who shot, so the seat being asked about is set here;
    // it may be the opponent.
    s.currentPlayer = seat;
    const std::vector<int> targets = targetsFor(s, seat);
    const ShotAims::Layout l = layoutOf(s, targets);
    return ShotAims::pottable(l, l.x[0], l.y[0], MIN_CUT);
}

// Strikes the candidate on a private table and judges the result.
double strikeAndScore(const TableState& state, const std::vector<Place>& places, const Candidate& c)
{
    // Each call builds its own table and reads the shared state, places and candidate without
    // changing them, which is what lets several threads score at once.
    std::unique_ptr<GameEngine> table = state.build();
    const int seat = seatOf(state);
    if (c.place >= 0)
        table->setBallPos(0, places[size_t(c.place)].x, places[size_t(c.place)].y);
    // The pocket has to be called before the strike. With -1 the table keeps the call it was built
    // with.
    if (c.pocket >= 0)
        table->ruleStates[seat].calledPocket = c.pocket;
    // As the match manager strikes a two-player shot.
    strikeCue(*table, CueStrike{c.shot.dirX, c.shot.dirY, c.shot.power, c.shot.spinX, c.shot.spinY},
              UnitAim::RENORMALISED);
    int steps = 0;
    while (table->shotRunning && steps < MAX_STEPS) {
        table->tick(GameEngine::STEP_LENGTH);
        ++steps;
    }
    // Still rolling after MAX_STEPS: the turn cannot be judged, so the shot ranks with the fouls
    // and is not picked over a finished legal one.
    if (table->shotRunning)
        return FOUL;
    const int r = table->checkTurnResult();
    switch (r) {
    case 10:
        return WIN;
    case 20:
        return -WIN;
    case -1:
    case -2:
        return FOUL;
    case -3:
        return -50.0;
    case 1: {
        // Capped at three so that position play cannot outgrow the pot itself: three or more balls
        // to follow give 1000 + 360 = 1360, one gives 1120, none gives 800.
        const int next = std::min(pottableFor(*table, seat), 3);
        double v = POT + PER_NEXT_BALL * next;
        if (next == 0)
            v -= 200.0; // potted, but left with nothing to pot
        return v;
    }
    default:
        // Turn over: a safety is as good as what it leaves the opponent.
        return -PER_OPPONENT_BALL * std::min(pottableFor(*table, 1 - seat), 3);
    }
}

// Variations of an aim line, in the order they are tried: angle offset
// (degrees), power, spin point.
struct Variation
{
    float offset;
    int power;
    float spinX, spinY;
};
const Variation VARIATIONS[] = {
    {0.0f, 32, 0.0f, 0.0f},
    {0.0f, 50, 0.0f, 0.0f},
    {0.0f, 20, 0.0f, 0.0f},
    {0.0f, 75, 0.0f, 0.0f},
    {0.0f, 40, 0.0f, -35.0f},
    {0.0f, 40, 0.0f, 35.0f},
    {0.25f, 40, 0.0f, 0.0f},
    {-0.25f, 40, 0.0f, 0.0f},
    {0.0f, 62, 0.0f, -35.0f},
    {0.0f, 28, 0.0f, 35.0f},
    {0.6f, 40, 0.0f, 0.0f},
    {-0.6f, 40, 0.0f, 0.0f},
    {0.0f, 100, 0.0f, 0.0f},
    {0.0f, 40, 30.0f, 0.0f},
    {0.0f, 40, -30.0f, 0.0f},
    {0.0f, 14, 0.0f, 0.0f},
    // Fewer lines (9-ball has one ball to aim at) leave room for finer steps.
    {0.12f, 32, 0.0f, 0.0f},
    {-0.12f, 32, 0.0f, 0.0f},
    {0.12f, 50, 0.0f, 0.0f},
    {-0.12f, 50, 0.0f, 0.0f},
    {0.0f, 25, 0.0f, -45.0f},
    {0.0f, 50, 0.0f, 45.0f},
    {0.0f, 85, 0.0f, -25.0f},
    {0.0f, 62, 0.0f, 0.0f},
    {0.4f, 32, 0.0f, 0.0f},
    {-0.4f, 32, 0.0f, 0.0f},
    {0.0f, 32, 25.0f, -25.0f},
    {0.0f, 32, -25.0f, -25.0f},
    {0.0f, 50, 25.0f, 25.0f},
    {0.0f, 50, -25.0f, 25.0f},
    {1.0f, 40, 0.0f, 0.0f},
    {-1.0f, 40, 0.0f, 0.0f},
};

// Places for the cue ball with ball in hand: straight behind a target on a
// line to a pocket, nearest first, the place allowed on the table.
std::vector<Place> placesFor(const TableState& state, const std::vector<int>& targets, int count)
{
    std::vector<Place> out;
    if (count <= 0)
        return out;
    // Used just to ask whether the cue ball may stand at a point; no shot is played on it.
    std::unique_ptr<GameEngine> probe = state.build();
    struct Scored
    {
        Place place;
        float cost;
    };
    std::vector<Scored> all;
    for (int b : targets) {
        const float bx = state.pxX(b), by = state.pxY(b);
        for (int p = 0; p < 6; ++p) {
            const float px = ShotAims::POCKETS[p][0], py = ShotAims::POCKETS[p][1];
            float ux = 0.0f, uy = 0.0f, gx = 0.0f, gy = 0.0f, d = 0.0f;
            if (!ShotAims::ghostBall(bx, by, px, py, ux, uy, gx, gy, d))
                continue;
            // Straight behind the ball, or turned for a cut that sends the cue ball on
            // (radians, and px back from the ghost ball).
            static const float PLACES[][2] = {{0.0f, 50.0f},         {0.0f, 110.0f},        {25.0f * DEG, 50.0f},
                                              {-25.0f * DEG, 50.0f}, {25.0f * DEG, 110.0f}, {-25.0f * DEG, 110.0f}};
            // Turns the pocket direction by `turn` and steps back along it from the ghost ball.
            // With direction (0, 1), ghost ball (200, 170.75), no turn and 50 px back, the cue
            // ball goes to (200, 120.75).
            for (const auto& [turn, back] : PLACES) {
                const float c = std::cos(turn), sn = std::sin(turn);
                const float vx = ux * c - uy * sn, vy = ux * sn + uy * c;
                const float x = gx - vx * back;
                const float y = gy - vy * back;
                if (probe->givenPosCollide(0, x, y))
                    continue;
                // A layout with the cue ball moved to the trial place, for the two path checks
                // that follow.
                ShotAims::Layout l = layoutOf(state, {b});
                l.x[0] = x;
                l.y[0] = y;
                if (ShotAims::blockersOnPath(l, x, y, bx, by, 0, b) != 0 ||
                    ShotAims::blockersOnPath(l, bx, by, px, py, b, 0) != 0)
                    continue;
                // For a target 200 px from the pocket, straight behind at 50 px costs 0.625,
                // straight at 110 px costs 0.775, and turned by 25 degrees at 50 px about 1.06.
                // Straight places therefore come first on any one line.
                all.push_back({{x, y}, d / 400.0f + back / 400.0f + std::fabs(turn)});
            }
        }
    }
    // Stable, so places of equal cost keep the order they were generated in and the choice is
    // repeatable.
    std::stable_sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) { return a.cost < b.cost; });
    // Places close together are one place.
    for (const Scored& s : all) {
        // The cheaper place wins because the list is sorted. On one pocket line the places 50 and
        // 110 px back are 60 px apart and can both stay, but a 25 degree turn at 50 px moves the
        // cue ball only about 22 px and is dropped once the straight one is in.
        bool near = false;
        for (const Place& q : out)
            if (std::hypot(q.x - s.place.x, q.y - s.place.y) < 40.0f)
                near = true;
        if (!near)
            out.push_back(s.place);
        if (int(out.size()) >= count)
            break;
    }
    return out;
}

// Adds up to `limit` pots, direct and banked, from one cue ball place. `place` and `at` must
// describe the same spot: an index with its coordinates, or -1 with null for the cue ball where it
// stands.
void addPotCandidates(const TableState& state, const std::vector<int>& targets, int place, const Place* at, int limit,
                      bool eight, std::vector<Candidate>& out)
{
    ShotAims::Layout l = layoutOf(state, targets);
    if (at != nullptr) {
        l.x[0] = at->x;
        l.y[0] = at->y;
    }
    std::vector<ShotAims::AimLine> lines;
    // Straight aims and blocked lines are dropped; the rest stay cheapest first, as aims() sorted
    // them.
    for (const ShotAims::AimLine& a : ShotAims::aims(l, true))
        if (a.kind != ShotAims::AIM_STRAIGHT && a.blockers == 0)
            lines.push_back(a);
    int added = 0;
    // Variations are the outer loop so that the limit cuts into the later variations rather than
    // the costlier lines. With 20 lines and a limit of 50, all lines get the first two variations
    // and the cheapest ten get the third.
    for (const Variation& v : VARIATIONS)
        for (const ShotAims::AimLine& a : lines) {
            if (added >= limit)
                return;
            Candidate c;
            c.place = place;
            c.shot = ShotAims::shotAt(a.angle + v.offset * DEG, v.power, v.spinX, v.spinY);
            // A pocket is called just for the 8; for other balls -1 leaves the call alone.
            c.pocket = eight ? a.pocket : -1;
            c.target = a.target;
            c.pot = true;
            out.push_back(c);
            ++added;
        }
}

// Thin, half and full contacts on each legal ball at soft powers.
void addSafeties(const TableState& state, const std::vector<int>& targets, int limit, bool eight,
                 std::vector<Candidate>& out)
{
    const float cx = state.pxX(0), cy = state.pxY(0);
    std::vector<int> order = targets;
    // Nearest balls first, because the limit may end the loops before the farther ones are
    // reached.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::hypot(state.pxX(a) - cx, state.pxY(a) - cy) < std::hypot(state.pxX(b) - cx, state.pxY(b) - cy);
    });
    int added = 0;
    for (int power : {18, 30})
        for (float f : {0.0f, 0.5f, -0.5f, 0.85f, -0.85f})
            for (int b : order) {
                if (added >= limit)
                    return;
                const float dx = state.pxX(b) - cx, dy = state.pxY(b) - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                // The balls are touching or overlap, so there is no run-up from which to work out
                // a contact.
                if (d < 2.0f * ShotAims::BALL)
                    continue;
                // f is how far the cue ball's line passes from the target's centre, in ball
                // diameters: 0 is full and 1 would just graze. At 200 px, f = 0.5 gives
                // asin(14.625 / 200), about 4.2 degrees.
                const float off = std::asin(std::clamp(f * 2.0f * ShotAims::BALL / d, -1.0f, 1.0f));
                Candidate c;
                c.shot = ShotAims::shotAt(std::atan2(dy, dx) + off, power, 0.0f, 0.0f);
                c.pocket = eight ? nearestPocket(state, 8) : -1;
                c.target = b;
                out.push_back(c);
                ++added;
            }
}

void addBreaks(const TableState& state, std::vector<Candidate>& out)
{
    // The head ball: the object ball nearest the cue ball.
    const float cx = state.pxX(0), cy = state.pxY(0);
    int head = 0;
    float best = 1e9f;
    for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
        if (!state.balls[size_t(i)].onTable)
            continue;
        const float d = std::hypot(state.pxX(i) - cx, state.pxY(i) - cy);
        if (d < best) {
            best = d;
            head = i;
        }
    }
    // No object ball on the table: nothing is added, and plan() falls back to its quick plan.
    if (head == 0)
        return;
    // Candidates aim at the head ball's centre and up to 1.2 degrees to either side, at two powers
    // and two spin points, 28 in all.
    const float angle = std::atan2(state.pxY(head) - cy, state.pxX(head) - cx);
    for (int power : {100, 90})
        for (float spinY : {0.0f, -25.0f})
            for (float off : {0.0f, 0.3f, -0.3f, 0.7f, -0.7f, 1.2f, -1.2f}) {
                Candidate c;
                c.shot = ShotAims::shotAt(angle + off * DEG, power, 0.0f, spinY);
                c.target = head;
                out.push_back(c);
            }
}

// Turns the place index back into coordinates, so the plan stands on its own once the list of
// places is gone.
TurnPlan planOf(const Candidate& c, const std::vector<Place>& places)
{
    TurnPlan plan;
    if (c.place >= 0) {
        plan.placed = true;
        plan.cueX = places[size_t(c.place)].x;
        plan.cueY = places[size_t(c.place)].y;
    }
    plan.pocket = c.pocket;
    plan.shot = c.shot;
    plan.target = c.target;
    plan.potAttempt = c.pot;
    return plan;
}
} // namespace

std::vector<int> legalTargets(const TableState& table)
{
    return targetsFor(table, seatOf(table));
}

TurnPlan quickPlan(const TableState& table)
{
    const int seat = seatOf(table);
    const std::vector<int> targets = targetsFor(table, seat);
    const bool eight = onEight(table, seat);
    TurnPlan plan;
    const ShotAims::Layout l = layoutOf(table, targets);
    const std::vector<ShotAims::AimLine> lines = ShotAims::aims(l, false);
    // Points into `lines`, which must therefore stay alive and unchanged until the plan is filled
    // in.
    const ShotAims::AimLine* pick = nullptr;
    for (const ShotAims::AimLine& a : lines)
        if (a.kind == ShotAims::AIM_POT && a.blockers == 0) {
            pick = &a;
            break;
        }
    // A straight aim cannot miss its ball; take the one with a clear path.
    if (pick == nullptr)
        for (const ShotAims::AimLine& a : lines)
            if (a.kind == ShotAims::AIM_STRAIGHT && (pick == nullptr || a.blockers < pick->blockers))
                pick = &a;
    if (pick != nullptr) {
        plan.shot = ShotAims::shotAt(pick->angle, table.breakShot ? 100 : 40, 0.0f, 0.0f);
        plan.target = pick->target;
        plan.potAttempt = pick->kind == ShotAims::AIM_POT && !table.breakShot;
        // A straight aim has no pocket of its own, so on the 8 the pocket nearest to it is called
        // instead.
        plan.pocket = eight ? (pick->pocket >= 0 ? pick->pocket : nearestPocket(table, 8)) : -1;
    } else {
        // No legal target at all: a medium shot along +y, so that the caller still gets a shot
        // with a direction.
        plan.shot = ShotAims::shotAt(PI / 2.0f, 40, 0.0f, 0.0f);
        plan.pocket = eight ? 0 : -1;
    }
    return plan;
}

TurnPlan plan(const TableState& state, bool ballInHand, const TurnOptions& o, TaskPool* pool,
              const std::atomic<bool>* cancel)
{
    // One deadline for both passes: the second gets whatever time the first leaves over.
    const ShotSearch::Clock::time_point deadline =
        ShotSearch::Clock::now() +
        std::chrono::duration_cast<ShotSearch::Clock::duration>(std::chrono::duration<double>(o.seconds));
    const int seat = seatOf(state);
    const std::vector<int> targets = targetsFor(state, seat);
    const bool eight = onEight(state, seat);

    std::vector<Place> places;
    std::vector<Candidate> list;
    if (state.breakShot) {
        addBreaks(state, list);
    } else {
        if (ballInHand)
            places = placesFor(state, targets, o.placements);
        // The pot budget is split evenly between the places and the spot where the cue ball
        // stands, hence the + 1. With 300 pots and two places each gets 100; the floor of 1 keeps
        // a small budget from becoming none.
        const int share = std::max(1, o.potCandidates / int(places.size() + 1));
        addPotCandidates(state, targets, -1, nullptr, share, eight, list);
        for (size_t i = 0; i < places.size(); ++i)
            addPotCandidates(state, targets, int(i), &places[i], share, eight, list);
        addSafeties(state, targets, o.safeties, eight, list);
    }

    // Worked out before the search so that an answer is ready even if time runs out at once.
    TurnPlan quick = quickPlan(state);
    if (list.empty())
        return quick;
    const ShotSearch::Scores scores = ShotSearch::run(
        pool, int(list.size()), [&](int i) { return strikeAndScore(state, places, list[size_t(i)]); }, deadline,
        cancel);
    int chosen = ShotSearch::best(scores);
    // Nothing was scored, through the deadline or a cancel; both are reported as out of time.
    if (chosen < 0) {
        quick.candidates = int(list.size());
        quick.outOfTime = true;
        return quick;
    }
    double chosenValue = scores.value[size_t(chosen)];

    // The best pots once more as a hand would strike them: a pot that only
    // drops when struck exactly is worth less than one that forgives.
    if (o.robust > 0 && !state.breakShot && chosenValue >= POT) {
        std::vector<int> top;
        for (size_t i = 0; i < list.size(); ++i)
            if (scores.scored[i] && scores.value[i] >= POT)
                top.push_back(int(i));
        // Best first, with equal scores in list order, so that resize() keeps the strongest and
        // the cut is repeatable.
        std::stable_sort(top.begin(), top.end(),
                         [&](int a, int b) { return scores.value[size_t(a)] > scores.value[size_t(b)]; });
        if (int(top.size()) > o.robust)
            top.resize(size_t(o.robust));
        std::vector<Candidate> near;
        for (int i : top)
            for (const QuestShot& s : ShotAims::nearMisses(list[size_t(i)].shot, o.missAim, o.missPower)) {
                // Copying the candidate keeps its place, called pocket and target; the shot alone
                // is varied.
                Candidate c = list[size_t(i)];
                c.shot = s;
                near.push_back(c);
            }
        const ShotSearch::Scores again = ShotSearch::run(
            pool, int(near.size()), [&](int i) { return strikeAndScore(state, places, near[size_t(i)]); }, deadline,
            cancel);
        // The second pass counts just when complete. Unscored slots hold 0 and would distort the
        // means, so otherwise the first pass's choice stands.
        if (!again.outOfTime) {
            double bestMean = -1e18;
            for (size_t k = 0; k < top.size(); ++k) {
                // The mean, with every near miss that does not pot pulling it well down;
                // a win counts as a few pots, so a sure pot beats a lucky 9.
                auto weigh = [](double v) {
                    // The clamp keeps a single win or loss from swamping the mean. A pot worth
                    // 1240 whose near misses give two pots at 1240 and two safeties at -150
                    // averages (3 * 1240 - 2 * 1150) / 5 = 284, against 1240 if all of them had
                    // potted.
                    v = std::clamp(v, FOUL, ROBUST_WIN);
                    return v < POT ? v - POT : v;
                };
                double sum = weigh(scores.value[size_t(top[k])]);
                // Reads back the four near misses of shot k, so this stride must match the number
                // nearMisses() returns.
                for (size_t j = 0; j < 4; ++j)
                    sum += weigh(again.value[k * 4 + j]);
                const double mean = sum / 5.0;
                if (mean > bestMean) {
                    bestMean = mean;
                    chosen = top[k];
                }
            }
            // From here the score is a weighed mean, which can be far lower than the raw score the
            // shot got in the first pass.
            chosenValue = bestMean;
        }
    }

    TurnPlan plan = planOf(list[size_t(chosen)], places);
    plan.score = chosenValue;
    plan.candidates = int(list.size());
    // The count and the time flag describe the first pass; a second pass cut short does not show
    // in the plan.
    plan.scored = scores.scoredCount;
    plan.outOfTime = scores.outOfTime;
    return plan;
}
} // namespace TurnSearch
