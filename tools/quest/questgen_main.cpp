// pocketpool-questgen: generates the quest campaign and proves every stage
// solvable on the game's own engine, or replays the committed solutions.
//   generate OUTDIR [--count N] [--threads N] [--budget N]
//   verify STAGES SOLUTIONS [--threads N]
//   solve ENTRY [--budget N] [--no-spin]
//   record STAGES SOLUTIONS STAGE FILE

#include "physics/CueStrike.h"
#include "physics/TaskPool.h"
#include "physics/TurnResult.h"
#include "quest/QuestData.h"
#include "quest/QuestTable.h"
#include "replay/MatchRecordFile.h"
#include "replay/MatchReplay.h"
#include "replay/RecordTable.h"
#include "tools/quest/CampaignFiles.h"
#include "tools/quest/StageGenerator.h"
#include "tools/quest/StageSolver.h"
#include "tools/quest/StageSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Returns 2 so that callers can pass it on as the exit code for a wrong command line; main ignores
// it for --help and exits with 0.
int usage()
{
    std::fprintf(stderr, "usage: pocketpool-questgen generate OUTDIR [--count N] [--threads N] [--budget N]\n"
                         "       pocketpool-questgen verify STAGES SOLUTIONS [--threads N]\n"
                         "       pocketpool-questgen solve ENTRY [--budget N] [--no-spin]\n"
                         "       pocketpool-questgen record STAGES SOLUTIONS STAGE FILE\n"
                         "generate  lays out N stages (default 700), solves each on the engine and writes\n"
                         "          OUTDIR/stages.txt and OUTDIR/solutions.txt\n"
                         "verify    replays every stored solution from a fresh layout; exit 1 if any fails\n"
                         "solve     searches one entry and prints its winning shots (exit 1 if none found)\n"
                         "record    writes stage STAGE's (1-based) stored solution as a match record to FILE,\n"
                         "          which pocketpool --replay FILE plays back shot by shot\n"
                         "--count N    stages to generate (default 700)\n"
                         "--threads N  threads that generate or verify stages side by side (default: every\n"
                         "             core of the machine)\n"
                         "--budget N   simulated shots the solver may try per stage (default 4000)\n"
                         "--no-spin    solve: search without spin\n");
    return 2;
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Takes times by value, so sorting leaves the caller's stage order alone. The median is the
// element at size / 2: of four times, the third smallest. An empty list reports zeros.
void report(const char* what, std::vector<double> times, double wall)
{
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    const double worst = times.empty() ? 0.0 : times.back();
    std::printf("%s: %zu stages, per stage median %.3f s, worst %.3f s; wall %.1f s\n", what, times.size(), median,
                worst, wall);
}

int generate(const std::string& dir, int count, int threads, int budget)
{
    // The folder is made first: an hour of solving must not end in a failed write.
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    // The return value of create_directories is not used, as it is false for a folder that already
    // exists too; the error code and the directory test decide.
    if (made || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "pocketpool-questgen: cannot make the folder %s\n", dir.c_str());
        return 1;
    }
    // These vectors get their full size before the threads start and are never resized, so each
    // stage can write its own slot without a lock. Only the simulated counter and the output are
    // shared.
    std::vector<std::string> entries(static_cast<size_t>(count));
    std::vector<std::vector<QuestShot>> solutions(static_cast<size_t>(count));
    std::vector<double> times(static_cast<size_t>(count));
    std::vector<int> attempts(static_cast<size_t>(count));
    std::atomic<long> simulated{0};
    std::mutex out;
    const auto start = Clock::now();

    // Tries one attempt after another until a layout passes every test below. There is no limit on
    // attempts: budget bounds each solver call, not the stage.
    auto solveStage = [&](int i, uint64_t firstAttempt) {
        const auto t0 = Clock::now();
        for (uint64_t a = firstAttempt;; ++a) {
            // The layout depends on the stage index and attempt alone, so the order in which
            // threads pick up stages does not change it. Attempt 0 of a teaching stage, the spin
            // lesson aside, is hand-laid; later attempts are drawn at random.
            const std::string entry = StageGenerator::make(i, a);
            QuestData stage;
            if (!stage.setData(entry))
                continue;
            {
                // An entry can parse and still hold balls or blocks the table refuses. Testing
                // this first saves the solver's budget.
                QuestTable check(stage);
                if (check.refusedBalls() != 0 || check.refusedBlocks() != 0)
                    continue;
            }
            if (StageGenerator::needsSpin(i)) {
                // A search that merely runs out of budget also counts as not solved, so the layout
                // goes on to the full search. An attempt at this stage can therefore cost two
                // budgets.
                const StageSolver::Result plain = StageSolver::solve(stage, budget, false);
                simulated += plain.simulatedShots;
                if (plain.solved)
                    continue;
            }
            StageSolver::Result r = StageSolver::solve(stage, budget);
            simulated += r.simulatedShots;
            if (!r.solved)
                continue;
            // make() set a provisional shot count. The final one follows from the solution's
            // length: a teaching stage solved in 2 shots gets 2 + 3 = 5.
            const std::string final =
                StageGenerator::withShots(entry, StageGenerator::shotsFor(i, int(r.shots.size())));
            // The entry changed after the solve, so it is parsed again and the solution played
            // under the new shot limit before anything is stored.
            QuestData finalStage;
            if (!finalStage.setData(final) || QuestTable(finalStage).play(r.shots) != 10)
                continue;
            entries[size_t(i)] = final;
            solutions[size_t(i)] = r.shots;
            attempts[size_t(i)] = int(a - firstAttempt) + 1;
            times[size_t(i)] = seconds(t0, Clock::now());
            // Held for printing only, so solving runs in parallel while the lines stay whole.
            std::lock_guard<std::mutex> lock(out);
            std::printf("stage %d: %zu shots, attempt %llu, %.2f s\n", i + 1, r.shots.size(), (unsigned long long)a,
                        times[size_t(i)]);
            std::fflush(stdout);
            return;
        }
    };
    TaskPool pool(threads);
    // The code below reads every slot, so it relies on forEach returning only when all stages are
    // done.
    pool.forEach(count, [&](int i) { solveStage(i, 0); });

    // No stage may repeat another: a repeat is laid out again.
    for (int pass = 0; pass < 10; ++pass) {
        std::set<std::string> seen;
        bool repeated = false;
        for (int i = 0; i < count; ++i) {
            // With the shot count set to 0 on both sides, two stages that differ only in their
            // shot limit count as the same.
            const std::string body = StageGenerator::withShots(entries[size_t(i)], 0);
            if (!seen.insert(body).second) {
                repeated = true;
                // Pass 0 starts at attempt 1000, pass 1 at 1100, away from the attempts of the
                // first round. The new layout is not added to seen, so the next pass compares it
                // with the others; this goes on for ten passes at most.
                solveStage(i, 1000 + uint64_t(pass) * 100);
            }
        }
        if (!repeated)
            break;
    }

    report("generate", times, seconds(start, Clock::now()));
    std::printf("shots simulated: %ld\n", simulated.load());
    // The two files belong together: the k-th entry of stages.txt is cleared by line k of
    // solutions.txt, which verify and record pair by position.
    if (!StageSource::writeFile(dir + "/stages.txt", CampaignFiles::stagesText(entries)) ||
        !StageSource::writeFile(dir + "/solutions.txt", CampaignFiles::solutionsText(solutions))) {
        std::fprintf(stderr, "pocketpool-questgen: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

int verify(const std::string& stagesPath, const std::string& solutionsPath, int threads)
{
    std::vector<std::string> entries;
    if (!StageSource::read(stagesPath, entries)) {
        std::fprintf(stderr, "pocketpool-questgen: cannot read %s\n", stagesPath.c_str());
        return 1;
    }
    std::vector<std::vector<QuestShot>> solutions;
    std::string error;
    if (!CampaignFiles::readSolutions(solutionsPath, solutions, error)) {
        std::fprintf(stderr, "pocketpool-questgen: %s\n", error.c_str());
        return 1;
    }
    // Stages and solutions are matched by index alone, so the counts must agree before the threads
    // index both lists.
    if (solutions.size() != entries.size()) {
        std::fprintf(stderr, "pocketpool-questgen: %zu stages but %zu solutions\n", entries.size(), solutions.size());
        return 1;
    }
    const int count = int(entries.size());
    std::vector<double> times(static_cast<size_t>(count));
    // Ints rather than vector<bool>, whose packed bits share bytes: threads setting neighbouring
    // flags would race.
    std::vector<int> failed(static_cast<size_t>(count));
    std::atomic<long> shots{0};
    const auto start = Clock::now();
    TaskPool pool(threads);
    pool.forEach(count, [&](int i) {
        const auto t0 = Clock::now();
        QuestData stage;
        bool ok = stage.setData(entries[size_t(i)]);
        if (ok) {
            QuestTable table(stage);
            // The tests run left to right and stop at the first failure, so a solution longer than
            // the stage's shot limit fails without being played.
            ok = table.refusedBalls() == 0 && table.refusedBlocks() == 0 &&
                 int(solutions[size_t(i)].size()) <= stage.shotsLeft && table.play(solutions[size_t(i)]) == TURN_WIN;
        }
        shots += long(solutions[size_t(i)].size());
        failed[size_t(i)] = ok ? 0 : 1;
        times[size_t(i)] = seconds(t0, Clock::now());
    });
    int bad = 0;
    // Failures are listed after the pool has finished, so they come out in stage order whatever
    // the threads did.
    for (int i = 0; i < count; ++i)
        if (failed[size_t(i)] != 0) {
            std::printf("stage %d does not clear\n", i + 1);
            ++bad;
        }
    report("verify", times, seconds(start, Clock::now()));
    std::printf("%ld shots replayed, %d stages failed\n", shots.load(), bad);
    return bad == 0 ? 0 : 1;
}
int solveOne(const std::string& entry, int budget, bool spin)
{
    QuestData stage;
    if (!stage.setData(entry)) {
        std::fprintf(stderr, "pocketpool-questgen: the entry is malformed\n");
        return 1;
    }
    QuestTable table(stage);
    // Refused pieces are only reported here, whereas generate drops such a layout; the search
    // still runs on what the table accepted.
    std::printf("refused balls %d, refused blocks %d\n", table.refusedBalls(), table.refusedBlocks());
    const auto t0 = Clock::now();
    const StageSolver::Result r = StageSolver::solve(stage, budget, spin);
    std::printf("%s after %d simulated shots, %.2f s\n", r.solved ? "solved" : "not solved", r.simulatedShots,
                seconds(t0, Clock::now()));
    if (r.solved)
        std::printf("%s\n", QuestShot::formatList(r.shots).c_str());
    // The exit code follows the search: 1 also covers a budget that ran out, not just a stage
    // without a solution.
    return r.solved ? 0 : 1;
}
// Writes stage `number`'s stored solution as a match record, which the game
// plays back with --replay.
int recordStage(const std::string& stagesPath, const std::string& solutionsPath, const std::string& number,
                const std::string& outPath)
{
    std::vector<std::string> entries;
    std::vector<std::vector<QuestShot>> solutions;
    std::string error;
    if (!StageSource::read(stagesPath, entries)) {
        std::fprintf(stderr, "pocketpool-questgen: cannot read %s\n", stagesPath.c_str());
        return 1;
    }
    if (!CampaignFiles::readSolutions(solutionsPath, solutions, error)) {
        std::fprintf(stderr, "pocketpool-questgen: %s\n", error.c_str());
        return 1;
    }
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    // The shorter list sets the limit, so n - 1 is a valid index into both.
    const long count = long(std::min(entries.size(), solutions.size()));
    // *end rejects trailing text such as "12x". An empty argument parses as 0 and fails the lower
    // bound, and a number too large for long is clamped by strtol and fails the upper one.
    if (*end != '\0' || n < 1 || n > count) {
        std::fprintf(stderr, "pocketpool-questgen: the stage number must be 1 to %ld, not '%s'\n", count,
                     number.c_str());
        return 2;
    }
    QuestData stage;
    if (!stage.setData(entries[size_t(n - 1)])) {
        std::fprintf(stderr, "pocketpool-questgen: stage %ld is malformed\n", n);
        return 1;
    }
    MatchRecord rec;
    rec.gameMode = 0;
    rec.stage = stage;
    rec.stageIndex = int(n - 1);
    rec.cueStartX = stage.cueX;
    rec.cueStartY = stage.cueY;
    {
        // The rack is what a fresh table holds after laying out the stage, not the numbers in the
        // entry. Only the snapshot is needed, so the table goes at the end of the block.
        QuestTable laidOut(stage);
        rec.rack = recordTableOf(laidOut.engine());
    }
    for (const QuestShot& q : solutions[size_t(n - 1)]) {
        // A solution stores direction, power and spin, while a record stores forces, so each shot
        // is converted first.
        const GameEngine::StrikeInputs strike = cueStrikeInputs(CueStrike{q.dirX, q.dirY, q.power, q.spinX, q.spinY});
        RecordShot s;
        s.forceX = strike.forceX;
        s.forceY = strike.forceY;
        s.side = strike.side;
        s.vert = strike.vert;
        rec.shots.push_back(s);
    }
    // What each shot leaves, from the same replay the game shows.
    HeadlessReplay headless(rec);
    // playShot() takes no shot, so the replay works from the record it was built on; that is why
    // rec.shots is filled before this point. The table is racked before the first shot.
    MatchReplay& replay = headless.replay();
    if (!replay.rack(error)) {
        std::fprintf(stderr, "pocketpool-questgen: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < rec.shots.size(); ++i) {
        RecordShot& s = rec.shots[i];
        // Taken before playShot() moves the balls. Entry 0 is the cue ball, whose place at the
        // strike goes into the record.
        const RecordTable before = recordTableOf(replay.engine());
        s.cueX = before[0].x;
        s.cueY = before[0].y;
        const ShotCheck c = replay.playShot();
        s.result = c.result;
        s.after = recordTableOf(replay.engine());
        // Shots after the end were never played and have no result or table to store. If the
        // second shot (i = 1) ends the game, the record keeps two.
        if (turnEndsGame(c.result)) {
            // The replay is done with the record: what follows the end goes.
            rec.shots.resize(i + 1);
            break;
        }
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << MatchRecordFile::toText(rec);
    // Closing flushes the last buffered bytes, so the test below also catches an error that shows
    // only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "pocketpool-questgen: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("stage %ld: %zu shots, last result %d, written to %s\n", n, rec.shots.size(),
                rec.shots.empty() ? 0 : rec.shots.back().result, outPath.c_str());
    return 0;
}
} // namespace

// All options are read before a command is chosen, so they may stand before or after its other
// arguments. One that the command has no use for is accepted and ignored, such as --count with
// solve. A wrong number of arguments ends in the usage text.
int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "--help") {
        usage();
        return 0;
    }
    std::vector<std::string> positional;
    int count = 700;
    int threads = TaskPool::hardwareThreads();
    int budget = 4000;
    bool spin = true;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the value after an option and moves i past it, so the loop does not meet it again
        // as an argument. A missing value, trailing text or anything outside 1 to 1000000 gives
        // false and leaves out unchanged.
        auto number = [&](int& out) {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 1 || v > 1000000)
                return false;
            out = int(v);
            return true;
        };
        // At most one number() call runs, for the option that matches; the condition is true only
        // when its value is bad.
        if (a == "--count"     ? !number(count)
            : a == "--threads" ? !number(threads)
            : a == "--budget"  ? !number(budget)
                               : false)
            return usage();
        if (a == "--no-spin")
            spin = false;
        else if (a.rfind("--", 0) == 0 && a != "--count" && a != "--threads" && a != "--budget")
            return usage();
        // a was copied before number() moved i, so it still holds the option's name and the value
        // is not collected. rfind with position 0 is a test for the prefix, so a single dash, as
        // in "-5", still counts as an argument.
        if (a.rfind("--", 0) != 0)
            positional.push_back(a);
    }
    if (cmd == "generate" && positional.size() == 1)
        return generate(positional[0], count, threads, budget);
    if (cmd == "solve" && positional.size() == 1)
        return solveOne(positional[0], budget, spin);
    if (cmd == "verify" && positional.size() == 2)
        return verify(positional[0], positional[1], threads);
    if (cmd == "record" && positional.size() == 4)
        return recordStage(positional[0], positional[1], positional[2], positional[3]);
    return usage();
}
