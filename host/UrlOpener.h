// Opens web addresses with the desktop's opener program, started directly
// (no shell), the address passed as its single argument.
#pragma once

#include <functional>
#include <string>

namespace host {

class UrlOpener
{
public:
    // True for an http or https address without spaces or control characters.
    static bool isOpenableUrl(const std::string& url);
    // True for a store app id: letters, digits, '.', '_' and '-', not empty.
    static bool isValidAppId(const std::string& appId);

    // Starts the opener on `url`; false when the address is refused or the
    // program cannot be started. Does not wait for it.
    static bool open(const std::string& url);
    // The store page of `appId`; false for an invalid id.
    static bool openStorePage(const std::string& appId);

    // Called on the main thread with each address that could not be opened:
    // at once when the opener cannot start, and from the next frame after it
    // has ended with an error (no browser, say). Null: only the stderr line.
    static void setFailureHandler(std::function<void(const std::string& url)> handler);
    // Reports the openers that have failed since the last call (a frame hook
    // calls it once open has started one). Main thread.
    static void reportFailures();

    // The program started by open (default HostSettings::OPENER_PROGRAM); a
    // name is looked up on PATH. Main thread.
    static void setOpenerProgram(const std::string& program);
    static const std::string& getOpenerProgram();
};

} // namespace host
