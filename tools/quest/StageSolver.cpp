/*
 * Looks for a shot sequence that wins a stage by trying candidates on simulated tables.
 * Search::run lists aims for the position after the current prefix, tests each through tryShot and
 * calls itself one shot deeper when a ball drops. No table is ever rewound: each test lays out a
 * new one and replays the prefix. The count of struck shots is shared by all depths and is what
 * ends a long search.
 */
#include "tools/quest/StageSolver.h"

#include "physics/TurnResult.h"
#include "quest/QuestTable.h"
#include "search/ShotAims.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr int SUCCESSES_PER_SHOT = 3;                // alternatives kept at each shot before backing up
constexpr float AIM_TOLERANCE = 0.15f * PI / 180.0f; // radians either side
constexpr int POWER_TOLERANCE = 2;                   // power steps either way
// A shot that neither clears the stage nor pots something and plays on.
constexpr int USELESS = -1;

// The balls the mission lets the player pot next.
std::vector<int> targets(QuestTable& t)
{
    GameEngine& e = t.engine();
    std::vector<int> out;
    const int mission = t.stage().missionKind;
    for (int b = 1; b < GameEngine::BALL_COUNT; ++b) {
        const BallData* d = e.getBallData(b);
        if (d == nullptr || !d->onTable)
            continue;
        // Mission 1 offers ball 8 alone, so other balls are never aimed at, though they stay in
        // the layout.
        if (mission == 1 && b != 8)
            continue;
        out.push_back(b);
        if (mission == 2)
            break; // the lowest on the table
    }
    return out;
}

// Copies the table into the form ShotAims takes. Balls off the table are passed too, flagged by
// onTable, so the index stays the ball number.
std::vector<ShotAims::AimLine> aims(QuestTable& t)
{
    GameEngine& e = t.engine();
    ShotAims::Layout layout;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const BallData* d = e.getBallData(i);
        const b2Vec2 at = e.getBallPosPx(i);
        layout.x[size_t(i)] = at.x;
        layout.y[size_t(i)] = at.y;
        layout.onTable[size_t(i)] = d != nullptr && d->onTable;
    }
    layout.targets = targets(t);
    for (int p = 0; p < GameEngine::POCKET_COUNT; ++p)
        layout.open[size_t(p)] = t.stage().pocketOpen[p] == 1;
    return ShotAims::aims(layout, false);
}

// Holds the stage by reference, so the stage must outlive the search.
class Search
{
public:
    Search(const QuestData& s, int b, bool sp) : stage(s), budget(b), spin(sp) {}

    // On success prefix holds the whole winning sequence; on failure it is back to what the caller
    // passed, because each push is undone before the next candidate.
    bool run(std::vector<QuestShot>& prefix, int depth)
    {
        QuestTable base(stage);
        if (!replay(base, prefix))
            return false;
        // The prefix has used up the stage's shots, so this branch cannot win.
        if (base.shotsLeft() <= 0)
            return false;
        const std::vector<ShotAims::AimLine> list = aims(base);
        static const float offsets[] = {0.0f, 0.4f, -0.4f, 0.9f, -0.9f, 1.6f, -1.6f};
        static const int powers[] = {30, 50, 18, 75, 100};
        static const float spins[][2] = {{0.0f, 0.0f}, {0.0f, -40.0f}, {0.0f, 40.0f}, {30.0f, 0.0f}, {-30.0f, 0.0f}};
        int successes = 0;
        // Cheap candidates go first. Per aim line, pass 0 tries 2 shots (no offset, power 30 or
        // 50), pass 1 the other 33 without spin (7 offsets times 5 powers, less 2), and pass 2 the
        // 140 with spin (4 spins times 35).
        for (int pass = 0; pass < (spin ? 3 : 2); ++pass) {
            for (const ShotAims::AimLine& c : list) {
                for (float off : offsets) {
                    if (pass == 0 && off != 0.0f)
                        continue;
                    // Inside this loop spin is the pair of offsets and hides the member flag that
                    // sets the number of passes.
                    for (const auto& spin : spins) {
                        if (pass < 2 && (spin[0] != 0.0f || spin[1] != 0.0f))
                            continue;
                        for (int power : powers) {
                            if (pass == 0 && power != 30 && power != 50)
                                continue;
                            // Passes 1 and 2 skip what pass 0 (and 1) already struck.
                            if (pass == 1 && off == 0.0f && (power == 30 || power == 50))
                                continue;
                            if (pass == 2 && spin[0] == 0.0f && spin[1] == 0.0f)
                                continue;
                            // Checked between candidates, so one already under way finishes its
                            // replays and near misses, and used can end above budget.
                            if (used >= budget)
                                return false;
                            const QuestShot shot =
                                ShotAims::shotAt(c.angle + off * PI / 180.0f, power, spin[0], spin[1]);
                            const int r = tryShot(prefix, shot);
                            if (r == TURN_WIN) {
                                prefix.push_back(shot);
                                return true;
                            }
                            if (r != TURN_PASSES)
                                continue;
                            prefix.push_back(shot);
                            if (run(prefix, depth + 1))
                                return true;
                            prefix.pop_back();
                            // Counts shots that potted but led to no win. After three the whole
                            // depth gives up and the caller moves to its own next candidate.
                            if (++successes >= SUCCESSES_PER_SHOT)
                                return false;
                        }
                    }
                }
            }
        }
        return false;
    }

    int used = 0;

private:
    bool replay(QuestTable& t, const std::vector<QuestShot>& shots)
    {
        for (const QuestShot& s : shots) {
            // Replayed shots count against the budget: testing one shot behind a prefix of two
            // costs three.
            ++used;
            if (t.shoot(s) != TURN_PASSES)
                return false;
        }
        return true;
    }

    // TURN_WIN clears, TURN_PASSES pots something and plays on, USELESS is anything else.
    int strike(const std::vector<QuestShot>& prefix, const QuestShot& shot)
    {
        QuestTable t(stage);
        if (!replay(t, prefix))
            return USELESS;
        ++used;
        const int r = t.shoot(shot);
        if (r == TURN_WIN)
            return TURN_WIN;
        // A turn that passes without a pot is useless here, which keeps the search from going
        // deeper on shots that make no progress.
        if (r == TURN_PASSES && t.pocketedThisShot() > 0)
            return TURN_PASSES;
        return USELESS;
    }

    // A shot counts only when a player's near miss does the same: the aim a
    // little to either side and the power a step either way.
    int tryShot(const std::vector<QuestShot>& prefix, const QuestShot& shot)
    {
        // The exact shot is struck first, so a useless one costs no near-miss runs. Near misses
        // must give the same result, not just a good one: a winning shot whose neighbour only pots
        // is dropped.
        const int r = strike(prefix, shot);
        if (r == USELESS)
            return r;
        for (const QuestShot& n : ShotAims::nearMisses(shot, AIM_TOLERANCE, POWER_TOLERANCE))
            if (strike(prefix, n) != r)
                return USELESS;
        return r;
    }

    const QuestData& stage;
    int budget;
    bool spin;
};
} // namespace

StageSolver::Result StageSolver::solve(const QuestData& stage, int budget, bool spin)
{
    Result result;
    Search search(stage, budget, spin);
    std::vector<QuestShot> shots;
    result.solved = search.run(shots, 0);
    result.simulatedShots = search.used;
    if (result.solved) {
        // The sequence must win when replayed from nothing, exactly as stored.
        QuestTable check(stage);
        result.solved = check.play(shots) == TURN_WIN;
        // The shots are handed over even if the check has just cleared solved, so callers must
        // test solved first.
        result.shots = std::move(shots);
    }
    return result;
}
