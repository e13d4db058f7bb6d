// A receiver of every touch nobody swallowed, several at a time (multi-touch).
#pragma once

#include <vector>

namespace engine {

class Touch;

class StandardTouchDelegate
{
public:
    virtual ~StandardTouchDelegate() = default;

    virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) {}
};

} // namespace engine
