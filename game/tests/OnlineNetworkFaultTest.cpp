// One online match over a poor network: each game in a network namespace of
// its own, linked to the broker's namespace through a wirefilter that delays
// each way by 100 ms ± 20 ms (so a message from game to game takes 200 ms,
// with jitter, and a round trip 400 ms), and an nftables rule in each game's
// namespace that drops 5 % of what it sends. The kernel has no netem; the
// wirefilter sits between a vde hub on one tap and a second tap.
//
//   nsA: vA ─ veth ─ wA ┐ (nsW) brA ─ tapA1 ~ vde hub ~ wirefilter ~ tapA2 ─ br0 ─ wS ─ veth ─ vS :nsS (broker, daemon)
//   nsB: the same
//
// Needs root (namespaces), ip, vde_switch, wirefilter and nft; skips with the
// reason otherwise. The match is played to its end: one decided game that both
// sides agree on shot by shot, records that mirror each other, and neither
// the ping popup nor a lost room on the way. Whatever the outcome, the
// namespaces (with their nft tables) and every process in them are gone at the
// end; those of an earlier run that was killed are swept at the start.
#include "OnlineMatchChecks.h"

#include "server/testing/GameProcess.h"
#include "server/testing/ServiceStack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using service_test::GameProcess;
using service_test::ServiceStack;

namespace {

constexpr int SECOND = 1000; // ms
constexpr int MATCHED_MS = 300 * SECOND;
constexpr int GAME_MS = 1500 * SECOND;
constexpr const char* DELAY = "100+20"; // ms each way (game to broker, broker to game), ± jitter
constexpr int LOSS_PERCENT = 5;
// Our namespaces are PREFIX, a role letter, '-' and the test's pid.
constexpr const char* PREFIX = "ppnf";
constexpr const char* ROLES = "SWAB";

bool found(const char* program)
{
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (::access((std::string(folder) + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs a shell command; true on status 0. Its output goes to `log`.
bool sh(const std::string& command, const std::string& log)
{
    const std::string line = "(" + command + ") >>'" + log + "' 2>&1 </dev/null";
    return std::system(line.c_str()) == 0;
}

// The output of a shell command ("" when it fails).
std::string output(const std::string& command)
{
    std::string text;
    if (std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// Ends every process in namespace `ns` (by pid: SIGTERM, then SIGKILL for
// those still there after a while) and deletes it, its devices and nft tables with it.
void removeNamespace(const std::string& ns, const std::string& log)
{
    for (int signal : {SIGTERM, SIGKILL}) {
        std::vector<pid_t> pids;
        std::istringstream list(output("ip netns pids " + ns));
        for (pid_t pid; list >> pid;)
            if (pid > 1 && pid != ::getpid())
                pids.push_back(pid);
        if (pids.empty())
            break;
        for (pid_t pid : pids)
            ::kill(pid, signal);
        service_test::waitUntil([&] { return output("ip netns pids " + ns).empty(); }, 3 * SECOND);
    }
    sh("ip netns del " + ns, log);
}

// A process that has not ended; a killed one nobody has reaped yet has.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // pid (name) state ...: the name may hold spaces and brackets.
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

// Namespaces of ours whose test is no longer running (a run that was killed
// before it could clean up).
void sweepStale(const std::string& log)
{
    std::istringstream list(output("ip netns list"));
    for (std::string line; std::getline(list, line);) {
        const std::string ns = line.substr(0, line.find(' '));
        const std::string prefix = PREFIX;
        if (ns.size() < prefix.size() + 3 || ns.compare(0, prefix.size(), prefix) != 0 ||
            std::string(ROLES).find(ns[prefix.size()]) == std::string::npos || ns[prefix.size() + 1] != '-')
            continue;
        const std::string digits = ns.substr(prefix.size() + 2);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t owner = pid_t(std::stol(digits));
        if (owner == ::getpid() || running(owner))
            continue;
        removeNamespace(ns, log);
    }
}

// Puts the calling thread back into the namespace it started in, whatever happens.
class HomeNamespace
{
public:
    HomeNamespace() : m_fd(::open("/proc/self/ns/net", O_RDONLY)) {}
    ~HomeNamespace()
    {
        if (m_fd >= 0) {
            ::setns(m_fd, CLONE_NEWNET);
            ::close(m_fd);
        }
    }
    HomeNamespace(const HomeNamespace&) = delete;
    HomeNamespace& operator=(const HomeNamespace&) = delete;

private:
    int m_fd;
};

struct TempFolder
{
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-netfault-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The namespaces, devices and helper processes of one test; all gone when it goes.
class Network
{
public:
    explicit Network(const std::string& folder) : m_folder(folder)
    {
        m_log = folder + "/network.log";
        sweepStale(m_log);
        for (const char* role = ROLES; *role; ++role)
            m_ns.push_back(PREFIX + std::string(1, *role) + "-" + std::to_string(::getpid()));
    }
    // The helpers (vde_switch, wirefilter) run in the switch namespace, the
    // stack and the games in theirs: ending every process there ends them all.
    ~Network()
    {
        for (const std::string& ns : m_ns)
            removeNamespace(ns, m_log);
    }

    const std::string& broker() const { return m_ns[0]; }
    const std::string& game(int i) const { return m_ns[2 + std::size_t(i)]; }
    static std::string brokerAddress() { return "10.77.0.1"; }
    const std::string& log() const { return m_log; }

    bool build()
    {
        const std::string& s = m_ns[0];
        const std::string& w = m_ns[1];
        for (const std::string& ns : m_ns)
            if (!sh("ip netns add " + ns + " && ip -n " + ns + " link set lo up", m_log))
                return false;
        if (!sh("ip -n " + w + " link add br0 type bridge && ip -n " + w + " link set br0 up", m_log) ||
            !link(s, "S", brokerAddress(), "br0"))
            return false;
        for (int i = 0; i < 2; ++i) {
            const std::string side = i == 0 ? "A" : "B";
            const std::string bridge = "br" + side;
            if (!sh("ip -n " + w + " link add " + bridge + " type bridge && ip -n " + w + " link set " + bridge + " up",
                    m_log) ||
                !link(game(i), side, "10.77.0." + std::to_string(2 + i), bridge) || !delay(side, bridge) ||
                !loss(game(i)))
                return false;
        }
        return true;
    }

    // Makes this process's new processes live in the broker's namespace.
    bool enterBroker() const
    {
        const int fd = ::open(("/run/netns/" + broker()).c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        return ok;
    }

private:
    // A veth from namespace `ns` (address `ip`/24) to `bridge` in the switch namespace.
    bool link(const std::string& ns, const std::string& side, const std::string& ip, const std::string& bridge)
    {
        const std::string& w = m_ns[1];
        return sh("ip link add v" + side + " netns " + ns + " type veth peer name w" + side + " netns " + w, m_log) &&
               sh("ip -n " + ns + " addr add " + ip + "/24 dev v" + side + " && ip -n " + ns + " link set v" + side +
                      " up",
                  m_log) &&
               sh("ip -n " + w + " link set w" + side + " master " + bridge + " && ip -n " + w + " link set w" + side +
                      " up",
                  m_log);
    }

    // tap1 on `bridge` behind a vde hub, the wirefilter from the hub to tap2 on br0.
    bool delay(const std::string& side, const std::string& bridge)
    {
        const std::string& w = m_ns[1];
        const std::string dir = m_folder + "/vde" + side;
        const std::string tap1 = "tap" + side + "1";
        const std::string tap2 = "tap" + side + "2";
        if (!sh("ip netns exec " + w + " vde_switch --daemon --hub --tap " + tap1 + " --sock " + dir + " --pidfile " +
                    dir + ".switch.pid",
                m_log))
            return false;
        if (!sh("ip netns exec " + w + " wirefilter --daemon --pidfile " + dir + ".filter.pid -v " + dir + ":tap://" +
                    tap2 + " -d " + DELAY,
                m_log))
            return false;
        // The taps appear once the helpers run.
        bool up = service_test::waitUntil(
            [&] { return sh("ip -n " + w + " link show " + tap1 + " && ip -n " + w + " link show " + tap2, m_log); },
            10 * SECOND);
        return up && sh("ip -n " + w + " link set " + tap1 + " master " + bridge + " && ip -n " + w + " link set " +
                            tap1 + " up && ip -n " + w + " link set " + tap2 + " master br0 && ip -n " + w +
                            " link set " + tap2 + " up",
                        m_log);
    }

    bool loss(const std::string& ns)
    {
        return sh("ip netns exec " + ns + " nft add table inet fault", m_log) &&
               sh("ip netns exec " + ns +
                      " nft add chain inet fault out '{ type filter hook output priority 0; policy accept; }'",
                  m_log) &&
               sh("ip netns exec " + ns + " nft add rule inet fault out ip daddr " + brokerAddress() +
                      " numgen random mod 100 '<' " + std::to_string(LOSS_PERCENT) + " counter drop",
                  m_log);
    }

    std::string m_folder;
    std::vector<std::string> m_ns;
    std::string m_log;
};

// A line of `lines` containing `text`, or "".
std::string lineWith(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return line;
    return "";
}

TEST(OnlineNetworkFault, MatchPlaysToItsEndOverDelayJitterAndLoss)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make network namespaces";
    for (const char* program : {"ip", "vde_switch", "wirefilter", "nft"})
        if (!found(program))
            GTEST_SKIP() << program << " is missing (Debian packages iproute2, vde2, nftables)";

    TempFolder temp;
    const std::string& folder = temp.path;
    Network network(folder);
    if (!network.build()) {
        std::ifstream in(network.log());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GTEST_SKIP() << "this machine cannot make the test's network:\n" << text;
    }
    // The stack's processes start in the broker's namespace; the games in their own.
    HomeNamespace home;
    ASSERT_TRUE(network.enterBroker());
    ServiceStack stack;
    stack.bindAddress = Network::brokerAddress();
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ASSERT_TRUE(stack.start()) << "the broker or the daemon did not come up:\n" << stack.daemonLog();
    std::vector<std::unique_ptr<GameProcess>> games;
    for (int i = 0; i < 2; ++i) {
        auto game = std::make_unique<GameProcess>(POCKETPOOL_GAME, stack.clientFolder(i == 0 ? "a" : "b"));
        ASSERT_TRUE(game->start(online_log::autoplayArgs(game->folder(), 71u + unsigned(i), stack.address(), 1),
                                {"/usr/sbin/ip", "netns", "exec", network.game(i)}));
        games.push_back(std::move(game));
    }
    for (auto& game : games)
        ASSERT_TRUE(game->waitForLine("autoplay: game 1", MATCHED_MS))
            << game->folder() << " was never paired into a game over the slow network:\n"
            << game->tail();
    for (auto& game : games)
        EXPECT_EQ(game->waitExit(GAME_MS), 0)
            << game->folder() << " did not play its game to the end and quit over the slow network:\n"
            << game->tail();
    const online_log::Match left = online_log::read(games[0]->lines());
    const online_log::Match right = online_log::read(games[1]->lines());
    online_check::expectSameShots(left, right);
    online_check::expectOppositeResults(left, right, 1);
    online_check::expectNoDesync(left);
    online_check::expectNoDesync(right);
    // Neither the game's own watch nor the service gave up on the line on the way.
    const char* giveUps[] = {"autoplay: popup Your opponent is not responding",
                             "autoplay: popup The connection to the game room was lost",
                             "game service: lost the broker"};
    for (auto& game : games) {
        const std::vector<std::string> lines = game->lines();
        for (const char* giveUp : giveUps)
            EXPECT_EQ(lineWith(lines, giveUp), "") << game->folder() << " gave up on the line:\n" << game->tail();
        std::printf("%s: %s\n", game->folder().c_str(), lineWith(lines, "pocketpool: pings sent").c_str());
    }
    online_check::reportLatency(left, right);
}

} // namespace
