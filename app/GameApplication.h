#pragma once

#include "engine/ApplicationDelegate.h"

#include <string>
#include <vector>

// The application object the engine drives: the launch sequence (design
// size, services, search paths, first scene), going to the background and
// coming back, and the services' teardown when destroyed. Main thread.
class GameApplication : public engine::ApplicationDelegate
{
public:
    GameApplication();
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
    // Points the services' device values, clock and game-service channel at
    // the host and the application manager. Done by the constructor.
    static void connectServices();
};
