// pocketpool-service-bench: the peer path of the online service measured
// through a real broker and daemon of its own (loopback, temporary folder),
// with the game's host service as every player.
//   rtt   one room; one message goes A -> B and back, N times: median, p99, max
//   load  P players in P/2 rooms, each room keeping W messages in flight for
//         S seconds (or, with --interval-ms, every player sending one message
//         per interval: the soak); messages per second, and every receiver
//         checks that each message arrives once, in order, unchanged.
//   queue the daemon's pairing alone (no network): N players wait, then N
//         more arrive one by one and are each paired: matches per second.
#include "host/MqttGameService.h"
#include "server/service/GameServiceLogic.h"
#include "server/service/SqliteStorage.h"
#include "server/testing/ServiceStack.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Filled by main, which accepts only values from 0 up and an even `players` of at least 2.
struct Options
{
    std::string mode;
    int messages = 10000;
    int players = 1000;
    int window = 4;
    int seconds = 10;
    // 0 selects the window load; a positive value selects the soak, and then `window` has no
    // effect.
    int intervalMs = 0;
};

// Lives on the heap behind a unique_ptr, because the event sink keeps a raw pointer to it and its
// atomics and mutex cannot be moved. The service's thread sets the flags and counters, the bench
// thread reads them, hence the atomics.
struct Player
{
    std::unique_ptr<host::MqttGameService> service;
    std::atomic<bool> signedIn{false};
    std::atomic<bool> paired{false};
    std::atomic<bool> ended{false};
    // What arrived, checked on the service's thread.
    uint64_t expected = 0;
    // `received` includes repeats but not changed messages, which are counted apart and leave
    // `expected` as it was.
    std::atomic<uint64_t> received{0}, lost{0}, repeated{0}, changed{0};
    // Called with the number of an intact message, but only while `echo` is off. It is set before
    // the first message goes out.
    std::function<void(uint64_t)> onPeer;
    // Numbers and sends together: the worker's thread and the service's both send.
    std::mutex sending;
    // Numbers start at 0, so this is also the count of messages sent through sendNext; the worker
    // reports it as `sent`.
    uint64_t next = 0;
    std::atomic<bool> echo{false}; // load: every arrival is answered with the next number
};

// Depends on n alone, so a receiver can rebuild the exact text from the number and compare the
// two.
std::string payload(uint64_t n)
{
    // About the size of a turn-end message of the match protocol.
    return "{\n   \"msg\" : \"turnend\",\n   \"n\" : " + std::to_string(n) +
           ",\n   \"balls\" : \"0,240.5,212.0,1;1,240.0,600.0,1;2,228.0,621.0,1;3,252.0,621.0,1\"\n}\n";
}

// Reads the number, then rebuilds the whole message from it: for "n" : 12 the digits stop at the
// comma, n becomes 12, and the text must equal payload(12) byte for byte. `n` may be overwritten
// even when the result is false.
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

// Wraps the payload as a string inside the command's JSON, so the writer escapes its quotes and
// line breaks. The caller chooses the number; roundTrip calls this directly and leaves
// Player::next alone.
void send(Player& player, uint64_t n)
{
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = payload(n);
    player.service->vxPlayGameMessage(Json::FastWriter().write(command));
}

// The player's next number, sent in order whichever thread sends.
void sendNext(Player& player)
{
    // The lock covers both taking the number and handing the message over. If it covered only the
    // number, 6 could overtake 5, and the receiver would count one lost and one repeated.
    std::lock_guard<std::mutex> lock(player.sending);
    send(player, player.next++);
}

// `index` must be unique over the whole run, since it names the player's data folder; the workers
// therefore pass their own offset plus i.
std::unique_ptr<Player> makePlayer(const service_test::ServiceStack& stack, int index)
{
    auto player = std::make_unique<Player>();
    // The address stays valid when the unique_ptr is moved to the caller, because the Player
    // itself does not move.
    Player* self = player.get();
    host::MqttServiceSettings settings;
    settings.address = stack.address();
    settings.dataDir = stack.clientFolder(std::to_string(index));
    settings.signInTimeoutMs = 60000;
    settings.notice = [](const std::string&) {};
    // Turns the service's events into flags and counters: a successful sign-in, the room's start
    // and end, and the peer messages. Other events are ignored.
    settings.eventSink = [self](const std::string& text) {
        Json::Value event;
        Json::Reader().parse(text, event);
        std::string command = event["command"].asString();
        if (command == "googlelogin" && event["ret_code"] == "0") {
            self->signedIn = true;
        } else if (command == "onsetdata") {
            // The data is itself a text, searched for the quoted names without being parsed a
            // second time.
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
            // A gap is charged at once: with 5 expected, the arrival of 8 adds 3 to `lost` and
            // moves `expected` to 9. If 6 then comes late, it counts as repeated and the 3 stay,
            // which is why the report says "lost or out of order".
            if (n < self->expected)
                ++self->repeated;
            else if (n > self->expected)
                self->lost += n - self->expected;
            // The maximum keeps a late or repeated number from moving `expected` back, which would
            // count the following numbers as lost again.
            self->expected = std::max(self->expected, n + 1);
            // The answer carries this player's own next number, not the one that arrived, so each
            // direction has an unbroken sequence of its own.
            if (self->echo)
                sendNext(*self);
            else if (self->onPeer)
                self->onPeer(n);
        }
    };
    player->service = std::make_unique<host::MqttGameService>(settings);
    return player;
}

// `flag` is a pointer to member, so one loop serves both signedIn and paired. These flags are
// never reset, so a player seen ready stays ready. The 20 ms poll also limits how finely the
// set-up times can be read.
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
    // Everyone is started before anyone is waited for, so the sign-ins overlap and the time
    // printed is that of the whole group.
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
    // Sent only when all are signed in, so the matching time contains no sign-in.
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

// CPU time is the total since the process began, so a load figure needs the difference of two
// samples; the memory is that of the moment.
struct ProcessUsage
{
    double cpuSeconds = 0;
    long rssKb = 0;
};

// Reads Linux's /proc. A file that cannot be read leaves its value at 0.
ProcessUsage usage(pid_t pid)
{
    ProcessUsage result;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. Skipping ") " lands on field 3, where
    // the loop begins; 14 and 15 are user and system time.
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
        // Both times are in clock ticks: 250 + 50 ticks at 100 per second make 3 s.
        result.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            result.rssKb = std::atol(line.c_str() + 6);
    return result;
}

// Times one message at a time: A sends number i, B returns the same number from its own service
// thread, and A's thread wakes this one. The next message leaves only after the answer, so no
// queueing between messages enters the figures.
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
    // Holds the last returned number plus one, so 0 means nothing came back yet; message 0 sets it
    // to 1.
    uint64_t answered = 0;
    a.onPeer = [&](uint64_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        answered = n + 1;
        back.notify_one();
    };
    std::vector<double> micros;
    micros.reserve(size_t(options.messages));
    for (int i = 0; i < options.messages; ++i) {
        // Taken before the send, so building the JSON on A's side is part of the round trip.
        auto sent = Clock::now();
        send(a, uint64_t(i));
        std::unique_lock<std::mutex> lock(mutex);
        // The answer may arrive before this thread waits. The condition is tested first under the
        // lock, so a notification sent earlier is not missed.
        if (!back.wait_for(lock, std::chrono::seconds(5), [&] { return answered == uint64_t(i) + 1; })) {
            std::fprintf(stderr, "pocketpool-service-bench: message %d did not come back\n", i);
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    // Picks from the sorted times by position: with 10000 messages the median is index 5000 and
    // p99 index 9900. The cap keeps the index on the last element when q is close to 1.
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, size_t(q * double(micros.size())))]; };
    std::printf(
        "round trip A -> broker -> B -> broker -> A over %d messages: median %.0f us, p99 %.0f us, max %.0f us\n",
        options.messages, at(0.5), at(0.99), micros.back());
    std::printf("lost %llu, repeated %llu, changed %llu\n", (unsigned long long)(a.lost + b.lost),
                (unsigned long long)(a.repeated + b.repeated), (unsigned long long)(a.changed + b.changed));
    return 0;
}

// Totals of one worker process.
struct Totals
{
    // Crosses the pipe as raw bytes, which works because both ends are the same program after a
    // fork. Keep it to plain values: a pointer or string would mean nothing in the parent.
    uint64_t sent = 0, received = 0, lost = 0, repeated = 0, changed = 0, ended = 0;
};

// One worker's players: signs them in, pairs them, waits for `go`, runs the
// load and writes its totals to `out`. In its own process: one client
// process holds only so many sockets for libmosquitto's select().
void worker(const service_test::ServiceStack& stack, const Options& options, int first, int count, int readyFd,
            int goFd)
{
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < count; ++i) {
        players.push_back(makePlayer(stack, first + i));
        players.back()->service->vxPlayGameMessage("{\"command\":\"googlelogin\"}");
    }
    bool ok = waitAll(players, &Player::signedIn, 120);
    // A failed sign-in sends no match requests, but the worker still goes through every step
    // below, because the parent waits for a report from each worker at each barrier.
    if (ok) {
        for (auto& player : players)
            player->service->vxPlayGameMessage("{\"command\":\"startmatch\"}");
    }
    char byte = ok ? 1 : 0;
    // Each barrier is one status byte to the parent and one byte back. There are three before the
    // totals, matching the three barrier calls in load; adding or dropping one on one side only
    // would make the parent take bytes of the totals for a status.
    ssize_t io = ::write(readyFd, &byte, 1);
    // Every worker has queued its players: now each waits for its rooms.
    io = ::read(goFd, &byte, 1);
    ok = ok && waitAll(players, &Player::paired, 120);
    byte = ok ? 1 : 0;
    io = ::write(readyFd, &byte, 1);
    io = ::read(goFd, &byte, 1);

    bool soak = options.intervalMs > 0;
    if (!soak) {
        // Each side answers every message with its next one: W in flight per direction.
        for (auto& player : players)
            player->echo = true;
        // `echo` is on for all of this worker's players before its first send, as an arrival with
        // `echo` off is never answered and its place in the window is gone. With W = 4 each player
        // opens with 4 messages.
        for (auto& player : players)
            for (int w = 0; w < options.window; ++w)
                sendNext(*player);
    }
    auto start = Clock::now();
    auto nextTick = start;
    while (Clock::now() - start < std::chrono::seconds(options.seconds)) {
        if (soak) {
            // The tick advances from the previous tick, not from now, so sending time does not
            // stretch the interval: at 1000 ms, a round that takes 200 ms is followed by a sleep
            // of 800 ms. After a round longer than the interval the sleep ends at once and the
            // schedule catches up.
            nextTick += std::chrono::milliseconds(options.intervalMs);
            for (auto& player : players)
                sendNext(*player);
            std::this_thread::sleep_until(nextTick);
        } else {
            // Here the services' threads keep the load going by themselves; this thread only
            // watches the time.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Breaks the chain of answers: later arrivals are still counted but no longer cause a send.
    for (auto& player : players)
        player->echo = false;
    // Every worker has stopped sending; what is in flight arrives before the count.
    byte = 1;
    io = ::write(readyFd, &byte, 1);
    io = ::read(goFd, &byte, 1);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Totals totals;
    for (size_t i = 0; i < players.size(); ++i) {
        totals.sent += players[i]->next;
        totals.received += players[i]->received;
        totals.lost += players[i]->lost;
        totals.repeated += players[i]->repeated;
        totals.changed += players[i]->changed;
        totals.ended += players[i]->ended;
    }
    io = ::write(readyFd, &totals, sizeof totals);
    (void)io;
    // _exit runs no destructors or exit handlers, so the forked copy of the parent's stack object
    // is not torn down here. It does not flush stdio either, hence the flush before it.
    std::fflush(nullptr);
    ::_exit(0);
}

// Runs the load in forked workers and keeps only the measuring here: start the stack, fork, pass
// the barriers for sign-in and pairing, sample broker and daemon while the workers send, then stop
// and add up the totals.
int load(const Options& options)
{
    // 1000 players make seven workers, six with 150 and one with 100.
    constexpr int PLAYERS_PER_WORKER = 150;
    service_test::ServiceStack stack;
    if (!stack.start())
        return 1;
    struct Worker
    {
        pid_t pid;
        // The parent's ends of the two pipes: it reads status bytes and totals from `ready` and
        // writes the release to `go`.
        int ready, go;
    };
    std::vector<Worker> workers;
    for (int first = 0; first < options.players; first += PLAYERS_PER_WORKER) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return 1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            // Ends in _exit and does not return, so the child never goes on to fork workers of its
            // own.
            worker(stack, options, first, std::min(PLAYERS_PER_WORKER, options.players - first), ready[1], go[0]);
        }
        ::close(ready[1]);
        ::close(go[0]);
        workers.push_back({pid, ready[0], go[1]});
    }
    // Waits for one status byte from every worker, then releases them all, even after a failure,
    // so that no worker stays blocked in its read. `what` completes the error message.
    auto barrier = [&](const char* what) {
        bool ok = true;
        for (Worker& w : workers) {
            char byte = 0;
            // The read comes first in the condition so that it happens for every worker even when
            // `ok` is already false; a skipped byte would be taken for the answer to the next
            // barrier. A worker that died gives end of file and counts as a failure.
            ok = ::read(w.ready, &byte, 1) == 1 && byte == 1 && ok;
        }
        if (!ok)
            std::fprintf(stderr, "pocketpool-service-bench: not every player %s\n", what);
        for (Worker& w : workers) {
            char go = 1;
            ssize_t io = ::write(w.go, &go, 1);
            (void)io;
        }
        return ok;
    };
    auto setUpStart = Clock::now();
    bool ok = barrier("signed in");
    double signIn = std::chrono::duration<double>(Clock::now() - setUpStart).count();
    auto matchStart = Clock::now();
    // The barrier stands before `&& ok` so that it runs even when the sign-in failed; otherwise
    // the workers would wait for their release forever.
    ok = barrier("was paired") && ok;
    double matched = std::chrono::duration<double>(Clock::now() - matchStart).count();
    std::printf("%d players in %zu processes signed in in %.1f s; %d rooms made in %.2f s (%.0f matches/s)\n",
                options.players, workers.size(), signIn, options.players / 2, matched, options.players / 2 / matched);
    std::fflush(stdout);

    auto start = Clock::now();
    // The baseline leaves out the CPU time spent on signing in and pairing.
    ProcessUsage broker0 = usage(stack.brokerPid()), daemon0 = usage(stack.daemonPid());
    while (Clock::now() - start < std::chrono::seconds(options.seconds)) {
        // One line every ten seconds, or a single one for a shorter run: with 3 seconds it comes
        // at 3 s.
        std::this_thread::sleep_for(std::chrono::seconds(std::min(10, options.seconds)));
        ProcessUsage broker = usage(stack.brokerPid()), daemon = usage(stack.daemonPid());
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // The percentage is the average since the load began, not since the last line: 3 s of CPU
        // after 10 s is 30 %. A process busy on several threads can pass 100 %.
        std::printf("%6.0f s: broker %5.1f %% CPU, %6ld kB; daemon %5.1f %% CPU, %6ld kB\n", elapsed,
                    100 * (broker.cpuSeconds - broker0.cpuSeconds) / elapsed, broker.rssKb,
                    100 * (daemon.cpuSeconds - daemon0.cpuSeconds) / elapsed, daemon.rssKb);
        std::fflush(stdout);
    }
    ok = barrier("stopped") && ok;
    // Taken before the totals are read, so the two seconds in which the workers let the last
    // messages arrive do not lower the rate.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Totals all;
    for (Worker& w : workers) {
        Totals totals;
        // Blocks until the worker has finished its count; anything but a complete struct fails the
        // run.
        if (::read(w.ready, &totals, sizeof totals) != ssize_t(sizeof totals))
            ok = false;
        all.sent += totals.sent;
        all.received += totals.received;
        all.lost += totals.lost;
        all.repeated += totals.repeated;
        all.changed += totals.changed;
        all.ended += totals.ended;
        ::waitpid(w.pid, nullptr, 0);
    }
    // The strings behind c_str() are temporaries of this same expression and live until printf
    // returns.
    std::printf("%d players in %d rooms, %s: %llu messages in %.1f s = %.0f msgs/s; sent %llu\n", options.players,
                options.players / 2,
                options.intervalMs > 0 ? ("one message per " + std::to_string(options.intervalMs) + " ms each").c_str()
                                       : ("window " + std::to_string(options.window)).c_str(),
                (unsigned long long)all.received, elapsed, double(all.received) / elapsed,
                (unsigned long long)all.sent);
    std::printf("lost or out of order %llu, repeated %llu, changed %llu, rooms ended %llu\n",
                (unsigned long long)all.lost, (unsigned long long)all.repeated, (unsigned long long)all.changed,
                (unsigned long long)all.ended);
    // Comparing sent with received catches a loss at the very end, which leaves no gap: if the
    // last 3 of 100 messages are missing, `lost` stays 0 but 97 is not 100. Ended rooms are
    // reported without deciding the result themselves.
    return ok && !all.lost && !all.repeated && !all.changed && all.sent == all.received ? 0 : 1;
}

// Calls the daemon's logic directly on a database in a temporary folder. Half of the accounts are
// put into the waiting table, then the other half ask for a match one after another, and only that
// second part gives the matches per second.
int queue(const Options& options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-queue-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs the string's own
    // writable buffer.
    std::string folder = ::mkdtemp(pattern.data());
    std::string error;
    int code = 1;
    if (auto storage = service::SqliteStorage::open(folder + "/service.db", error)) {
        service::ServiceOptions settings;
        settings.secret = std::string(40, 'q');
        uint64_t rooms = 0;
        // Counts outgoing messages, not rooms: a match is taken to send "setopp" to both players,
        // so the count is halved below.
        service::GameServiceLogic logic(*storage, settings, [&rooms](const std::string&, const std::string& text) {
            rooms += text.find("setopp") != std::string::npos;
        });
        std::vector<std::string> ids;
        // The first half waits and the second half arrives: with 1000 players, pq1000000 to
        // pq1000999 wait and pq1001000 to pq1001999 arrive.
        for (int i = 0; i < 2 * options.players; ++i) {
            std::string id = "pq" + std::to_string(1000000 + i);
            storage->createAccount({id, "Player " + std::to_string(i)});
            ids.push_back(id);
        }
        // The queue filled straight in the table: through the daemon the second would pair with the first.
        auto waiting = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/service.db").c_str(), &db);
        // One transaction for all rows; otherwise SQLite would commit each insert by itself, which
        // is far slower. The connection is closed before the timed part, so it holds no lock on
        // the file then.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < options.players; ++i)
            sqlite3_exec(db, ("INSERT INTO waiting (player, since) VALUES ('" + ids[size_t(i)] + "', 0)").c_str(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        double queued = std::chrono::duration<double>(Clock::now() - waiting).count();
        auto start = Clock::now();
        for (int i = options.players; i < 2 * options.players; ++i)
            logic.onCommand(ids[size_t(i)], R"({"command":"startmatch"})", 1);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%d players queued in %.2f s; %llu matches from the queue in %.2f s = %.0f matches/s (SQLite)\n",
                    options.players, queued, (unsigned long long)(rooms / 2), seconds, double(rooms / 2) / seconds);
        // Success needs a match for every arriving player: 1000 players must give 2000 messages,
        // so one missing pair fails the run.
        code = rooms / 2 == uint64_t(options.players) ? 0 : 1;
    } else {
        std::fprintf(stderr, "pocketpool-service-bench: %s\n", error.c_str());
    }
    // Storage and logic went out of scope with the if statement, so the database is closed before
    // its folder goes. With an error code passed in, a failed removal throws nothing and leaves
    // the result as it is.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}

void usageText(std::FILE* out)
{
    std::fputs("usage: pocketpool-service-bench rtt [--messages N]\n"
               "       pocketpool-service-bench load [--players N] [--window W] [--seconds S] [--interval-ms MS]\n"
               "       pocketpool-service-bench queue [--players N]\n"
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
    // Exit codes: 0 for success or --help, 1 for a run that failed, 2 for a wrong command line.
    // Help that was asked for goes to stdout, otherwise the text goes to stderr.
    if (argc < 2 ||
        (std::strcmp(argv[1], "rtt") != 0 && std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "queue") != 0)) {
        usageText(argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    options.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a whole number, so a pointer to its field is all the parser needs;
        // null marks an unknown name.
        int* target = arg == "--messages"      ? &options.messages
                      : arg == "--players"     ? &options.players
                      : arg == "--window"      ? &options.window
                      : arg == "--seconds"     ? &options.seconds
                      : arg == "--interval-ms" ? &options.intervalMs
                                               : nullptr;
        int value = 0;
        if (!target || i + 1 >= argc ||
            std::from_chars(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), value).ec != std::errc() ||
            value < 0) {
            std::fprintf(stderr, "pocketpool-service-bench: bad option '%s'\n", arg.c_str());
            usageText(stderr);
            return 2;
        }
        *target = value;
        // Steps over the value, so the loop's own increment lands on the next option name.
        ++i;
    }
    // An odd player would never find a partner, and the wait for pairing would run to its 120 s
    // limit. The check applies in every mode, also in rtt, which always uses two players.
    if (options.players < 2 || options.players % 2 != 0) {
        std::fputs("pocketpool-service-bench: --players needs an even number of at least 2\n", stderr);
        return 2;
    }
    if (options.mode == "queue")
        return queue(options);
    return options.mode == "rtt" ? roundTrip(options) : load(options);
}
