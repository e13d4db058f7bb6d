/*
 * Runs a real broker and one or two daemons as child processes for a test, and holds the helpers
 * they share: spawn starts a program, stop ends and reaps it, and waitUntil polls for its effect.
 * The broker has to accept connections before a daemon starts, since the daemon counts as up only
 * once its log says it is connected. Files, logs and certificates live in one temporary folder,
 * and the ports stay the same over restarts. enableTls and the public settings take effect only at
 * the next start.
 */
#include "server/testing/ServiceStack.h"

#include "server/service/BrokerConfig.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace service_test {

namespace fs = std::filesystem;

// Returns as soon as the fork is done, so a program that cannot run shows only in its exit status:
// 126 when the user cannot be taken on, 127 when execv fails. A failed fork gives -1.
pid_t spawn(const std::vector<std::string>& args, const std::string& logFile, const std::string& user)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test ended by force (a ctest time-out) takes its programs with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Opened before the change of user, so the log does not need to be writable for that user.
        // Appending keeps the output of earlier runs.
        int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        if (!user.empty()) {
            // The group changes before the user, because after setuid the process may no longer
            // change its group.
            passwd* entry = ::getpwnam(user.c_str());
            if (!entry || ::setgid(entry->pw_gid) != 0 || ::setuid(entry->pw_uid) != 0)
                ::_exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

namespace {

// Resets the caller's pid to -1 once the process is reaped, so a second stop, such as the
// destructor's after a test's own, does nothing.
void stop(pid_t& pid, bool kill)
{
    if (pid <= 0)
        return;
    ::kill(pid, kill ? SIGKILL : SIGTERM);
    // A clean stop gets 5 s before it is forced.
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

bool accepts(const std::string& host, int port)
{
    // Connects and closes at once; host has to be a numeric IPv4 address, as no name is looked up.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, which lets the kernel choose one at bind; getsockname then reads it
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

ServiceStack::ServiceStack()
{
    std::string pattern = (fs::temp_directory_path() / "pocketpool-service-XXXXXX").string();
    m_folder = ::mkdtemp(pattern.data());
    // Chosen once per stack, so a broker that is started again listens where its clients try to
    // reconnect.
    m_port = freePort();
    ::signal(SIGPIPE, SIG_IGN);
}

ServiceStack::~ServiceStack()
{
    // The daemons stop while their broker still runs, and the folder goes last because stopDaemon
    // still writes to a log in it.
    stop(m_secondDaemon, false);
    stopDaemon();
    stopBroker();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

bool ServiceStack::start()
{
    return startBroker() && startDaemon();
}

bool ServiceStack::startBroker()
{
    service::BrokerSettings settings;
    settings.dataDir = m_folder + "/service";
    settings.pluginPath = POCKETPOOL_AUTH_PLUGIN;
    settings.port = m_port;
    settings.bindAddress = bindAddress;
    // m_tlsPort is 0 until enableTls has succeeded, and then switches TLS on for the broker and
    // the first daemon.
    if (m_tlsPort) {
        settings.tlsPort = m_tlsPort;
        settings.certFile = m_folder + "/tls/server.crt";
        settings.keyFile = m_folder + "/tls/server.key";
    }
    std::string error;
    if (!service::writeBrokerConfig(settings, error))
        return false;
    m_broker =
        spawn({POCKETPOOL_MOSQUITTO, "-c", service::brokerConfigPath(settings.dataDir)}, m_folder + "/broker.log");
    // With TLS both listeners have to accept, since the daemon uses one and plain clients the
    // other.
    return waitUntil(
        [this] { return accepts(bindAddress, m_port) && (!m_tlsPort || accepts(bindAddress, m_tlsPort)); });
}

// Makes a CA, then a server key with a signing request, then the certificate signed by that CA.
// m_tlsPort is set last, so a failed step leaves the stack without TLS.
bool ServiceStack::enableTls()
{
    std::string tls = m_folder + "/tls";
    fs::create_directories(tls);
    // The names have to cover the host in tlsAddress, which is localhost. The temporary stream
    // closes at the end of the statement, so the file is complete before openssl reads it.
    std::ofstream(tls + "/server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n";
    const std::vector<std::vector<std::string>> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", tls + "/ca.key", "-out", tls + "/ca.crt", "-days",
         "2", "-subj", "/CN=pocketpool test CA"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", tls + "/server.key", "-out", tls + "/server.csr", "-subj",
         "/CN=localhost"},
        {"x509", "-req", "-in", tls + "/server.csr", "-CA", tls + "/ca.crt", "-CAkey", tls + "/ca.key",
         "-CAcreateserial", "-out", tls + "/server.crt", "-days", "2", "-extfile", tls + "/server.ext"},
    };
    for (const std::vector<std::string>& step : steps) {
        // A full path, as execv does not search PATH.
        std::vector<std::string> args = {"/usr/bin/openssl"};
        args.insert(args.end(), step.begin(), step.end());
        pid_t pid = spawn(args, tls + "/openssl.log");
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    m_tlsPort = freePort();
    return true;
}

bool ServiceStack::startDaemon()
{
    std::vector<std::string> args = {POCKETPOOL_SERVICE_DAEMON,
                                     "--data-dir",
                                     m_folder + "/service",
                                     "--server",
                                     m_tlsPort ? tlsAddress() : address(),
                                     "--match-wait",
                                     std::to_string(matchWaitS)};
    // An empty setting leaves the option out, so the daemon's own default applies.
    if (!database.empty()) {
        args.push_back("--database");
        args.push_back(database);
    }
    if (!partitions.empty()) {
        args.push_back("--partitions");
        args.push_back(partitions);
    }
    if (m_tlsPort) {
        args.push_back("--ca-file");
        args.push_back(caFile());
    }
    m_daemon = spawn(args, m_folder + "/daemon.log");
    // daemonLog begins at the last stop mark, so the line of an earlier run does not count as this
    // one's.
    return waitUntil([this] { return daemonLog().find("connected to the broker") != std::string::npos; });
}

// Shares the data folder, broker and database with the first daemon but has its own instance name
// and log. It connects without TLS even when TLS is on. Only one pid is kept for it, so start it
// once per stack.
bool ServiceStack::startSecondDaemon(const std::string& served)
{
    std::vector<std::string> args = {POCKETPOOL_SERVICE_DAEMON,
                                     "--data-dir",
                                     m_folder + "/service",
                                     "--server",
                                     address(),
                                     "--instance",
                                     "2",
                                     "--partitions",
                                     served};
    if (!database.empty()) {
        args.push_back("--database");
        args.push_back(database);
    }
    std::string log = m_folder + "/daemon2.log";
    m_secondDaemon = spawn(args, log);
    return waitUntil([&log] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("connected to the broker") != std::string::npos;
    });
}

void ServiceStack::stopBroker(bool kill)
{
    stop(m_broker, kill);
}

void ServiceStack::stopDaemon(bool kill)
{
    stop(m_daemon, kill);
    // The next start must show its own "connected" line.
    std::ofstream(m_folder + "/daemon.log", std::ios::app) << "--- stopped ---\n";
}

// The same name gives the same folder, which lets a later client find the files of an earlier one.
std::string ServiceStack::clientFolder(const std::string& name) const
{
    std::string path = m_folder + "/client-" + name;
    fs::create_directories(path);
    return path;
}

std::string ServiceStack::secret() const
{
    std::string secret, error;
    // This is the folder that the broker's settings and the daemons get too, so tokens signed with
    // this secret match theirs.
    service::ensureSecret(m_folder + "/service", secret, error);
    return secret;
}

std::string ServiceStack::daemonLog() const
{
    std::string log = readFile(m_folder + "/daemon.log");
    // After a stop the result begins with the mark itself; before the first stop it is the whole
    // log.
    size_t mark = log.rfind("--- stopped ---");
    return mark == std::string::npos ? log : log.substr(mark);
}

} // namespace service_test
