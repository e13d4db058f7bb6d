/*
 * Carries the game through launch, background, foreground and teardown. The constructor connects
 * the service hooks before the manager need exist; applicationDidFinishLaunching then creates the
 * manager, sets up screen and search paths and starts the first scene. The hooks look the manager
 * up on every call instead of holding a pointer, so they keep working before it is created and
 * after the destructor purges it. Pausing and resuming reach the current screen through the
 * manager's layer listener.
 */
#include "app/GameApplication.h"

#include "app/AppFlags.h"
#include "app/AppManager.h"
#include "app/AppScenes.h"
#include "app/DoorSettings.h"
#include "app/LayerListener.h"
#include "app/NativeMethods.h"
#include "app/ResourceDir.h"
#include "app/ServiceHooks.h"
#include "app/VarList.h"
#include "app/utils.h"
#include "app/vxPlayGameMessage.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

#include "host/Host.h"
#include "host/HostBridge.h"
#include "host/BoardOverlay.h"
#include "host/ToastOverlay.h"
#include "host/UrlOpener.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#ifndef POCKETPOOL_DEFAULT_RES_DIR
#define POCKETPOOL_DEFAULT_RES_DIR "res"
#endif

// The three sizes name the same directory, so resolutionDirectory gives the same path for every
// frame height.
const ResourceDir smallResource = {{480, 800}, "gfx/pocket/small"};
const ResourceDir mediumResource = {{480, 800}, "gfx/pocket/small"};
const ResourceDir largeResource = {{480, 800}, "gfx/pocket/small"};
const ResourceDir defaultResource = {{480, 800}, "gfx/pocket/default"};

namespace {

constexpr float DESIGN_WIDTH = 480.0f;
constexpr float DESIGN_HEIGHT = 800.0f;

} // namespace

GameApplication::GameApplication()
{
    continueAndroidAgree = false;
    // Clears a pause that an earlier application object may have left set.
    g_pauseApp = false;
    connectServices();
}

// The delegated constructor runs first, so the services are connected before this host is
// installed. m_installedHost lets the destructor remove only a host that was installed here.
GameApplication::GameApplication(host::Host& host) : GameApplication()
{
    host::Host::install(&host);
    m_installedHost = true;
}

GameApplication::~GameApplication()
{
    engine::AudioEngine::end();
    AppManager::purgeSharedAppManager();
    VarList::purgeSharedVarLIst();
    engine::HttpClient::destroyInstance();
    // The handler shows a toast, so it is removed before the toast overlay is destroyed. The host
    // goes last and stays installed while the services above shut down.
    host::UrlOpener::setFailureHandler(nullptr);
    host::ToastOverlay::destroyInstance();
    host::BoardOverlay::destroyInstance();
    if (m_installedHost)
        host::Host::install(nullptr);
}

// The clock hook must already hold a function, since it becomes the fallback. A repeated call
// wraps the hook set by the one before; without a manager, the call then passes down the chain to
// the first clock.
void GameApplication::connectServices()
{
    ServiceHooks& hooks = ServiceHooks::get();
    // Before the manager exists the services keep their own device-based clock.
    std::function<int64_t()> deviceClock = hooks.appTimeMs;
    // The old clock is captured by value because the hook it came from is being overwritten and
    // the local ends with this method.
    hooks.appTimeMs = [deviceClock] {
        AppManager* manager = AppManager::sharedAppManagerIfExists();
        if (!manager)
            return deviceClock();
        _timeData now = manager->getTime();
        return utils::_gettimems(&now);
    };
    // A page the desktop cannot show still tells the player where it is.
    host::UrlOpener::setFailureHandler([](const std::string& url) {
        AppManager* manager = AppManager::sharedAppManagerIfExists();
        // Without a manager or a text for this key, the toast shows the address alone; otherwise
        // the text stands on the line above it.
        std::string text = manager ? manager->getstringData("web_open_failed") : "";
        ::toastLong((text.empty() ? url : text + "\n" + url).c_str());
    });
    // A gift that arrives while no manager exists is dropped here.
    hooks.receiveGift = [](int giftIdx) {
        if (AppManager* manager = AppManager::sharedAppManagerIfExists())
            manager->receiveGift(giftIdx);
    };
}

const char* GameApplication::resolutionDirectory(float frameHeight)
{
    if (frameHeight > mediumResource.size.height)
        return largeResource.directory;
    if (frameHeight > smallResource.size.height)
        return mediumResource.directory;
    return smallResource.directory;
}

// Korean and Japanese get their own folder alone; the others get the default folder followed by
// their own. So "fr_CA" gives default and fr, and an unlisted language gives default and en.
std::vector<std::string> GameApplication::languageSearchPaths(const std::string& language)
{
    const std::string fallback = defaultResource.directory;
    if (utils::istartsWith(language, "ko"))
        return {"gfx/pocket/kor"};
    if (utils::istartsWith(language, "ja"))
        return {"gfx/pocket/ja"};
    if (utils::istartsWith(language, "zh"))
        return {fallback, utils::istartsWith(language, "zh_CN") ? "gfx/pocket/zh_cn" : "gfx/pocket/zh"};
    // Each code is also the folder's name under gfx/pocket. A new language needs that folder here
    // and an entry in AppManager::stringTableFileForLanguage for its texts.
    static const char* const codes[] = {"es", "ru", "pt", "de", "fr", "it", "th", "in", "vi", "hi", "tr"};
    for (const char* code : codes) {
        if (utils::istartsWith(language, code))
            return {fallback, std::string("gfx/pocket/") + code};
    }
    return {fallback, "gfx/pocket/en"};
}

// Tries the places in turn and returns the first that fits. If none does, the build's folder is
// returned even though it was not found, so the caller may get a path that does not exist.
std::string GameApplication::defaultResourceRoot()
{
    const char* fromEnvironment = std::getenv("POCKETPOOL_RES_DIR");
    // An empty variable counts as unset; any other value is taken without checking that the folder
    // exists.
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    // The overloads with an error code report a failed lookup here instead of throwing, so the
    // search moves on to the next place.
    std::error_code error;
    if (std::filesystem::is_directory(POCKETPOOL_DEFAULT_RES_DIR, error))
        return POCKETPOOL_DEFAULT_RES_DIR;
    // Installed: bin/pocketpool beside share/pocketpool.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Dropping the file name and then bin turns /usr/bin/pocketpool into
        // /usr/share/pocketpool.
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "pocketpool";
        if (std::filesystem::is_directory(installed, error))
            return installed.string();
    }
    return POCKETPOOL_DEFAULT_RES_DIR;
}

// The order matters: the manager and the search paths must be in place before a scene is made,
// since scenes load their pictures and texts while being built.
bool GameApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Size frame = director->getFrameSize();
    director->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, engine::ResolutionPolicy::SHOW_ALL);

    // Creates the manager if there is none yet; from here on the clock hook answers with its time
    // instead of the device clock.
    AppManager* manager = AppManager::sharedAppManager();
    engine::HttpClient::getInstance()->setCaFile(DoorSettings::caFile());
    utils::srand();
    VarList* vars = VarList::getInstance();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* resolution = resolutionDirectory(frame.height);
    files->addSearchPath(resolution);
    // 800 / 800 gives a factor of 1; changing the height of smallResource or of the design changes
    // it.
    director->setContentScaleFactor(smallResource.size.height / DESIGN_HEIGHT);

    std::string language = vars->getSVR_VAR_Language();
    for (const std::string& path : languageSearchPaths(language))
        files->addSearchPath(path);

    director->setAnimationInterval(1.0 / 60.0);

    // Stands before the branch below, so a launch that ends at the agreement screen is counted
    // too.
    manager->setPlayCnt(utils::saturatingAdd(manager->getPlayCnt(), 1));

    // A Korean device without a stored agreement starts at the agreement screen and returns before
    // the app name is saved and the logo is made.
    if (utils::istartsWith(language, "ko") && !manager->getAgree()) {
        if (engine::Scene* agree = AppScenes::make(AppScenes::agree()))
            director->runWithScene(agree);
        // Set on both ways out, even when no factory delivered a scene.
        g_bAppInitEnd = true;
        return true;
    }

    engine::UserDefault::getInstance()->setStringForKey(AppManager::KEY_APP_NAME, manager->getstringData("appname"));
    engine::UserDefault::getInstance()->flush();
    if (engine::Scene* logo = AppScenes::make(AppScenes::logo()))
        director->runWithScene(logo);
    g_bAppInitEnd = true;
    return true;
}

void GameApplication::applicationDidEnterBackground()
{
    g_pauseApp = true;
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    director->pause();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->pauseAllEffects();
    // Asks for an existing manager only, so that going to the background never creates one. The
    // listener is told last, when drawing and sound are already paused, and only while a scene is
    // running.
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    if (director->getRunningScene() && manager && manager->getMainLayerListener())
        manager->getMainLayerListener()->onPause();
}

void GameApplication::applicationWillEnterForeground()
{
    engine::Director* director = engine::Director::getInstance();
    // Stopping first means startAnimation begins from a stopped state even if no pause came
    // before. The screen's onResume follows once the director runs again.
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    if (director->getRunningScene() && manager && manager->getMainLayerListener())
        manager->getMainLayerListener()->onResume();
    // On a desktop the host side is this program: it resumes the music as soon
    // as the window is back.
    NativeSetSoundResume();
}
