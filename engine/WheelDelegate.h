// A receiver of mouse-wheel turns.
#pragma once

#include "engine/Types.h"

namespace engine {

class WheelDelegate
{
public:
    virtual ~WheelDelegate() = default;

    // `point`: the mouse pointer in design units (y up). `steps`: wheel notches,
    // x towards the right, y away from the user (up), fractions for smooth
    // wheels. True when handled; then nobody else gets it.
    virtual bool onWheel(const Vec2& point, const Vec2& steps) = 0;
};

} // namespace engine
