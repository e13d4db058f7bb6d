/*
 * Hands host calls over to the engine. Calls that touch the engine or change settings queue a
 * lambda through onMainThread and return 0 at once, so the result does not tell whether the work
 * ran. The lambdas look up the director or manager when they run, since either may be gone by
 * then. The agreement flag, the cloud-reset query and game-service events skip this queue and are
 * handled in the calling thread.
 */
#include "app/NativeMethods.h"

#include "app/AppFlags.h"
#include "app/AppManager.h"
#include "app/LayerListener.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

#include <functional>

namespace {

// Runs `work` on the main thread at the next frame; dropped when no director runs.
void onMainThread(std::function<void()> work)
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (director)
        director->getScheduler()->runOnMainThread(std::move(work));
}

} // namespace

void NativeContinueGame(bool agree)
{
    continueAndroidAgree = agree;
}

int NativeSetSoundMuteOn()
{
    onMainThread([] {
        if (AppManager* manager = AppManager::sharedAppManagerIfExists()) {
            manager->setMusicOn(false);
            manager->setSoundOn(false);
        }
    });
    return 0;
}

int NativeSetSoundMuteOff()
{
    onMainThread([] {
        if (AppManager* manager = AppManager::sharedAppManagerIfExists()) {
            manager->setMusicOn(true);
            manager->setSoundOn(true);
        }
    });
    return 0;
}

int NativeSetSoundResume()
{
    onMainThread([] {
        // The flag is tested and cleared inside the task, so the second of two queued resumes
        // finds it false and does nothing. It is cleared even when there is no manager.
        if (!g_pauseApp)
            return;
        if (AppManager* manager = AppManager::sharedAppManagerIfExists())
            manager->soundResume();
        g_pauseApp = false;
    });
    return 0;
}

int NativeGoEnd()
{
    onMainThread([] {
        if (engine::Director* director = engine::Director::getInstanceIfExists())
            director->end();
    });
    return 0;
}

int NativeCountryCode(int)
{
    return 0;
}

int NativeSetCloudReset(bool on)
{
    onMainThread([on] {
        if (AppManager* manager = AppManager::sharedAppManagerIfExists())
            manager->setCloudRest(on);
    });
    return 0;
}

bool NativeGetCloudReset()
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    return manager && manager->getCloudRest();
}

int NativeSetPause()
{
    onMainThread([] {
        engine::Director* director = engine::Director::getInstanceIfExists();
        AppManager* manager = AppManager::sharedAppManagerIfExists();
        // Without a running scene the pause request is dropped, not kept for a later scene.
        if (!director || !director->getRunningScene() || !manager)
            return;
        if (LayerListener* main = manager->getMainLayerListener())
            main->onPause();
    });
    return 0;
}

int NativeVxPlayGameMessageEnd(const std::string& event)
{
    AppManager::queueGameMessage(event);
    return 0;
}
