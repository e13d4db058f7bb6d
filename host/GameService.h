// The host's game service as the native code reaches it: one command text in,
// one reply text out. Any thread may send events back through the native
// entry point; the service itself is called on the main thread.
#pragma once

#include <memory>
#include <string>

namespace host {

class GameService {
public:
    virtual ~GameService() = default;

    // Handles one command (a JSON text) and returns the reply text.
    virtual std::string vxPlayGameMessage(const std::string& command) = 0;

    // The service commands go to; a NoGameService until one is set.
    static GameService& current();
    // Takes ownership; null restores the NoGameService.
    static void setCurrent(std::unique_ptr<GameService> service);
};

// No game service on this machine: every command is answered {"ret_code": "50001"}.
class NoGameService : public GameService {
public:
    std::string vxPlayGameMessage(const std::string& command) override;
};

} // namespace host
