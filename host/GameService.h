// A game service as the desktop host reaches it: one command text in, one
// reply text out. Any thread may send events back through the native entry
// point; the service itself is called on the main thread.
#pragma once

#include <string>

namespace host {

class GameService
{
public:
    virtual ~GameService() = default;

    // Handles one command (a JSON text) and returns the reply text.
    virtual std::string vxPlayGameMessage(const std::string& command) = 0;
};

// No game service on this machine: every command is answered {"ret_code": "50001"}.
class NoGameService : public GameService
{
public:
    static constexpr const char* NO_SERVICE_REPLY = "{\"ret_code\": \"50001\"}";

    std::string vxPlayGameMessage(const std::string&) override { return NO_SERVICE_REPLY; }
};

} // namespace host
