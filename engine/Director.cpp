#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/AutoreleasePool.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/HeadlessRenderBackend.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"
#include "engine/TransitionScene.h"
#include "engine/WheelDispatcher.h"

#include <algorithm>

namespace engine {

namespace {

Director* g_director = nullptr;

struct FrameHook
{
    std::string key;
    // Shared so the hook running now outlives its own removal or replacement.
    std::shared_ptr<std::function<void(float)>> hook;
};

std::vector<FrameHook>& frameHooks()
{
    static std::vector<FrameHook> hooks;
    return hooks;
}

// True while runFrameHooks walks the list: removals then only clear the
// entry, and the walk drops cleared entries at its end.
bool& runningHooks()
{
    static bool running = false;
    return running;
}

} // namespace

Director* Director::getInstance()
{
    if (!g_director)
        g_director = new Director();
    return g_director;
}

Director* Director::getInstanceIfExists()
{
    return g_director;
}

void Director::purge()
{
    if (!g_director) {
        AutoreleasePool::getInstance()->drain();
        return;
    }
    g_director->shutdownScenes();
    // Objects created during the teardown or still queued from the last frame go now,
    // while the services they unregister from still exist.
    AutoreleasePool::getInstance()->drain();
    delete g_director;
    g_director = nullptr;
    AutoreleasePool::getInstance()->drain();
}

Director::Director()
    : m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_backKeyDispatcher(std::make_unique<BackKeyDispatcher>()),
      m_wheelDispatcher(std::make_unique<WheelDispatcher>()),
      m_headlessBackend(std::make_unique<HeadlessRenderBackend>())
{
    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    // The action manager steps before any other per-frame work.
    m_scheduler->scheduleUpdate(m_actionManager, Scheduler::PRIORITY_SYSTEM, false,
                                [manager = m_actionManager](float dt) { manager->update(dt); });
    m_renderBackend = m_headlessBackend.get();
    updateViewport();
}

Director::~Director()
{
    // Nodes still alive (held by the game) unregister from these in their destructors;
    // they find nothing once the pointers are cleared.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    ActionManager* actions = m_actionManager;
    Scheduler* scheduler = m_scheduler;
    m_actionManager = nullptr;
    m_scheduler = nullptr;
    actions->release();
    scheduler->release();
}

void Director::setRenderBackend(RenderBackend* backend)
{
    m_renderBackend = backend ? backend : m_headlessBackend.get();
}

// --- View ---

void Director::setFrameSize(float width, float height)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    m_frameSize = Size(width, height);
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    m_designSize = Size(width, height);
    m_policy = policy;
    updateViewport();
}

void Director::updateViewport()
{
    // Show-all: the smaller ratio fits the whole design area; bars fill the rest.
    float scale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    m_scaleX = scale;
    m_scaleY = scale;
    float width = m_designSize.width * scale;
    float height = m_designSize.height * scale;
    m_viewport = Rect((m_frameSize.width - width) * 0.5f, (m_frameSize.height - height) * 0.5f, width, height);
}

Size Director::getVisibleSize() const
{
    return m_designSize;
}

Vec2 Director::getVisibleOrigin() const
{
    return Vec2();
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const
{
    // The viewport origin is lower left; view y runs down from the window's top.
    float left = m_viewport.origin.x;
    float top = m_frameSize.height - m_viewport.getMaxY();
    float x = (viewPoint.x - left) / m_scaleX;
    float yDown = (viewPoint.y - top) / m_scaleY;
    return Vec2(x, m_designSize.height - yDown);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    float left = m_viewport.origin.x;
    float top = m_frameSize.height - m_viewport.getMaxY();
    return Vec2(glPoint.x * m_scaleX + left, (m_designSize.height - glPoint.y) * m_scaleY + top);
}

void Director::setContentScaleFactor(float factor)
{
    if (factor > 0.0f)
        m_contentScaleFactor = factor;
}

// --- Scenes ---

void Director::runWithScene(Scene* scene)
{
    if (!scene || m_runningScene || !m_sceneStack.empty())
        return;
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
        return;
    if (m_sceneStack.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == m_sceneStack.back())
        return;
    scene->retain();
    m_sceneStack.back()->release();
    m_sceneStack.back() = scene;
    m_sendCleanupToScene = true;
    m_nextScene = scene;
}

void Director::pushScene(Scene* scene)
{
    if (!scene || std::find(m_sceneStack.begin(), m_sceneStack.end(), scene) != m_sceneStack.end())
        return;
    scene->retain();
    m_sceneStack.push_back(scene);
    m_sendCleanupToScene = false;
    m_nextScene = scene;
}

void Director::popScene()
{
    if (m_sceneStack.empty())
        return;
    m_sceneStack.back()->release();
    m_sceneStack.pop_back();
    if (m_sceneStack.empty()) {
        end();
        return;
    }
    m_sendCleanupToScene = true;
    m_nextScene = m_sceneStack.back();
}

void Director::setNextScene()
{
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    next->retain();

    bool runningIsTransition = dynamic_cast<TransitionScene*>(m_runningScene) != nullptr;
    bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;

    // A transition takes the old scene over and sends its notifications itself.
    if (!nextIsTransition && m_runningScene) {
        m_runningScene->onExitTransitionDidStart();
        m_runningScene->onExit();
        if (m_sendCleanupToScene)
            m_runningScene->cleanup();
    }
    releaseAndClear(m_runningScene);
    m_runningScene = next; // takes the retain above

    // A finished transition has already entered its in scene.
    if (!runningIsTransition) {
        m_runningScene->onEnter();
        if (!nextIsTransition)
            m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::shutdownScenes()
{
    m_touchDispatcher->cancelAllTouches();
    m_nextScene = nullptr;
    Scene* running = m_runningScene;
    m_runningScene = nullptr;
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
    }
    // Pushed scenes below the running one exited when they were covered.
    std::vector<Scene*> stack;
    stack.swap(m_sceneStack);
    for (Scene* scene : stack) {
        if (scene != running)
            scene->cleanup();
        scene->release();
    }
    if (running)
        running->release();
}

// --- Frame loop ---

void Director::mainLoop(float dt)
{
    if (m_ended)
        return;
    if (m_endRequested) {
        shutdownScenes();
        m_ended = true;
        AutoreleasePool::getInstance()->drain();
        return;
    }
    if (!m_animating)
        return;

    dt = std::max(0.0f, dt);
    if (!m_paused)
        m_scheduler->update(dt);
    // HTTP completions run on the main thread, between the game's updates and drawing.
    // Only a client that exists has anything to deliver; don't start one here.
    if (HttpClient* http = HttpClient::getInstanceIfExists())
        http->dispatchResponses();
    runFrameHooks(dt);

    if (m_nextScene)
        setNextScene();

    m_renderBackend->beginFrame(m_designSize, m_viewport, m_clearColor);
    if (m_runningScene)
        m_runningScene->visit(*m_renderBackend, AffineTransform::IDENTITY());
    m_renderBackend->endFrame();

    ++m_totalFrames;
    AutoreleasePool::getInstance()->drain();
}

void Director::setAnimationInterval(double seconds)
{
    if (seconds > 0.0)
        m_animationInterval = seconds;
}

void Director::pause()
{
    m_paused = true;
}

void Director::resume()
{
    m_paused = false;
}

void Director::end()
{
    m_endRequested = true;
}

void Director::addFrameHook(const std::string& key, std::function<void(float)> hook)
{
    if (!hook)
        return;
    for (FrameHook& existing : frameHooks()) {
        if (existing.key == key) {
            existing.hook = std::make_shared<std::function<void(float)>>(std::move(hook));
            return;
        }
    }
    frameHooks().push_back({key, std::make_shared<std::function<void(float)>>(std::move(hook))});
}

void Director::removeFrameHook(const std::string& key)
{
    if (!runningHooks()) {
        std::erase_if(frameHooks(), [&](const FrameHook& h) { return h.key == key; });
        return;
    }
    for (FrameHook& entry : frameHooks()) {
        if (entry.key == key) {
            entry.key.clear();
            entry.hook.reset();
        }
    }
}

void Director::runFrameHooks(float dt)
{
    // Walked in place, by index: hooks added now sit past `count` and first
    // run next frame; removed ones are cleared and skipped. Nothing is copied
    // but the one hook that runs.
    bool outermost = !runningHooks();
    runningHooks() = true;
    std::size_t count = frameHooks().size();
    for (std::size_t i = 0; i < count && i < frameHooks().size(); ++i) {
        std::shared_ptr<std::function<void(float)>> hook = frameHooks()[i].hook;
        if (hook)
            (*hook)(dt);
    }
    if (outermost) {
        runningHooks() = false;
        std::erase_if(frameHooks(), [](const FrameHook& h) { return !h.hook; });
    }
}

} // namespace engine
