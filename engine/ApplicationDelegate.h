// What the platform loop calls in the game: launch, background, foreground.
#pragma once

namespace engine {

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    // Sets up the game and runs the first scene; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background (animation stopped by the platform loop).
    virtual void applicationDidEnterBackground() {}
    // The app came back (animation restarted by the platform loop).
    virtual void applicationWillEnterForeground() {}
};

} // namespace engine
