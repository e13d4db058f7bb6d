// Helpers for the scene-core tests: a log of lifecycle events, nodes and
// scenes that write to it, and a fixture that gives every test a fresh director.
#pragma once

#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {

using EventLog = std::vector<std::string>;

// Writes "<name>.<event>" for every lifecycle call.
template <typename Base> class Logging : public Base
{
public:
    static Logging* create(const std::string& name, EventLog* log)
    {
        auto* node = new Logging();
        node->m_logName = name;
        node->m_log = log;
        if (!node->init()) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }

    void onEnter() override
    {
        write("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        write("enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        write("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        write("exit");
        Base::onExit();
    }
    void cleanup() override
    {
        write("cleanup");
        Base::cleanup();
    }

    // Set by the destructor when given.
    bool* destroyed = nullptr;

protected:
    Logging() = default;
    ~Logging() override
    {
        if (destroyed)
            *destroyed = true;
    }

    void write(const char* event)
    {
        if (m_log)
            m_log->push_back(m_logName + "." + event);
    }

    std::string m_logName;
    EventLog* m_log = nullptr;
};

using LoggingNode = Logging<Node>;
using LoggingScene = Logging<Scene>;
using LoggingLayer = Logging<Layer>;

// Every test starts with a fresh director and leaves nothing queued behind.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override { Director::purge(); }
    void TearDown() override { Director::purge(); }

    // Outlives the scenes: the teardown's exit notifications still write here.
    EventLog log;

    Director* director() { return Director::getInstance(); }
    // Runs `count` frames of `dt` seconds.
    void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            director()->mainLoop(dt);
    }
    // Runs `scene` and applies it (scene changes wait for a frame).
    void runScene(Scene* scene)
    {
        director()->runWithScene(scene);
        frames(1);
    }
};

} // namespace engine::test
