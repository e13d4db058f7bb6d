// Draws a rack of the sixteen balls on the table in a window and breaks it,
// saving a picture every few frames: for checking by eye that the balls look
// and roll right. Not a test.
//
//   pocketpool-ball-preview [RESOURCE_DIR [OUTPUT_DIR]]
//
// RESOURCE_DIR is the generated resource tree (default: the build's);
// pictures go to OUTPUT_DIR/ball-preview-NNN.png (default: the current folder).
#include "Ball/BallTableHost.h"
#include "Ball/GameBall.h"

#include "engine/Application.h"
#include "engine/ApplicationDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "match/GameManager.h"
#include "match/MatchHost.h"
#include "physics/GameEngine.h"

#include <box2d/b2_math.h>

#include <cstdio>
#include <string>

namespace {

class Preview : public engine::ApplicationDelegate
{
public:
    Preview(engine::Application& app, std::string resources, std::string output)
        : m_app(app), m_resources(std::move(resources)), m_output(std::move(output))
    {
    }
    ~Preview() override
    {
        if (m_manager)
            m_manager->release();
        delete m_host;
    }

    bool applicationDidFinishLaunching() override
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(m_resources);
        files->setSearchPaths({"gfx/pocket/small", ""});

        engine::Scene* scene = engine::Scene::create();
        if (engine::Sprite* table = engine::Sprite::create("game/ui_table.png")) {
            table->setAnchorPoint(engine::Vec2(0, 0));
            scene->addChild(table);
        }
        m_host = new BallTableHost(scene);
        m_manager = new GameManager(m_host, MODE_TWO_PLAYER, 0);
        m_manager->initGame();
        engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { frame(dt); }, this, 0.0f, false,
                                                                  "preview");
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }

private:
    void frame(float dt)
    {
        ++m_frame;
        if (m_frame == 20) {
            // The break: the cue ball at full power into the rack's front ball.
            GameEngine* table = m_manager->getEngine();
            const b2Vec2 cue(table->getBallPosX(0), table->getBallPosY(0));
            b2Vec2 front(table->getBallPosX(1), table->getBallPosY(1));
            for (int i = 2; i < GameEngine::BALL_COUNT; ++i) {
                if (table->getBallPosY(i) < front.y)
                    front.Set(table->getBallPosX(i), table->getBallPosY(i));
            }
            b2Vec2 aim = front - cue;
            aim.Normalize();
            table->applyForce(0, aim.x * 100.0f, aim.y * 100.0f, 0.0f, 0.0f);
        }
        m_manager->getEngine()->tick(dt); // every ball steps from the manager's StepEnd
        if (m_frame % 8 == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "/ball-preview-%03d.png", m_frame);
            m_app.screenshot(m_output + name);
        }
    }

    engine::Application& m_app;
    std::string m_resources;
    std::string m_output;
    BallTableHost* m_host = nullptr;
    GameManager* m_manager = nullptr;
    int m_frame = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string resources = argc > 1 ? argv[1] : POCKETPOOL_PREVIEW_RES_DIR;
    const std::string output = argc > 2 ? argv[2] : ".";
    engine::Application::Config config;
    config.maxFrames = 200;
    config.fixedStep = true;
    config.sound = false;
    config.title = "pocketpool ball preview";
    engine::Application app(config);
    Preview preview(app, resources, output);
    return app.run(preview);
}
