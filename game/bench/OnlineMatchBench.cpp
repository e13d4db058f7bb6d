// Measures a real game playing online by itself for a while: our broker and
// daemon on free loopback ports, two games on offscreen windows at the real
// frame rate (--autoplay online, game after game), sampled every few seconds.
// Prints each sample of the first game's memory (resident set) and CPU, the
// resident set after its first decided game against the end, and the
// shooter's strike to the receiver's strike over every shot both logged,
// beside the network round trip through the same broker, timed once a second.
// With --mode two-player it runs one game of two local players instead (no
// network; memory and CPU only).
#include "RoundTripProbe.h"

#include "server/testing/GameProcess.h"
#include "server/testing/OnlineMatchLog.h"
#include "server/testing/ServiceStack.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Sample
{
    double seconds = 0.0;
    long rssKb = 0;
    double cpuSeconds = 0.0; // user + system so far
    int decided = 0;         // games decided so far
};

long rssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12)
            utime = std::stoull(field);
        if (i == 13)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

void usage(std::FILE* out)
{
    std::fputs("usage: pocketpool-online-bench [--minutes N] [--sample-s N] [--mode online|two-player] [--headless]\n"
               "                              [--game PATH] [--keep-logs DIR]\n"
               "  --minutes N     how long the games play (default 10)\n"
               "  --sample-s N    seconds between samples (default 10)\n"
               "  --mode M        online: two games against our own broker and daemon (default);\n"
               "                  two-player: one game, both players local\n"
               "  --headless      the games without a window (no drawing: what the game itself costs)\n"
               "  --game PATH     the game program (default the build's)\n"
               "  --keep-logs DIR both games' logs are copied there at the end (a.log, b.log)\n",
               out);
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 10.0;
    int sampleS = 10;
    std::string mode = "online";
    std::string program = POCKETPOOL_GAME;
    bool headless = false;
    std::string keepLogs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "--minutes" && hasValue) {
            minutes = std::atof(argv[++i]);
        } else if (arg == "--sample-s" && hasValue) {
            sampleS = std::atoi(argv[++i]);
        } else if (arg == "--mode" && hasValue) {
            mode = argv[++i];
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--game" && hasValue) {
            program = argv[++i];
        } else if (arg == "--keep-logs" && hasValue) {
            keepLogs = argv[++i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (minutes <= 0.0 || sampleS <= 0 || (mode != "online" && mode != "two-player")) {
        usage(stderr);
        return 2;
    }

    service_test::ServiceStack stack;
    if (mode == "online" && !stack.start()) {
        std::fprintf(stderr, "the broker or the daemon did not come up:\n%s", stack.daemonLog().c_str());
        return 1;
    }
    // Paired before the games ask for a match, so it never takes one of them.
    std::unique_ptr<RoundTripProbe> probe;
    if (mode == "online") {
        probe = std::make_unique<RoundTripProbe>(stack.address(), stack.folder());
        if (!probe->connect(60)) {
            std::fprintf(stderr, "the round-trip probe was not paired:\n%s", stack.daemonLog().c_str());
            return 1;
        }
    }
    // Far more games than fit in the time: the run is ended by time.
    const int games = 10000;
    std::vector<std::unique_ptr<service_test::GameProcess>> players;
    for (int i = 0; i < (mode == "online" ? 2 : 1); ++i) {
        auto game = std::make_unique<service_test::GameProcess>(program, stack.clientFolder(i == 0 ? "a" : "b"));
        std::vector<std::string> args =
            online_log::autoplayArgs(game->folder(), 100u + unsigned(i), stack.address(), games);
        if (mode == "two-player")
            args[args.size() - 3] = "two-player";
        if (headless)
            args.push_back("--headless");
        if (!game->start(args)) {
            std::fprintf(stderr, "cannot start %s\n", program.c_str());
            return 1;
        }
        players.push_back(std::move(game));
    }
    service_test::GameProcess& first = *players[0];

    std::vector<Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(minutes * 60.0);
    std::printf("%8s %10s %8s %7s\n", "time s", "RSS MB", "CPU %", "games");
    std::vector<double> roundTrips;
    int unanswered = 0; // not back within a second
    while (std::chrono::steady_clock::now() < end) {
        // One round trip a second beside the games, then the sample.
        for (int second = 0; second < sampleS; ++second) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            if (probe) {
                const double ms = probe->measure(1000);
                if (ms >= 0.0)
                    roundTrips.push_back(ms);
                else
                    ++unanswered;
            }
            std::this_thread::sleep_until(next);
        }
        if (!first.running()) {
            std::fprintf(stderr, "the game ended early:\n%s", first.tail().c_str());
            return 1;
        }
        Sample sample;
        sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sample.rssKb = rssKb(first.pid());
        sample.cpuSeconds = cpuSeconds(first.pid());
        sample.decided = int(first.linesStarting("autoplay: result ").size());
        const Sample before = samples.empty() ? Sample{} : samples.back();
        const double cpu = 100.0 * (sample.cpuSeconds - before.cpuSeconds) / (sample.seconds - before.seconds);
        std::printf("%8.0f %10.1f %8.1f %7d\n", sample.seconds, double(sample.rssKb) / 1024.0, cpu, sample.decided);
        std::fflush(stdout);
        samples.push_back(sample);
    }
    if (samples.empty())
        return 1;

    const Sample& last = samples.back();
    std::printf("CPU over the run: %.1f %% of one core\n", 100.0 * last.cpuSeconds / last.seconds);
    const Sample* afterFirst = nullptr;
    for (const Sample& sample : samples)
        if (sample.decided >= 1) {
            afterFirst = &sample;
            break;
        }
    if (afterFirst)
        std::printf("RSS after the first decided game %.1f MB (at %.0f s), at the end %.1f MB: %+.1f MB over %d more "
                    "games\n",
                    double(afterFirst->rssKb) / 1024.0, afterFirst->seconds, double(last.rssKb) / 1024.0,
                    double(last.rssKb - afterFirst->rssKb) / 1024.0, last.decided - afterFirst->decided);
    else
        std::printf("no game was decided in the run\n");
    if (mode == "online") {
        const online_log::Match a = online_log::read(players[0]->lines());
        const online_log::Match b = online_log::read(players[1]->lines());
        std::printf("strike to peer strike over %s\n", online_log::summary(online_log::strikeDelays(a, b)).c_str());
        std::printf("round trip A -> broker -> B -> broker -> A beside them over %s; %d not back within 1 s\n",
                    online_log::summary(roundTrips, "messages").c_str(), unanswered);
    }
    for (auto& game : players)
        game->kill(false);
    if (!keepLogs.empty()) {
        std::error_code error;
        std::filesystem::create_directories(keepLogs, error);
        for (std::size_t i = 0; i < players.size() && !error; ++i)
            std::filesystem::copy_file(players[i]->logPath(), keepLogs + (i == 0 ? "/a.log" : "/b.log"),
                                       std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "cannot keep the logs in %s: %s\n", keepLogs.c_str(), error.message().c_str());
            return 1;
        }
    }
    return 0;
}
