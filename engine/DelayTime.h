// An action that only lets time pass; used to space the steps of a Sequence.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval
{
public:
    // Autoreleased; `duration` in seconds.
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    // Waiting backwards is waiting: a copy.
    DelayTime* reverse() const override;
    void update(float time) override {}

protected:
    DelayTime() = default;
};

} // namespace engine
