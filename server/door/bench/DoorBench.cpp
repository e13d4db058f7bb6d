// pocketpool-door-bench: game-information requests against a running door
// server from many clients at once, each on its own kept-alive connection;
// prints requests per second and the latency median and 99th percentile.
#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"

// Without the compression classes: zlib.h's macros clash with our names.
#undef CPPHTTPLIB_ZLIB_SUPPORT
#undef CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void usage(std::FILE* out)
{
    std::fputs("usage: pocketpool-door-bench --url http://HOST:PORT [options]\n"
               "  --url URL        the door server (pocketpool-door serve)\n"
               "  --clients N      concurrent clients, one connection each (default 50)\n"
               "  --seconds S      measured time after a 1 s warm-up (default 5)\n"
               "  --devices N      distinct device ids the clients ask for (default 1000)\n"
               "  --help           show this text\n"
               "Run the server alone on two cores, e.g. taskset -c 0,1 pocketpool-door serve ...,\n"
               "and the benchmark on others: taskset -c 2-7 pocketpool-door-bench ...\n",
               out);
}

// The end pointer must reach the terminating zero, so "5s" fails, and testing *text refuses an
// empty argument. Only 1 to 100000 passes, which keeps the cast to int exact. On false, out keeps
// its default.
bool number(const char* text, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value <= 0 || value > 100000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// The device number alone decides the phone field, so equal numbers stand for the same device at
// the server. Clients call this before their timed loop, which keeps JSON writing and enciphering
// out of the latencies.
std::string request(int device)
{
    Json::Value r;
    r["ifid"] = door::IFID_GAMEINFO;
    r["gameid"] = DoorSettings::gameId();
    r["platform"] = door::PLATFORM;
    r["phone"] = "bench-" + std::to_string(device);
    return door::wrap(DoorSettings::key(), Json::StyledWriter().write(r));
}

} // namespace

int main(int argc, char** argv)
{
    std::string url;
    int clients = 50, seconds = 5, devices = 1000;
    // An option that takes a value matches only while another argument follows, so a final
    // "--clients" lands in the last branch and is reported like an unknown name.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--url" && i + 1 < argc) {
            url = argv[++i];
        } else if (arg == "--clients" && i + 1 < argc) {
            ok = number(argv[++i], clients);
        } else if (arg == "--seconds" && i + 1 < argc) {
            ok = number(argv[++i], seconds);
        } else if (arg == "--devices" && i + 1 < argc) {
            ok = number(argv[++i], devices);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "pocketpool-door-bench: bad argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (!DoorSettings::isValidAddress(url)) {
        std::fputs("pocketpool-door-bench: --url http://HOST:PORT is needed\n", stderr);
        usage(stderr);
        return 2;
    }
    if (url.back() == '/')
        url.pop_back();

    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    // One slot per client, all made before the first thread starts: each thread appends only to
    // its own slot, so no lock is needed and the outer vector never moves.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // c is copied because the loop goes on changing it; everything else is shared by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, c] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.enable_server_certificate_verification(false);
            std::vector<std::string> bodies;
            // Devices are dealt out in strides: with 50 clients and 1000 devices, client 3 asks
            // for 3, 53, 103 and so on to 953, 20 bodies in turn.
            for (int d = c; d < devices; d += clients)
                bodies.push_back(request(d));
            // The loop below takes next modulo the number of bodies, so the list must hold at
            // least one.
            if (bodies.empty())
                bodies.push_back(request(c));
            size_t next = 0;
            while (!stop) {
                const std::string& body = bodies[next++ % bodies.size()];
                auto start = Clock::now();
                auto result = client.Post(door::PATH, body, "text/plain");
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (!result || result->status != 200) {
                    ++failures;
                    continue;
                }
                // Tested once the answer is in: a request sent during the warm-up but answered
                // after it counts, one answered after the window does not.
                if (measuring)
                    latencies[static_cast<size_t>(c)].push_back(ms);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Cleared before measuring begins, so that failures of the warm-up are not reported.
    failures = 0;
    measuring = true;
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    measuring = false;
    // The rate is divided by the time really spent, as sleep_for may last longer than asked.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    // Each client finishes its request in flight first; only after the joins may the latencies be
    // read without a lock.
    for (std::thread& t : threads)
        t.join();

    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    // Besides reporting the failure, this keeps size() - 1 and back() below from meeting an empty
    // vector.
    if (all.empty()) {
        std::fprintf(stderr, "pocketpool-door-bench: no request succeeded (%ld failed)\n", failures.load());
        return 1;
    }
    std::sort(all.begin(), all.end());
    // Picks the sample at index q * n, rounded down: of 1000 sorted latencies the median is index
    // 500 and the 99th percentile index 990. The cap keeps a q of 1 on the last sample.
    auto at = [&all](double q) { return all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))]; };
    std::printf("clients %d, %.1f s: %zu requests, %.0f requests/s, latency median %.2f ms, p99 %.2f ms, "
                "max %.2f ms, %ld failed\n",
                clients, elapsed, all.size(), all.size() / elapsed, at(0.5), at(0.99), all.back(), failures.load());
    return 0;
}
