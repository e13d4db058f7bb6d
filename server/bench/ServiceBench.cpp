// pocketpool-service-bench: the peer path of the online service measured
// through a real broker and daemon of its own (loopback, temporary folder),
// with the game's host service as every player.
//   rtt   one room; one message goes A -> B and back, N times: median, p99, max
//   load  P players in P/2 rooms, each room keeping W messages in flight for
//         S seconds (or, with --interval-ms, every player sending one message
//         per interval: the soak); messages per second, and every receiver
//         checks that each message arrives once, in order, unchanged.
#include "host/MqttGameService.h"
#include "server/testing/ServiceStack.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string mode;
    int messages = 10000;
    int players = 1000;
    int window = 4;
    int seconds = 10;
    int intervalMs = 0;
};

struct Player {
    std::unique_ptr<host::MqttGameService> service;
    std::atomic<bool> signedIn {false};
    std::atomic<bool> paired {false};
    std::atomic<bool> ended {false};
    // What arrived, checked on the service's thread.
    uint64_t expected = 0;
    std::atomic<uint64_t> received {0}, lost {0}, repeated {0}, changed {0};
    std::function<void(uint64_t)> onPeer;
};

std::string payload(uint64_t n)
{
    // About the size of a turn-end message of the match protocol.
    return "{\n   \"msg\" : \"turnend\",\n   \"n\" : " + std::to_string(n) +
           ",\n   \"balls\" : \"0,240.5,212.0,1;1,240.0,600.0,1;2,228.0,621.0,1;3,252.0,621.0,1\"\n}\n";
}

bool parsePayload(const std::string& text, uint64_t& n)
{
    static const std::string key = "\"n\" : ";
    size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    const char* begin = text.data() + at + key.size();
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), n);
    return ec == std::errc() && text == payload(n) && end > begin;
}

void send(Player& player, uint64_t n)
{
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = payload(n);
    player.service->vxPlayGameMessage(Json::FastWriter().write(command));
}

std::unique_ptr<Player> makePlayer(const service_test::ServiceStack& stack, int index)
{
    auto player = std::make_unique<Player>();
    Player* self = player.get();
    host::MqttServiceSettings settings;
    settings.address = stack.address();
    settings.dataDir = stack.clientFolder(std::to_string(index));
    settings.signInTimeoutMs = 60000;
    settings.notice = [](const std::string&) {};
    settings.eventSink = [self](const std::string& text) {
        Json::Value event;
        Json::Reader().parse(text, event);
        std::string command = event["command"].asString();
        if (command == "googlelogin" && event["ret_code"] == "0") {
            self->signedIn = true;
        } else if (command == "onsetdata") {
            std::string data = event["ret_msg"].asString();
            if (data.find("\"setopp\"") != std::string::npos)
                self->paired = true;
            if (data.find("\"oppout\"") != std::string::npos || data.find("\"disconroom\"") != std::string::npos)
                self->ended = true;
        } else if (command == "onmessage") {
            uint64_t n = 0;
            if (!parsePayload(event["ret_msg"].asString(), n)) {
                ++self->changed;
                return;
            }
            ++self->received;
            if (n < self->expected)
                ++self->repeated;
            else if (n > self->expected)
                self->lost += n - self->expected;
            self->expected = std::max(self->expected, n + 1);
            if (self->onPeer)
                self->onPeer(n);
        }
    };
    player->service = std::make_unique<host::MqttGameService>(settings);
    return player;
}

bool waitAll(const std::vector<std::unique_ptr<Player>>& players, std::atomic<bool> Player::*flag, int seconds)
{
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (std::all_of(players.begin(), players.end(), [&](const auto& p) { return ((*p).*flag).load(); }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Signs everyone in and pairs them two by two through the quick match.
bool setUp(const service_test::ServiceStack& stack, std::vector<std::unique_ptr<Player>>& players, int count)
{
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        players.push_back(makePlayer(stack, i));
        players.back()->service->vxPlayGameMessage("{\"command\":\"googlelogin\"}");
    }
    if (!waitAll(players, &Player::signedIn, 120)) {
        std::fputs("pocketpool-service-bench: not every player signed in\n", stderr);
        return false;
    }
    double signIn = std::chrono::duration<double>(Clock::now() - start).count();
    auto match = Clock::now();
    for (auto& player : players)
        player->service->vxPlayGameMessage("{\"command\":\"startmatch\"}");
    if (!waitAll(players, &Player::paired, 120)) {
        std::fputs("pocketpool-service-bench: not every player was paired\n", stderr);
        return false;
    }
    double matched = std::chrono::duration<double>(Clock::now() - match).count();
    std::printf("%d players signed in in %.2f s; %d rooms made in %.2f s (%.0f matches/s)\n", count, signIn, count / 2,
                matched, count / 2 / matched);
    return true;
}

struct ProcessUsage {
    double cpuSeconds = 0;
    long rssKb = 0;
};

ProcessUsage usage(pid_t pid)
{
    ProcessUsage result;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        result.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            result.rssKb = std::atol(line.c_str() + 6);
    return result;
}

int roundTrip(const Options& options)
{
    service_test::ServiceStack stack;
    if (!stack.start())
        return 1;
    std::vector<std::unique_ptr<Player>> players;
    if (!setUp(stack, players, 2))
        return 1;
    Player& a = *players[0];
    Player& b = *players[1];
    b.onPeer = [&b](uint64_t n) { send(b, n); };
    std::mutex mutex;
    std::condition_variable back;
    uint64_t answered = 0;
    a.onPeer = [&](uint64_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        answered = n + 1;
        back.notify_one();
    };
    std::vector<double> micros;
    micros.reserve(size_t(options.messages));
    for (int i = 0; i < options.messages; ++i) {
        auto sent = Clock::now();
        send(a, uint64_t(i));
        std::unique_lock<std::mutex> lock(mutex);
        if (!back.wait_for(lock, std::chrono::seconds(5), [&] { return answered == uint64_t(i) + 1; })) {
            std::fprintf(stderr, "pocketpool-service-bench: message %d did not come back\n", i);
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, size_t(q * double(micros.size())))]; };
    std::printf("round trip A -> broker -> B -> broker -> A over %d messages: median %.0f us, p99 %.0f us, max %.0f us\n",
                options.messages, at(0.5), at(0.99), micros.back());
    std::printf("lost %llu, repeated %llu, changed %llu\n", (unsigned long long)(a.lost + b.lost),
                (unsigned long long)(a.repeated + b.repeated), (unsigned long long)(a.changed + b.changed));
    return 0;
}

int load(const Options& options)
{
    service_test::ServiceStack stack;
    if (!stack.start())
        return 1;
    std::vector<std::unique_ptr<Player>> players;
    if (!setUp(stack, players, options.players))
        return 1;
    std::vector<std::atomic<uint64_t>> sent(players.size());
    bool soak = options.intervalMs > 0;
    if (!soak) {
        // Both sides answer every message with the next one: W in flight per direction.
        for (size_t i = 0; i < players.size(); ++i) {
            Player* self = players[i].get();
            std::atomic<uint64_t>* next = &sent[i];
            self->onPeer = [self, next](uint64_t) { send(*self, (*next)++); };
        }
        for (size_t i = 0; i < players.size(); ++i)
            for (int w = 0; w < options.window; ++w)
                send(*players[i], sent[i]++);
    }
    auto start = Clock::now();
    ProcessUsage broker0 = usage(stack.brokerPid()), daemon0 = usage(stack.daemonPid());
    uint64_t lastTotal = 0;
    auto lastReport = start;
    auto nextTick = start;
    while (Clock::now() - start < std::chrono::seconds(options.seconds)) {
        if (soak) {
            nextTick += std::chrono::milliseconds(options.intervalMs);
            for (size_t i = 0; i < players.size(); ++i)
                send(*players[i], sent[i]++);
            std::this_thread::sleep_until(nextTick);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (Clock::now() - lastReport >= std::chrono::seconds(10) || !(Clock::now() - start < std::chrono::seconds(options.seconds))) {
            uint64_t total = 0;
            for (auto& p : players)
                total += p->received;
            double span = std::chrono::duration<double>(Clock::now() - lastReport).count();
            ProcessUsage broker = usage(stack.brokerPid()), daemon = usage(stack.daemonPid());
            double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("%6.0f s: %8.0f msgs/s; broker %5.1f %% CPU, %6ld kB; daemon %5.1f %% CPU, %6ld kB\n", elapsed,
                        double(total - lastTotal) / span, 100 * (broker.cpuSeconds - broker0.cpuSeconds) / elapsed,
                        broker.rssKb, 100 * (daemon.cpuSeconds - daemon0.cpuSeconds) / elapsed, daemon.rssKb);
            std::fflush(stdout);
            lastTotal = total;
            lastReport = Clock::now();
        }
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Let what is in flight arrive before counting losses.
    for (auto& p : players)
        p->onPeer = nullptr;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    uint64_t total = 0, lost = 0, repeated = 0, changed = 0, ended = 0;
    uint64_t sentTotal = 0;
    for (size_t i = 0; i < players.size(); ++i) {
        total += players[i]->received;
        lost += players[i]->lost;
        repeated += players[i]->repeated;
        changed += players[i]->changed;
        ended += players[i]->ended;
        sentTotal += sent[i];
    }
    std::printf("%d players in %d rooms, %s: %llu messages in %.1f s = %.0f msgs/s; sent %llu\n", options.players,
                options.players / 2,
                soak ? ("one message per " + std::to_string(options.intervalMs) + " ms each").c_str()
                     : ("window " + std::to_string(options.window)).c_str(),
                (unsigned long long)total, elapsed, double(total) / elapsed, (unsigned long long)sentTotal);
    std::printf("lost or out of order %llu, repeated %llu, changed %llu, rooms ended %llu\n", (unsigned long long)lost,
                (unsigned long long)repeated, (unsigned long long)changed, (unsigned long long)ended);
    return lost || repeated || changed || sentTotal != total ? 1 : 0;
}

void usageText(std::FILE* out)
{
    std::fputs("usage: pocketpool-service-bench rtt [--messages N]\n"
               "       pocketpool-service-bench load [--players N] [--window W] [--seconds S] [--interval-ms MS]\n"
               "  --messages N     round trips to time (default 10000)\n"
               "  --players N      players, two per room (default 1000)\n"
               "  --window W       messages each player keeps in flight (default 4)\n"
               "  --seconds S      how long the load runs (default 10)\n"
               "  --interval-ms MS soak: every player sends one message per MS instead\n",
               out);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc < 2 || (std::strcmp(argv[1], "rtt") != 0 && std::strcmp(argv[1], "load") != 0)) {
        usageText(argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    options.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        int* target = arg == "--messages" ? &options.messages
                      : arg == "--players" ? &options.players
                      : arg == "--window"  ? &options.window
                      : arg == "--seconds" ? &options.seconds
                      : arg == "--interval-ms" ? &options.intervalMs
                                               : nullptr;
        int value = 0;
        if (!target || i + 1 >= argc ||
            std::from_chars(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), value).ec != std::errc() || value < 0) {
            std::fprintf(stderr, "pocketpool-service-bench: bad option '%s'\n", arg.c_str());
            usageText(stderr);
            return 2;
        }
        *target = value;
        ++i;
    }
    if (options.players < 2 || options.players % 2 != 0) {
        std::fputs("pocketpool-service-bench: --players needs an even number of at least 2\n", stderr);
        return 2;
    }
    return options.mode == "rtt" ? roundTrip(options) : load(options);
}
