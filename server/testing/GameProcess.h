// One real game program run by a test or a benchmark: started with
// --autoplay against a service stack on an offscreen window, its stderr kept
// in a log file that the test reads line by line; stopped (SIGTERM, then
// SIGKILL) when the object goes, whatever the outcome.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace service_test {

class GameProcess
{
public:
    // `program`: the game's path; `folder`: its data folder (created); the
    // log is `folder`/game.log.
    GameProcess(std::string program, std::string folder);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the game with `args` after the program; false when it cannot be started.
    // `wrapper` (e.g. {"ip", "netns", "exec", "ppA"}) is put in front when given.
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& wrapper = {});
    // SIGKILL (a crash) or SIGTERM, then reaped.
    void kill(bool hard);
    // Waits up to `ms` for the process to end by itself; its exit status, or
    // -1 when it is still running (or was ended by a signal).
    int waitExit(int ms);
    bool running();
    pid_t pid() const { return m_pid; }

    const std::string& folder() const { return m_folder; }
    std::string logPath() const { return m_folder + "/game.log"; }
    // Every line of the log so far.
    std::vector<std::string> lines() const;
    // The lines that start with `prefix`.
    std::vector<std::string> linesStarting(const std::string& prefix) const;
    // Waits up to `ms` for a line containing `text`; stops early once the
    // program has ended without writing it.
    bool waitForLine(const std::string& text, int ms);
    // The last `count` lines, for a failure message.
    std::string tail(std::size_t count = 30) const;

private:
    std::string m_program;
    std::string m_folder;
    pid_t m_pid = -1;
    int m_status = -1;
};

// The value of `key=` in an "autoplay: ..." line ("" when missing).
std::string field(const std::string& line, const std::string& key);

} // namespace service_test
