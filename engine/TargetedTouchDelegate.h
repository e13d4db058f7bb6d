// A receiver of single touches: it claims a touch by returning true from
// onTouchBegan and then gets the rest of that touch only.
#pragma once

namespace engine {

class Touch;

class TargetedTouchDelegate
{
public:
    virtual ~TargetedTouchDelegate() = default;

    // True claims the touch.
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

} // namespace engine
