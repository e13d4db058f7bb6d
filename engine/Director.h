// The process-wide owner of the running scene, the view geometry, the
// scheduler, the action manager and the input dispatchers.
//
// Scene changes (runWithScene, replaceScene, pushScene, popScene) take effect
// at the next mainLoop, after the scheduler has run, so they are safe from
// inside callbacks of the scene being replaced.
//
// View: the window (frame) is `frameSize` pixels, view coordinates have y down;
// the design area (480 x 800 by default) is scaled uniformly to fit the window
// and centred (show-all, letter-boxed); GL coordinates are design units, y up.
// Main thread only.
#pragma once

#include "engine/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ActionManager;
class BackKeyDispatcher;
class HeadlessRenderBackend;
class RenderBackend;
class Scene;
class Scheduler;
class TouchDispatcher;
class WheelDispatcher;

enum class ResolutionPolicy
{
    SHOW_ALL, // uniform scale, whole design area visible, bars on the long side
};

class Director
{
public:
    static constexpr float DEFAULT_DESIGN_WIDTH = 480.0f;
    static constexpr float DEFAULT_DESIGN_HEIGHT = 800.0f;

    // Created on first use.
    static Director* getInstance();
    // The director if it exists, else null (never creates one).
    static Director* getInstanceIfExists();
    // Tears the director down: scenes exit and are cleaned up, every engine
    // object it holds is released and the autorelease pool is drained. The next
    // getInstance starts afresh. Used at exit and between tests.
    static void purge();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- Services (owned by the director) ---
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
    BackKeyDispatcher* getBackKeyDispatcher() const { return m_backKeyDispatcher.get(); }
    // Keys other than back ("space", "return") for the screen that takes them;
    // an empty handler drops them. True when the handler used the key.
    using KeyHandler = std::function<bool(const std::string& key)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    bool dispatchKey(const std::string& key) { return m_keyHandler && m_keyHandler(key); }
    WheelDispatcher* getWheelDispatcher() const { return m_wheelDispatcher.get(); }
    // Not owned; null restores the built-in headless backend.
    void setRenderBackend(RenderBackend* backend);
    RenderBackend* getRenderBackend() const { return m_renderBackend; }

    // --- View ---
    // Window size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    // The design area in design units (same as the design resolution).
    const Size& getWinSize() const { return m_designSize; }
    // Part of the design area that is on screen (all of it with show-all).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels per design unit.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Where the design area lands in the window: pixels, origin lower left.
    const Rect& getViewportRect() const { return m_viewport; }
    // Window pixels (y down) to design units (y up), and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;
    // Texture pixels per design unit, for choosing picture sizes.
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    // Background of every frame.
    void setClearColor(const Color4F& color) { m_clearColor = color; }

    // --- Scenes (retained while current or stacked) ---
    // Starts the first scene.
    void runWithScene(Scene* scene);
    // Replaces the top scene; the old one is cleaned up.
    void replaceScene(Scene* scene);
    // Covers the running scene (it exits but keeps its state).
    void pushScene(Scene* scene);
    // Back to the scene below; ends the director when none is left.
    void popScene();
    Scene* getRunningScene() const { return m_runningScene; }
    // True while a scene change is waiting for the next frame.
    bool hasPendingScene() const { return m_nextScene != nullptr; }
    std::size_t getSceneCount() const { return m_sceneStack.size(); }
    // Whether the scene being replaced gets cleanup() (false while pushing).
    bool isSendCleanupToScene() const { return m_sendCleanupToScene; }

    // --- Frame loop ---
    // One frame of `dt` seconds: scheduler (unless paused), HTTP completions, frame hooks, pending
    // scene change, drawing through the backend, autorelease pool drain.
    // Does nothing while the animation is stopped or after end().
    void mainLoop(float dt);
    // Seconds per frame the application aims for.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    // Paused: the scheduler and actions stand still, frames are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Stopped: mainLoop does nothing (the app is in the background).
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Asks the application to quit: the next mainLoop takes the scenes down.
    void end();
    // True once end() has taken effect; the application loop stops.
    bool isEnded() const { return m_ended; }
    // Frames run so far.
    uint64_t getTotalFrames() const { return m_totalFrames; }

    // Calls `hook(dt)` at every frame after the scheduler, even while paused
    // (e.g. main-thread delivery of HTTP replies). `key` replaces a hook with
    // the same key. Hooks are process-wide: they outlive purge(), so a
    // service registers once when it is created and removes itself when destroyed.
    static void addFrameHook(const std::string& key, std::function<void(float)> hook);
    static void removeFrameHook(const std::string& key);

private:
    Director();
    ~Director();

    void updateViewport();
    void setNextScene();
    void shutdownScenes();
    void runFrameHooks(float dt);

    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<BackKeyDispatcher> m_backKeyDispatcher;
    KeyHandler m_keyHandler;
    std::unique_ptr<WheelDispatcher> m_wheelDispatcher;
    std::unique_ptr<HeadlessRenderBackend> m_headlessBackend;
    RenderBackend* m_renderBackend = nullptr;

    Size m_frameSize{DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT};
    Size m_designSize{DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT};
    ResolutionPolicy m_policy = ResolutionPolicy::SHOW_ALL;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    Rect m_viewport{0.0f, 0.0f, DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT};
    float m_contentScaleFactor = 1.0f;
    Color4F m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};

    Scene* m_runningScene = nullptr;  // retained
    Scene* m_nextScene = nullptr;     // the stack's top, waiting for the next frame
    std::vector<Scene*> m_sceneStack; // retained
    bool m_sendCleanupToScene = false;

    double m_animationInterval = 1.0 / 60.0;
    bool m_paused = false;
    bool m_animating = true;
    bool m_endRequested = false;
    bool m_ended = false;
    uint64_t m_totalFrames = 0;
};

} // namespace engine
