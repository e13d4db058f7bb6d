/*
 * Checks web addresses and hands them to an external program in a process of its own. open starts
 * the program and leaves a detached thread to wait for its end; a failure goes into a list under a
 * mutex. reportFailures, run by the frame hook, empties that list and calls the handler, so the
 * handler runs on the thread that calls open or reportFailures and not on a waiting thread.
 */
#include "host/UrlOpener.h"

#include "host/HostSettings.h"

#include "engine/Director.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace host {

namespace {

std::string& openerProgram()
{
    static std::string program = HostSettings::OPENER_PROGRAM;
    return program;
}

bool startsWith(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

constexpr const char* HOOK_KEY = "host.url-opener";

std::function<void(const std::string&)>& failureHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Addresses whose opener ended with an error, from the reaper threads.
struct Failed
{
    std::mutex lock;
    std::vector<std::string> urls;
};

Failed& failed()
{
    static Failed* list = new Failed(); // reaper threads may outlive static destruction
    return *list;
}

void reportFailure(const std::string& url)
{
    if (failureHandler())
        failureHandler()(url);
}

} // namespace

bool UrlOpener::isOpenableUrl(const std::string& url)
{
    std::size_t schemeLength = 0;
    if (startsWith(url, "https://"))
        schemeLength = 8;
    else if (startsWith(url, "http://"))
        schemeLength = 7;
    else
        return false;
    if (url.size() == schemeLength || url.size() > 4096)
        return false;
    // As unsigned char, bytes from 0x80 up (UTF-8 text) pass; as signed values they would be below
    // 0x20 and refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool UrlOpener::isValidAppId(const std::string& appId)
{
    if (appId.empty() || appId.size() > 256)
        return false;
    for (char c : appId) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenableUrl(url)) {
        std::fprintf(stderr, "host: refusing to open '%s'\n", url.c_str());
        return false;
    }
    // argv needs writable strings, so both are copied; the copies must live until the spawn call
    // returns.
    std::string program = openerProgram();
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself and does not report through errno.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "host: cannot start '%s' (error %d)\n", program.c_str(), rc);
        reportFailure(url);
        return false;
    }
    engine::Director::addFrameHook(HOOK_KEY, [](float) { reportFailures(); });
    // Reap the opener when it ends so it does not linger as a zombie, and
    // keep its address when it could not show the page.
    std::thread([pid, url] {
        // pid and url are captured by value because this thread runs on after open has returned.
        int status = 0;
        pid_t done = -1;
        // A signal can interrupt the wait with EINTR, which says nothing about the child, so it is
        // repeated.
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Only a normal exit with status 0 is a success; death by a signal or a failed wait counts
        // as a failure.
        if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        std::fprintf(stderr, "host: the opener could not open '%s'\n", url.c_str());
        std::lock_guard<std::mutex> guard(failed().lock);
        failed().urls.push_back(url);
    }).detach();
    return true;
}

bool UrlOpener::openStorePage(const std::string& appId)
{
    if (!isValidAppId(appId)) {
        std::fprintf(stderr, "host: refusing store id '%s'\n", appId.c_str());
        return false;
    }
    return open(std::string(HostSettings::STORE_PAGE_URL) + appId);
}

void UrlOpener::setFailureHandler(std::function<void(const std::string& url)> handler)
{
    failureHandler() = std::move(handler);
}

void UrlOpener::reportFailures()
{
    std::vector<std::string> urls;
    {
        // The list is swapped out under the lock and reported without it, so a slow handler does
        // not hold up the waiting threads.
        std::lock_guard<std::mutex> guard(failed().lock);
        urls.swap(failed().urls);
    }
    for (const std::string& url : urls)
        reportFailure(url);
}

void UrlOpener::setOpenerProgram(const std::string& program)
{
    openerProgram() = program.empty() ? std::string(HostSettings::OPENER_PROGRAM) : program;
}

const std::string& UrlOpener::getOpenerProgram()
{
    return openerProgram();
}

} // namespace host
