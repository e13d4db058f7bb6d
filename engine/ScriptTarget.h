// What a ScriptRunner plays its steps into. The defaults reach the director:
// touches go to its touch dispatcher as touch id TOUCH_ID at the window
// pixels of the design point, wheel turns to its wheel dispatcher, the back
// key to its back-key dispatcher;
// background, foreground, shots and quit are the application's.
#pragma once

#include "engine/Types.h"

#include <string>

namespace engine {

class ScriptTarget
{
public:
    // The mouse's touch id, shared with scripted touches.
    static constexpr int TOUCH_ID = 0;

    virtual ~ScriptTarget() = default;

    // Design units, origin lower left.
    virtual void touchDown(const Vec2& point);
    virtual void touchMove(const Vec2& point);
    virtual void touchUp(const Vec2& point);
    // `notches` up (away from the player) when positive, as WheelDelegate takes them.
    virtual void wheel(const Vec2& point, float notches);
    virtual void backKey();
    virtual void enterBackground() {}
    virtual void enterForeground() {}
    // Saves the frame being run as a PNG once it is drawn.
    virtual void screenshot(const std::string& file) {}
    // Ends the game (the director ends by default).
    virtual void quit();
};

} // namespace engine
