// Box2D times every step, island and TOI pass for its profile record. The
// game reads no profile, and on a virtual machine's clock those reads cost
// about a third of a step, so this timer replaces the library's and stays
// silent: every reading is 0 ms.

#include "box2d/b2_timer.h"

b2Timer::b2Timer()
{
}

void b2Timer::Reset()
{
}

float b2Timer::GetMilliseconds() const
{
    return 0.0f;
}
