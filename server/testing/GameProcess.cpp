/*
 * Runs a program as a child process for tests and reads what it writes through its log file.
 * start() launches it, running() polls it and collects its exit status, and waitExit, waitForLine
 * and kill build on running(). They share m_pid, which is positive only while there is a child
 * still to be collected, and m_status, which keeps the last exit code. The log is read again from
 * the start on each query, so a line shows up as soon as it is in the file.
 */
#include "server/testing/GameProcess.h"

#include "server/testing/ServiceStack.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <utility>

namespace service_test {

GameProcess::GameProcess(std::string program, std::string folder)
    : m_program(std::move(program)), m_folder(std::move(folder))
{
    std::filesystem::create_directories(m_folder);
}

// Keeps a test that ends early from leaving its program running.
GameProcess::~GameProcess()
{
    kill(false);
}

bool GameProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& wrapper)
{
    // The wrapper comes first and gets the program and its arguments as its own. m_pid is then the
    // process that was spawned from this whole command.
    std::vector<std::string> all = wrapper;
    all.push_back(m_program);
    all.insert(all.end(), args.begin(), args.end());
    m_status = -1;
    m_pid = spawn(all, logPath());
    return m_pid > 0;
}

bool GameProcess::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 at once while the child is alive. When it has ended, this call collects
    // it, which works only once, so the status is stored and m_pid cleared.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // Death by a signal has no exit code and is recorded as -1.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return false;
    }
    return true;
}

// Returns -1 for a timeout and also for a program ended by a signal; running() tells the two
// apart.
int GameProcess::waitExit(int ms)
{
    if (waitUntil([this] { return !running(); }, ms))
        return m_status;
    return -1;
}

void GameProcess::kill(bool hard)
{
    if (!running())
        return;
    ::kill(m_pid, hard ? SIGKILL : SIGTERM);
    // A clean stop gets 5 s before it is forced.
    if (!hard && waitExit(5000) != -1)
        return;
    // waitExit also gives -1 when SIGTERM itself ended the child. In that case m_pid is already
    // cleared and there is nothing left to kill.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

std::vector<std::string> GameProcess::lines() const
{
    std::vector<std::string> out;
    std::ifstream in(logPath());
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::vector<std::string> GameProcess::linesStarting(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : lines())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

bool GameProcess::waitForLine(const std::string& text, int ms)
{
    auto written = [&] {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    bool ended = false;
    waitUntil(
        [&] {
            // The state is read before the log, and an ended program stops the wait even if the
            // text never came.
            ended = !running();
            return ended || written();
        },
        ms);
    // An ended program's last lines are all in the log by now.
    return written();
}

std::string GameProcess::tail(std::size_t count) const
{
    std::vector<std::string> all = lines();
    std::string out;
    // With 10 lines and a count of 3 it starts at index 7. The comparison keeps the unsigned
    // subtraction from wrapping when there are fewer lines than `count`.
    for (std::size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i)
        out += "    " + all[i] + "\n";
    return out;
}

// Reads one value from a line of `key=value` words: "EVENT score=12 turn=3" with key "score" gives
// "12". An absent key gives an empty string.
std::string field(const std::string& line, const std::string& key)
{
    // The leading space keeps "score" from matching inside "highscore=", but it also means that a
    // key at the very start of the line is not found.
    const std::string wanted = " " + key + "=";
    const std::size_t at = line.find(wanted);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + wanted.size();
    // For the last field there is no space to find; the length is then huge, and substr cuts it at
    // the end of the line.
    return line.substr(start, line.find(' ', start) - start);
}

} // namespace service_test
