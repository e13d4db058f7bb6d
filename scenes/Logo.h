#pragma once

#include "ui/VxLayer.h"

namespace engine {
class Scene;
}

// The maker's logo for three seconds while the door server is contacted,
// then the title scene; a tap on the logo goes on at once (the exchange,
// started with the logo, carries on). Main thread only.
class Logo : public VxLayer
{
public:
    // Seconds the logo stays.
    static constexpr int SHOW_SECONDS = 3;

    // A scene holding a new logo layer, registered as the main layer.
    static engine::Scene* scene();
    static Logo* create();
    bool init() override;

    // Once a second: leaves for the title scene at the third tick.
    void timer(float dt);
    int getTickCount() const { return m_tickCount; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

protected:
    Logo() = default;
    ~Logo() override;

    // Slides the title scene in, once.
    void leave();

    int m_tickCount = 0;
    bool m_left = false;
};
