// A fresh world per test for the application shell: its own data folder and
// resource folder, a fresh director, settings store, audio player and
// application manager, and touch helpers in design units.
#pragma once

#include "testing/PlistText.h"
#include "testing/PngHeader.h"
#include "testing/PopupPictures.h"
#include "testing/TempFolder.h"

#include "app/AppFlags.h"
#include "app/AppManager.h"
#include "app/AppScenes.h"
#include "app/CrossPromotion.h"
#include "app/ServiceHooks.h"
#include "app/VarList.h"

#include "engine/AudioEngine.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

#include "host/DeviceInfo.h"
#include "host/RecordingHost.h"
#include "host/ToastOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>("pocketpool-shell");
        m_dir = m_folder->path();
        std::filesystem::create_directories(m_dir + "data");
        std::filesystem::create_directories(m_dir + "res");
        resetWorld();
        m_host = std::make_unique<host::RecordingHost>();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files->setWritablePath(m_dir + "data"));
        files->setResourceRoot(m_dir + "res");
        engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
    }

    void TearDown() override
    {
        resetWorld();
        m_host.reset();
        m_folder.reset();
    }

    void resetWorld()
    {
        engine::HttpClient::destroyInstance();
        AppManager::resetSingleton();
        VarList::purgeSharedVarLIst();
        engine::Director::purge();
        host::ToastOverlay::destroyInstance();
        host::DeviceInfo::reset();
        ServiceHooks::get().reset();
        CrossPromotion::getInstance().reset();
        AppScenes::logo() = nullptr;
        AppScenes::agree() = nullptr;
        AppScenes::title() = nullptr;
        g_pauseApp = false;
        continueAndroidAgree = false;
        g_bAppInitEnd = false;
        engine::AudioEngine::end();
        engine::TextureCache::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    std::string dataPath(const std::string& name) const { return m_dir + "data/" + name; }
    std::string resPath(const std::string& name) const { return m_dir + "res/" + name; }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // A resource picture of w x h pixels (a PNG header is all the headless engine reads).
    void writePicture(const std::string& name, int w, int h) const { writeFile(resPath(name), pngBytes(w, h)); }

    // The start of a PNG file of w x h pixels.
    static std::string pngBytes(int w, int h)
    {
        return testPngHeader(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    }

    // A property-list dictionary of string values in the resource folder.
    void writeStringPlist(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        writeFile(resPath(name), stringPlist(entries));
    }

    // The panel, close and yes / no / ok pictures every popup draws.
    void writePopupPictures() const { ::writePopupPictures(m_dir + "res/"); }

    engine::Director* director() { return engine::Director::getInstance(); }

    void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(dt);
    }

    // The running scene's first layer as a T; null while another screen or a
    // transition shows.
    template <typename T> T* running()
    {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }

    // Runs frames until a T shows (a fade takes half a second), at most `limit`.
    template <typename T> T* waitFor(int limit = 400)
    {
        for (int i = 0; i < limit && !running<T>(); ++i)
            frames(1);
        return running<T>();
    }

    // Touches in design units (the view is 480 x 800 pixels, y down).
    void touchBegin(float x, float y, int id = 1) { dispatcher()->handleTouchBegin(id, x, 800.0f - y); }
    void touchMove(float x, float y, int id = 1) { dispatcher()->handleTouchMove(id, x, 800.0f - y); }
    void touchEnd(float x, float y, int id = 1) { dispatcher()->handleTouchEnd(id, x, 800.0f - y); }
    void tap(float x, float y)
    {
        touchBegin(x, y);
        touchEnd(x, y);
    }
    engine::TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }

    std::unique_ptr<TempFolder> m_folder;
    std::string m_dir; // the folder, ending in '/'
    // Every host call of the test, in order; device values empty unless set.
    std::unique_ptr<host::RecordingHost> m_host;
};
