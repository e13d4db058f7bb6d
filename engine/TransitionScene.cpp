/*
 * Runs the change between two retained scenes as a scene of its own. onEnter enters the in scene
 * and schedules update, which turns elapsed time into a progress for updateTransition and calls
 * finish when it reaches 1. finish asks the Director to put the in scene in this one's place, and
 * onExit and cleanup then read m_finished to decide what the in scene is told.
 */
#include "engine/TransitionScene.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene)
{
    TransitionScene* transition = new TransitionScene();
    return autoreleaseIf(transition, transition->initWithDuration(duration, scene));
}

TransitionScene::~TransitionScene()
{
    releaseAndClear(m_inScene);
    releaseAndClear(m_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    Director* director = Director::getInstance();
    // The running scene is refused because it would otherwise be both the in and the out scene.
    if (!scene || scene == director->getRunningScene() || !Scene::init())
        return false;
    // A negative duration becomes 0, which makes the first update report progress 1 and finish.
    m_duration = std::max(0.0f, duration);
    assignRetained(m_inScene, scene);
    Scene* out = director->getRunningScene();
    if (!out)
        out = Scene::create();
    if (!out)
        return false;
    assignRetained(m_outScene, out);
    return true;
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    Director* director = Director::getInstance();
    // A transition started by replaceScene takes the old scene down for good; pushScene keeps it.
    m_sendCleanupToOutScene = director->isSendCleanupToScene();
    director->getTouchDispatcher()->setDispatchEvents(false);
    if (m_outScene->isRunning())
        m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    startTransition();
    m_elapsed = 0.0f;
    scheduleUpdate();
}

void TransitionScene::update(float dt)
{
    if (m_finished)
        return;
    m_elapsed += dt;
    // Sums of float frame times fall just short of the duration; a hair counts as done.
    float progress = m_duration > 0.0f && m_elapsed < m_duration - 1e-5f ? m_elapsed / m_duration : 1.0f;
    updateTransition(progress);
    if (progress >= 1.0f)
        finish();
}

void TransitionScene::finish()
{
    if (m_finished)
        return;
    // Set before replaceScene, since onExit and cleanup depend on it; it also makes a second call
    // to finish do nothing.
    m_finished = true;
    unscheduleUpdate();
    // A subclass may have moved or hidden a scene, so both are restored before the in scene goes
    // on alone.
    resetScenes();
    Director::getInstance()->replaceScene(m_inScene);
}

void TransitionScene::resetScenes()
{
    for (Scene* scene : {m_inScene, m_outScene}) {
        scene->setPosition(Vec2());
        scene->setVisible(true);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
    }
}

void TransitionScene::onExit()
{
    Scene::onExit();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    if (m_outScene->isRunning())
        m_outScene->onExit();
    // Only a finished transition hands the stage over; one torn down early leaves both scenes.
    if (m_finished)
        m_inScene->onEnterTransitionDidFinish();
    else if (m_inScene->isRunning())
        m_inScene->onExit();
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (m_sendCleanupToOutScene)
        m_outScene->cleanup();
    // An unfinished transition still has the in scene in its charge; after a finished one that
    // scene lives on and must keep its state.
    if (!m_finished)
        m_inScene->cleanup();
}

void TransitionScene::visit(RenderBackend& backend, const AffineTransform& parentToWorld)
{
    if (!m_visible)
        return;
    // The later visit draws on top, and the transition's own children come after both scenes,
    // which is how a fade's layer covers them.
    Scene* first = m_inSceneOnTop ? m_outScene : m_inScene;
    Scene* second = m_inSceneOnTop ? m_inScene : m_outScene;
    first->visit(backend, parentToWorld);
    second->visit(backend, parentToWorld);
    Scene::visit(backend, parentToWorld);
}

} // namespace engine
