#pragma once

#include "engine/ApplicationDelegate.h"

#include <string>
#include <vector>

namespace host {
class Host;
}

// The application object the engine drives: the launch sequence (design
// size, services, search paths, first scene), going to the background and
// coming back, and the services' teardown when destroyed. Main thread.
class GameApplication : public engine::ApplicationDelegate
{
public:
    // The host the game runs on is installed for the application's lifetime;
    // without one the game keeps whatever host is current.
    GameApplication();
    explicit GameApplication(host::Host& host);
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The resolution directory for a frame `frameHeight` device pixels high.
    static const char* resolutionDirectory(float frameHeight);
    // The search paths a device language adds after the resolution directory, in order.
    static std::vector<std::string> languageSearchPaths(const std::string& language);
    // Where the generated resources are: $POCKETPOOL_RES_DIR when set, else
    // the build's resource folder, else share/pocketpool beside an installed bin/.
    static std::string defaultResourceRoot();
    // Points the services' clock and gift requests at the application
    // manager. Done by the constructor.
    static void connectServices();

private:
    bool m_installedHost = false;
};
