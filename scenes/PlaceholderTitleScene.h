#pragma once

#include "ui/VxLayer.h"

namespace engine {
class Scene;
}

// A plain title screen until the real one exists: the game's name; the back
// key asks whether to quit (Yes ends the game, No closes the question).
// Main thread only.
class PlaceholderTitleScene : public VxLayer
{
public:
    static engine::Scene* scene();
    static PlaceholderTitleScene* create();
    bool init() override;

    bool onBackKey() override;
    // Tells the application manager while the title is on stage.
    void onEnter() override;
    void onExit() override;
    // The quit question's answers.
    void onQuitYes();
    void onQuitNo();

protected:
    PlaceholderTitleScene() = default;
};
