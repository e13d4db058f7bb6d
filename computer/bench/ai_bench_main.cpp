// pocketpool-ai-bench: seeded headless games between the computer's levels.
// Reports how often Hard beats Easy and Medium, the share of attempted pots
// that drop, fouls per game, the decision time per shot and the frame time
// while a search runs.

#include "computer/HeadlessMatch.h"

#include "match/GameManager.h"
#include "match/MatchRecorder.h"

#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "physics/TaskPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct Args
{
    int games = 100;
    int threads = 2;
    int jobs = 1;
    int kind = 0; // 0 8-ball, 1 9-ball
    uint32_t seed = 1;
    int frameGames = 1;
};

void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: pocketpool-ai-bench [--games N] [--threads N] [--jobs N] [--game 8ball|9ball] [--seed S]\n"
                 "\n"
                 "Plays N seeded games of Hard against Easy and N of Hard against Medium, on\n"
                 "the headless table (the seats swap every game), and prints JSON: Hard's\n"
                 "wins against each, per level the share of attempted pots that dropped,\n"
                 "fouls per game and the decision time per shot (median, 95th percentile),\n"
                 "and the longest frame while a search ran beside it.\n"
                 "  --games N     games per pairing (default 100)\n"
                 "  --threads N   search threads of each computer (default 2)\n"
                 "  --jobs N      games played side by side in child processes (default 1);\n"
                 "                each uses --threads threads while it searches\n"
                 "  --game KIND   8ball (default) or 9ball\n"
                 "  --seed S      first seed (default 1); game i uses S + i\n");
}

// Reads options as name and value pairs into a; main() answers false with the usage text and exit
// code 2. A name without a value, an unknown name and a bad value all return false, while --help
// prints the usage and ends the process here.
bool parse(int argc, char** argv, Args& a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        if (k == "--help") {
            usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        const bool number = end != v && *end == '\0';
        if (k == "--games" && number && n > 0)
            a.games = int(n);
        else if (k == "--threads" && number && n > 0)
            a.threads = int(n);
        else if (k == "--jobs" && number && n > 0)
            a.jobs = int(n);
        else if (k == "--seed" && number && n >= 0)
            a.seed = uint32_t(n);
        else if (k == "--game" && (std::strcmp(v, "8ball") == 0 || std::strcmp(v, "9ball") == 0))
            a.kind = v[0] == '9' ? 1 : 0;
        else
            return false;
    }
    return true;
}

// What one seat did in one game.
struct SeatTally
{
    // The ComputerLevel as an int; main() indexes its per-level totals with it.
    int level = 0;
    int potAttempts = 0;
    int pots = 0;
    int fouls = 0;
    std::vector<double> seconds;
};

struct GameTally
{
    int pairing = 0; // 0 hard-easy, 1 hard-medium
    bool finished = false;
    int winnerLevel = -1;
    SeatTally seats[2];
};

// Plays one game of Hard against the pairing's other level and tallies both seats. The seeds
// follow from the game number: with --seed 1, game 3 uses 4 for the table, 7 for Hard and 8 for
// its opponent, and as 3 is odd Hard takes seat 1.
GameTally playOne(const Args& a, int pairing, int game)
{
    const ComputerLevel other = pairing == 0 ? ComputerLevel::EASY : ComputerLevel::MEDIUM;
    ComputerPlayer::Settings hard, opp;
    hard.level = ComputerLevel::HARD;
    opp.level = other;
    for (ComputerPlayer::Settings* s : {&hard, &opp}) {
        s->threads = a.threads;
        s->showMoves = false;
        s->waitForSearch = true;
        s->seed = a.seed + uint32_t(game) * 2u + (s == &hard ? 0u : 1u);
    }
    const bool hardFirst = game % 2 == 0;
    GameTally t;
    t.pairing = pairing;
    {
        // The match lives in its own block because its destructor still uses nodes, so it must be
        // gone before the pool is drained and the director purged below.
        HeadlessMatch m(a.kind, a.seed + uint32_t(game), hardFirst ? hard : opp, hardFirst ? opp : hard);
        const HeadlessMatch::Result r = m.play();
        const MatchRecord& rec = m.manager().getRecorder().record();
        t.finished = r.finished;
        for (int seat = 0; seat < 2; ++seat) {
            SeatTally& s = t.seats[seat];
            const ComputerPlayer& p = m.player(seat);
            s.level = int(p.settings().level);
            s.fouls = r.fouls[seat];
            for (const ComputerPlayer::Decision& d : p.decisions()) {
                s.seconds.push_back(d.seconds);
                // shotIndex ties a decision to its recorded shot. A decision with no such shot,
                // such as one the record ends before, still counts its time but not as a pot
                // attempt.
                if (!d.plan.potAttempt || d.shotIndex < 0 || d.shotIndex >= int(rec.shots.size()))
                    continue;
                ++s.potAttempts;
                const int res = rec.shots[size_t(d.shotIndex)].result;
                if (res == 1 || res == 10)
                    ++s.pots;
            }
        }
        if (r.finished)
            t.winnerLevel = t.seats[r.winner].level;
    }
    engine::AutoreleasePool::getInstance()->drain();
    engine::Director::purge();
    return t;
}

// One line per game: pairing finished winner, then per seat level attempts pots fouls n seconds...
void writeTally(FILE* out, const GameTally& t)
{
    std::fprintf(out, "%d %d %d", t.pairing, t.finished ? 1 : 0, t.winnerLevel);
    for (const SeatTally& s : t.seats) {
        // The count goes ahead of the times so that readTally() can size its vector before reading
        // them.
        std::fprintf(out, " %d %d %d %d %zu", s.level, s.potAttempts, s.pots, s.fouls, s.seconds.size());
        for (double d : s.seconds)
            std::fprintf(out, " %.6f", d);
    }
    std::fprintf(out, "\n");
}

// Reads back one game in the field order of writeTally(). It returns false at the end of the
// stream, which ends the loop in main(), and also on a line cut short. Each good read overwrites
// every field, so one GameTally can be reused from line to line.
bool readTally(FILE* in, GameTally& t)
{
    int finished = 0;
    if (std::fscanf(in, "%d %d %d", &t.pairing, &finished, &t.winnerLevel) != 3)
        return false;
    t.finished = finished != 0;
    for (SeatTally& s : t.seats) {
        size_t n = 0;
        if (std::fscanf(in, "%d %d %d %d %zu", &s.level, &s.potAttempts, &s.pots, &s.fouls, &n) != 5)
            return false;
        s.seconds.resize(n);
        for (double& d : s.seconds)
            if (std::fscanf(in, "%lf", &d) != 1)
                return false;
    }
    return true;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank. For ten values the median takes index int(4.5 + 0.5) = 5, and
    // 0.95 takes int(8.55 + 0.5) = 9, the largest.
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

// The longest frames while one computer searches and the other waits: the
// manager's update and both players' on the main thread, searches on their own.
void frameTimes(const Args& a, double& longest, double& p99, int& thinkingFrames)
{
    std::vector<double> ms;
    for (int g = 0; g < a.frameGames; ++g) {
        ComputerPlayer::Settings s;
        s.level = ComputerLevel::HARD;
        s.threads = a.threads;
        s.showMoves = true;
        s.seed = a.seed + 7919u + uint32_t(g);
        {
            HeadlessMatch m(a.kind, a.seed + 7919u + uint32_t(g), s, s);
            const auto frame = std::chrono::duration<double>(1.0 / 60.0);
            auto next = std::chrono::steady_clock::now();
            // At most 10800 frames, three minutes of play at 60 frames a second.
            for (int f = 0; f < 60 * 60 * 3 && m.manager().state != GST_MATCH_OVER; ++f) {
                // Read before the frame: a frame that begins with a search under way counts even
                // if the search ends in it, while the frame that starts a search does not.
                const bool thinking = m.player(0).isThinking() || m.player(1).isThinking();
                const auto start = std::chrono::steady_clock::now();
                m.frame(1.0f / 60.0f);
                const double took =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (thinking)
                    ms.push_back(took);
                // Real time, as a window runs: the search gets the frames' idle time.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
                // next moves by a fixed step, not from the current time, so after a slow frame the
                // sleep is shorter or returns at once and the clock catches up.
                std::this_thread::sleep_until(next);
            }
        }
        engine::AutoreleasePool::getInstance()->drain();
        engine::Director::purge();
    }
    thinkingFrames = int(ms.size());
    longest = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    p99 = quantile(ms, 0.99);
}
} // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!parse(argc, argv, a)) {
        usage(stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<GameTally> all;
    const int total = a.games * 2;
    if (a.jobs <= 1) {
        // The first a.games indices are Hard against Easy, the rest Hard against Medium: with 100
        // games, i = 137 is game 37 of pairing 1.
        for (int i = 0; i < total; ++i)
            all.push_back(playOne(a, i / a.games, i % a.games));
    } else {
        std::vector<FILE*> pipes;
        std::vector<pid_t> children;
        for (int j = 0; j < a.jobs; ++j) {
            int fd[2];
            if (pipe(fd) != 0)
                return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fd[0]);
                FILE* out = fdopen(fd[1], "w");
                // Each child takes every a.jobs-th game: with 4 jobs, child 1 plays 1, 5, 9 and so
                // on, so no game is played twice.
                for (int i = j; i < total; i += a.jobs)
                    writeTally(out, playOne(a, i / a.games, i % a.games));
                std::fclose(out);
                // _exit() skips the exit handlers and stdio buffers inherited from the parent; the
                // tallies were already flushed by fclose().
                _exit(0);
            }
            // The parent must drop its write end, or readTally() would never see the end of the
            // stream. Doing it before the next fork also keeps later children from inheriting it.
            close(fd[1]);
            pipes.push_back(fdopen(fd[0], "r"));
            children.push_back(pid);
        }
        // Pipes are drained one after another; a child whose pipe is full waits for its turn. The
        // games arrive out of order, which the totals below do not depend on.
        for (FILE* in : pipes) {
            GameTally t;
            while (readTally(in, t))
                all.push_back(t);
            std::fclose(in);
        }
        // Reaped only after reading, since a child blocked on a full pipe would never exit.
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);
    }

    int wins[2] = {0, 0}, played[2] = {0, 0}, unfinished = 0;
    int attempts[3] = {}, pots[3] = {}, fouls[3] = {}, seatGames[3] = {};
    std::vector<double> seconds[3];
    for (const GameTally& t : all) {
        // Unfinished games stay in the divisor: 60 wins in 100 games with 10 unfinished give Hard
        // 0.600.
        ++played[t.pairing];
        if (!t.finished)
            ++unfinished;
        if (t.winnerLevel == int(ComputerLevel::HARD))
            ++wins[t.pairing];
        for (const SeatTally& s : t.seats) {
            attempts[s.level] += s.potAttempts;
            pots[s.level] += s.pots;
            fouls[s.level] += s.fouls;
            // Hard sits in both pairings, so with 100 games each it collects 200 seat games
            // against 100 for Easy and 100 for Medium.
            ++seatGames[s.level];
            seconds[s.level].insert(seconds[s.level].end(), s.seconds.begin(), s.seconds.end());
        }
    }
    double longest = 0.0, p99 = 0.0;
    int thinkingFrames = 0;
    // Timed after the children are gone, so their games do not compete with it for the processor.
    frameTimes(a, longest, p99, thinkingFrames);

    std::printf("{\n  \"game\": \"%s\", \"gamesPerPairing\": %d, \"threads\": %d, \"jobs\": %d, \"seed\": %u,\n",
                a.kind == 1 ? "9ball" : "8ball", a.games, a.threads, a.jobs, a.seed);
    std::printf("  \"hardBeatsEasy\": %.3f, \"hardBeatsMedium\": %.3f, \"unfinished\": %d,\n",
                played[0] ? double(wins[0]) / played[0] : 0.0, played[1] ? double(wins[1]) / played[1] : 0.0,
                unfinished);
    std::printf("  \"levels\": {\n");
    for (int l = 0; l < 3; ++l) {
        std::printf("    \"%s\": {\"potShare\": %.3f, \"potAttempts\": %d, \"foulsPerGame\": %.2f, "
                    "\"decisions\": %zu, \"decisionMedianS\": %.3f, \"decisionP95S\": %.3f}%s\n",
                    levelName(ComputerLevel(l)), attempts[l] ? double(pots[l]) / attempts[l] : 0.0, attempts[l],
                    seatGames[l] ? double(fouls[l]) / seatGames[l] : 0.0, seconds[l].size(), quantile(seconds[l], 0.5),
                    quantile(seconds[l], 0.95), l < 2 ? "," : "");
    }
    std::printf("  },\n  \"framesWhileThinking\": %d, \"longestFrameMs\": %.2f, \"p99FrameMs\": %.2f,\n",
                thinkingFrames, longest, p99);
    std::printf("  \"wallSeconds\": %.1f\n}\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
