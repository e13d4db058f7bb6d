// Pictures of quest stages in a real window (SDL offscreen works), made for
// the docs: stage STAGE opened as the stage map opens it, the first SHOTS of
// its stored solution struck, and HOLD frames after the balls stop the screen
// is saved. While the stage is still on, the cue aims along the next stored
// shot, so the picture shows where it goes.
// Usage: pocketpool-questshots SOLUTIONS STAGE SHOTS SCREENSHOT.png [HOLD]
// The exit code is 3 when the stage did not reach the state asked for (still
// on after SHOTS shots that end it, or over before them).
#include "scenes/PlayScene.h"

#include "match/GameManager.h"
#include "quest/QuestShot.h"
#include "tools/quest/CampaignFiles.h"

#include "app/AppManager.h"
#include "app/GameApplication.h"
#include "app/SaveData.h"
#include "app/utils.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"

#include "host/DeviceInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class QuestShotsDelegate : public GameApplication
{
public:
    QuestShotsDelegate(engine::Application& app, int stage, std::vector<QuestShot> shots, int strike, int hold)
        : m_app(app), m_stage(stage), m_shots(std::move(shots)), m_strike(strike), m_hold(hold)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        // Search paths and design size as the game sets them; no scene is
        // registered, so the play scene is the first.
        if (!GameApplication::applicationDidFinishLaunching())
            return false;
        AppManager* app = AppManager::sharedAppManager();
        app->setSoundOn(false);
        // The review popup after later clears would cover the picture.
        app->setReviewClicked(true);
        app->getSaveData()->setQuestIndex(m_stage - 1);
        app->getSaveData()->setClearQuestIndex(m_stage - 2);
        engine::Scene* scene = PlayScene::scene(MatchSetup::quest(m_stage - 1));
        if (!scene)
            return false;
        engine::Director::getInstance()->runWithScene(scene);
        scene->schedule([this, scene](float) { tick(scene); }, 0.0f, "questShotsTick");
        return true;
    }

    // 0 when the picture shows what was asked for.
    int outcome = 3;

private:
    void tick(engine::Scene* scene)
    {
        auto* play = scene->getChildren().empty() ? nullptr : dynamic_cast<PlayScene*>(scene->getChildren().front());
        GameManager* manager = play ? play->getManager() : nullptr;
        if (!manager || m_done)
            return;
        if (++m_frames > 60 * 60 * 5) {
            std::fprintf(stderr, "pocketpool-questshots: stage %d never settled\n", m_stage);
            finish();
            return;
        }
        const int state = manager->state;
        if (state != GST_AIM && state != GST_RESULT)
            return;
        if (state == GST_AIM && m_struck < m_strike) {
            aim(manager, m_shots[static_cast<size_t>(m_struck)]);
            manager->setPower(m_shots[static_cast<size_t>(m_struck)].power);
            ++m_struck;
            return;
        }
        if (m_settledAt < 0) {
            m_settledAt = m_frames;
            const bool allStruck = m_struck == static_cast<int>(m_shots.size());
            outcome = (state == GST_RESULT) == allStruck && m_struck == m_strike ? 0 : 3;
            if (state == GST_AIM && m_struck < static_cast<int>(m_shots.size()))
                aim(manager, m_shots[static_cast<size_t>(m_struck)]);
        }
        if (m_frames - m_settledAt >= m_hold)
            finish();
    }

    static void aim(GameManager* manager, const QuestShot& shot)
    {
        manager->setSpin(shot.spinX, shot.spinY);
        manager->setCueRotate(shot.dirX, shot.dirY, std::atan2(shot.dirY, shot.dirX) * 57.29578f);
    }

    void finish()
    {
        m_done = true;
        m_app.quit();
    }

    engine::Application& m_app;
    int m_stage;
    std::vector<QuestShot> m_shots;
    int m_strike, m_hold;
    int m_struck = 0;
    int m_frames = 0;
    int m_settledAt = -1;
    bool m_done = false;
};

int usage(const char* self)
{
    std::fprintf(stderr, "usage: %s SOLUTIONS STAGE SHOTS SCREENSHOT.png [HOLD_FRAMES]\n", self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6)
        return usage(argv[0]);
    std::vector<std::vector<QuestShot>> solutions;
    std::string error;
    if (!CampaignFiles::readSolutions(argv[1], solutions, error)) {
        std::fprintf(stderr, "pocketpool-questshots: %s\n", error.c_str());
        return 1;
    }
    const int stage = std::atoi(argv[2]);
    const int strike = std::atoi(argv[3]);
    const int hold = argc > 5 ? std::atoi(argv[5]) : 30;
    if (stage < 1 || stage > static_cast<int>(solutions.size()) || strike < 0 ||
        strike > static_cast<int>(solutions[static_cast<size_t>(stage - 1)].size()) || hold < 1)
        return usage(argv[0]);

    // A fresh data folder: no settings or progress of an earlier run.
    std::string data = (std::filesystem::temp_directory_path() / "pocketpool-questshots-XXXXXX").string();
    if (!::mkdtemp(data.data()) || !engine::FileUtils::getInstance()->setWritablePath(data))
        return 1;
    engine::FileUtils::getInstance()->setResourceRoot(GameApplication::defaultResourceRoot());
    // English texts, and the ball faces (drawn at random) the same every run.
    host::DeviceInfo::setLanguageOverride("en");
    utils::setLaunchSeed(1);

    engine::Application::Config config;
    config.fixedStep = true;
    config.sound = false;
    config.screenshotFile = argv[4];
    int rc = 0, outcome = 0;
    {
        engine::Application app(config);
        QuestShotsDelegate delegate(app, stage, solutions[static_cast<size_t>(stage - 1)], strike, hold);
        rc = app.run(delegate);
        outcome = delegate.outcome;
        // The frame buffer keeps the alpha of translucent layers (the dimmer
        // of the clear screen); the picture on disk is the opaque screen.
        std::vector<uint8_t> opaque = app.getLastFramePixels();
        for (std::size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        if (rc == 0 && !opaque.empty())
            engine::Screenshot::savePng(config.screenshotFile, opaque, app.getLastFrameWidth(),
                                        app.getLastFrameHeight());
    }
    engine::Director::purge();
    engine::FileUtils::destroyInstance();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return rc != 0 ? rc : outcome;
}
