// A scene that shows the change from the running scene (out) to a new one
// (in) over `duration` seconds, then hands over to the in scene.
//
// Notifications: when the transition starts, the out scene gets
// onExitTransitionDidStart and then the in scene onEnter; when it ends, the
// out scene gets onExit and then the in scene onEnterTransitionDidFinish.
// Touches are not dispatched while it runs. This base shows the out scene
// until the end, then cuts.
#pragma once

#include "engine/Scene.h"

namespace engine {

class TransitionScene : public Scene
{
public:
    // A new autoreleased transition to `scene` (retained), or null when
    // `scene` is null or already running.
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }

    // Ends the transition now and replaces itself with the in scene.
    void finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(RenderBackend& backend, const AffineTransform& parentToWorld) override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    // Called once the scenes are entered, before the first update.
    virtual void startTransition() {}
    // Shows the transition at `progress` (0..1).
    virtual void updateTransition(float progress) {}
    // Puts both scenes back to rest (position 0, visible) before the hand-over.
    virtual void resetScenes();

    Scene* m_inScene = nullptr;  // retained
    Scene* m_outScene = nullptr; // retained; an empty scene when nothing was running
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_inSceneOnTop = true;
    bool m_finished = false;
    bool m_sendCleanupToOutScene = true;
};

} // namespace engine
