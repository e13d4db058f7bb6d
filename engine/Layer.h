// A full-screen node that can take touches and the back key.
//
// Touches: off by default. In ALL_AT_ONCE mode the layer is a standard
// (multi-touch) delegate and gets onTouchesBegan/Moved/Ended/Cancelled; in
// ONE_BY_ONE mode it is a targeted delegate with its priority and swallow
// flag and gets onTouchBegan/Moved/Ended/Cancelled. The layer is registered
// only while it is running and its switch is on.
//
// Back key: off by default; while on and running, onBackKey is called (the
// most recently entered layer first, see BackKeyDispatcher).
#pragma once

#include "engine/BackKeyDelegate.h"
#include "engine/Node.h"
#include "engine/StandardTouchDelegate.h"
#include "engine/TargetedTouchDelegate.h"

namespace engine {

class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate, public BackKeyDelegate
{
public:
    enum class TouchMode
    {
        ALL_AT_ONCE,
        ONE_BY_ONE
    };

    // A new autoreleased layer the size of the design area, or null.
    static Layer* create();
    bool init() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    // ONE_BY_ONE only: lower value first.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // ONE_BY_ONE only: a claimed touch reaches nobody else.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    virtual void setBackKeyEnabled(bool enabled);
    bool isBackKeyEnabled() const { return m_backKeyEnabled; }

    // Single-touch handlers (ONE_BY_ONE). Return true to claim the touch; false here.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override {}
    void onTouchEnded(Touch* touch) override {}
    void onTouchCancelled(Touch* touch) override {}
    // Multi-touch handlers (ALL_AT_ONCE).
    void onTouchesBegan(const std::vector<Touch*>& touches) override {}
    void onTouchesMoved(const std::vector<Touch*>& touches) override {}
    void onTouchesEnded(const std::vector<Touch*>& touches) override {}
    void onTouchesCancelled(const std::vector<Touch*>& touches) override {}
    // Back key; return true when handled. False here.
    bool onBackKey() override;

    void onEnter() override;
    void onExit() override;

protected:
    Layer() = default;
    ~Layer() override;

    void registerTouch();
    void unregisterTouch();
    void registerBackKey();
    void unregisterBackKey();

    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::ALL_AT_ONCE;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_backKeyEnabled = false;
};

} // namespace engine
