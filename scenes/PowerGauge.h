// The power gauge right of the table: its picture and the handle the finger
// pulls down, a clear strip of 60 x 350 (gauge space) that carries the knob.
// It knows the handle's pixels and the power (0-100) a handle place stands
// for; what a pull does to the shot stays the play scene's. Main thread only.
#pragma once

#include "ui/ClickEvent.h"

#include "engine/Sprite.h"

class TouchSprite;

class PowerGauge : public engine::Sprite
{
public:
    static constexpr float HANDLE_X = 30.0f;       // gauge space
    static constexpr float HANDLE_REST_Y = 350.0f; // gauge space
    static constexpr float HANDLE_TRAVEL = 291.0f; // the handle's way from rest to full power, gauge space

    // The gauge with its handle at rest; the handle calls `handler` on
    // `target` as a button does. A missing picture leaves an empty sprite.
    static PowerGauge* create(engine::Ref* target, SEL_ClickHandler handler);

    // Null when the handle could not be made.
    TouchSprite* getHandle() const { return m_handle; }
    // The power for a finger at height y (gauge space).
    static int powerFor(float y);
    // The handle under a finger at height y, kept on the gauge.
    void followFinger(float y);
    // The handle where `power` (0 rest, 100 full) puts it.
    void showPower(float power);
    void rest();

private:
    bool initWith(engine::Ref* target, SEL_ClickHandler handler);

    TouchSprite* m_handle = nullptr;
};
