// One finger (or the mouse) on the screen. View locations are window pixels
// with y down; the plain getters convert to design units with y up through
// the director's view.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref
{
public:
    Touch() = default;

    // The id given by the platform; stable for the life of the touch.
    int getId() const { return m_id; }

    // Window pixels, y down.
    Vec2 getLocationInView() const { return m_point; }
    Vec2 getPreviousLocationInView() const { return m_previousPoint; }
    Vec2 getStartLocationInView() const { return m_startPoint; }

    // Design units, y up.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() - getPreviousLocation().
    Vec2 getDelta() const;

    // Starts the touch at (x, y) window pixels: current, previous and start all there.
    void setTouchInfo(int id, float x, float y);
    // Moves the touch: the old point becomes the previous one.
    void moveTo(float x, float y);

private:
    int m_id = 0;
    Vec2 m_point;
    Vec2 m_previousPoint;
    Vec2 m_startPoint;
};

} // namespace engine
