/*
 * Sets up a throwaway PostgreSQL server: start creates the data files in a new temporary folder,
 * launches the server on a free port and polls until it answers. freshDatabase then hands out
 * separate databases on that server, so it needs a start that succeeded. The destructor ends the
 * server before it deletes the files.
 */
#include "server/testing/PgCluster.h"

#include "server/testing/ServiceStack.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace service_test {

namespace fs = std::filesystem;

namespace {

const char* const BIN = "/usr/lib/postgresql/15/bin/";

// Runs `args` as `user` (when named) to its end; true when it succeeded.
bool runToEnd(const std::vector<std::string>& args, const std::string& user, const std::string& log)
{
    pid_t pid = spawn(args, log, user);
    int status = 0;
    // The check for a positive pid comes first because waitpid with -1 would wait for any child of
    // the test.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string address(int port, const std::string& database)
{
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/" + database + "?connect_timeout=5";
}

} // namespace

bool PgCluster::start(std::string& error)
{
    if (!fs::exists(std::string(BIN) + "initdb")) {
        error = "no PostgreSQL 15 binaries";
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "pocketpool-pg-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X characters, so it needs a writable string.
    m_folder = ::mkdtemp(pattern.data());
    std::string user;
    if (::geteuid() == 0) {
        user = "postgres";
        passwd* entry = ::getpwnam("postgres");
        // The folder belongs to root and is closed to others, so initdb could not write into it as
        // postgres without this.
        if (!entry || ::chown(m_folder.c_str(), entry->pw_uid, entry->pw_gid) != 0) {
            error = "no postgres user to run the server as";
            return false;
        }
    }
    std::string log = m_folder + "/server.log";
    if (!runToEnd({std::string(BIN) + "initdb", "-D", m_folder + "/data", "-U", "postgres", "-A", "trust", "--no-sync"},
                  user, log)) {
        error = "initdb failed (see " + log + ")";
        return false;
    }
    m_port = freePort();
    // The Unix socket goes into the own folder too, and fsync is off because no data has to
    // outlive the test.
    m_server = spawn({std::string(BIN) + "postgres", "-D", m_folder + "/data", "-p", std::to_string(m_port), "-h",
                      "127.0.0.1", "-k", m_folder, "-c", "fsync=off"},
                     log, user);
    bool ready = waitUntil([this] { return PQping(address(m_port, "postgres").c_str()) == PQPING_OK; }, 15000);
    if (!ready)
        error = "the server did not start (see " + log + ")";
    return ready;
}

std::string PgCluster::freshDatabase()
{
    // The counter goes up first, so the names are t1, t2 and so on, unique within this server.
    std::string name = "t" + std::to_string(++m_databases);
    PGconn* admin = PQconnectdb(address(m_port, "postgres").c_str());
    PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
    PQfinish(admin);
    return address(m_port, name);
}

PgCluster::~PgCluster()
{
    if (m_server > 0) {
        ::kill(m_server, SIGINT); // fast shutdown
        for (int i = 0; i < 500 && ::waitpid(m_server, nullptr, WNOHANG) != m_server; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(m_server, SIGKILL);
        ::waitpid(m_server, nullptr, WNOHANG);
    }
    if (!m_folder.empty()) {
        // With an error code remove_all does not throw file system errors out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

} // namespace service_test
