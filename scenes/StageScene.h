#pragma once

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

namespace engine {
class Scene;
class Touch;
} // namespace engine

// The stage map's place until the quest screens arrive: the menu background,
// a line saying quest mode is coming, and a back button (and the back key)
// that return to the title through a fade. Main thread only.
class StageScene : public VxLayer
{
public:
    static constexpr float FADE_S = 0.5f;

    // A scene holding a new stage layer, registered as the main layer; null on failure.
    static engine::Scene* scene();
    static StageScene* create();
    bool init() override;

    bool onClick_Back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onBackKey() override;
    // Leaves for the title (once).
    void backToTitle();
    bool isLeaving() const { return m_leaving; }

protected:
    StageScene() = default;

    bool m_leaving = false;
};
