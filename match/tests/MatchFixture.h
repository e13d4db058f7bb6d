#pragma once

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"
#include "app/PlayerDataInfo.h"

#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <map>
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// What the thin scene has seen; reset between sub-cases.
struct HostRecords
{
    struct Counts
    {
        int pocketed;
        bool spin;
        bool angle;
    };

    bool firstBreak = true;
    std::vector<std::string> sounds;
    std::vector<std::string> toasts;
    // Texts getString gives for these keys; any other key reads "<key>".
    std::map<std::string, std::string> texts;
    std::vector<int> checkedStates;
    std::vector<std::pair<int, int>> groups;
    std::vector<Counts> savedCounts;
    std::vector<b2Body*> blocksAdded;
    std::vector<b2Body*> blocksRemoved;
    int stateChecks = 0;
    int timerRefreshes = 0;
    int pocketChoosers = 0;
    int pocketRemovals = 0;
    int freeballButtons = 0;
    int errorExits = 0;
    float shownPower = -1.0f;
    float spinPointX = 0.0f, spinPointY = 0.0f;
};

// A thin play scene: three layers and a table picture, records what the
// manager asks of it and reports the banners through the manager's own
// operations, as the real scene does.
class TestHost : public MatchHost, public HostRecords
{
public:
    TestHost() { setup(); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    // Fresh layers, records and player data.
    void reset()
    {
        shutdown();
        static_cast<HostRecords&>(*this) = HostRecords();
        setup();
    }
    void setup()
    {
        for (engine::Node** layer : {&cueLayer, &shadowLayer, &ballLayer, &tablePicture}) {
            *layer = engine::Node::create();
            (*layer)->retain();
        }
        my = PlayerDataInfo::create();
        my->retain();
        my->realName = "Me";
        opp = PlayerDataInfo::create();
        opp->retain();
        opp->name = "You";
        opp->realName = "You real";
        opp->playerId = "p2";
    }
    ~TestHost() override { shutdown(); }
    // Drops the layers and records; before the director goes.
    void shutdown()
    {
        for (engine::Node** layer : {&cueLayer, &shadowLayer, &ballLayer, &tablePicture})
            engine::releaseAndClear(*layer);
        engine::releaseAndClear(my);
        engine::releaseAndClear(opp);
    }

    engine::Node* getCueLayer() override { return cueLayer; }
    engine::Node* getShadowLayer() override { return shadowLayer; }
    engine::Node* getBallLayer() override { return ballLayer; }
    void playSound(const char* key) override { sounds.emplace_back(key); }
    std::string getString(const char* key) override
    {
        const auto given = texts.find(key);
        return given != texts.end() ? given->second : std::string("<") + key + ">";
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }
    PlayerDataInfo* getMyPlayerData() override { return my; }
    PlayerDataInfo* getOppPlayerData() override { return opp; }
    bool isFirstBreak() override { return firstBreak; }
    void attachManager(GameManager* match) override { manager = match; }
    void detachManager(GameManager* match) override
    {
        if (manager == match)
            manager = nullptr;
    }
    // The start banner goes up at once, as in the play scene.
    void onStateEntered(int state) override
    {
        ++stateChecks;
        checkedStates.push_back(state);
        if (state == GST_READY)
            manager->startBannerShown();
    }
    void checkTimer() override { ++timerRefreshes; }
    void showPocketChooser() override { ++pocketChoosers; }
    void removePocket() override { ++pocketRemovals; }
    void showFreeballButton() override { ++freeballButtons; }
    void setTargetBall(int a, int b) override { groups.emplace_back(a, b); }
    void onErrorEndClicked() override { ++errorExits; }
    void aimPowerChanged(float power) override { shownPower = power; }
    void setSpinPoint(float x, float y) override
    {
        spinPointX = x;
        spinPointY = y;
    }
    void questBlockAdded(b2Body* body, int hits, float w, float h, bool circle) override
    {
        blocksAdded.push_back(body);
    }
    void questDestroyPenaltyBody(b2Body* body, bool byHit) override { blocksRemoved.push_back(body); }
    void savePocketCounts(int pocketed, bool spin, bool angle) override
    {
        savedCounts.push_back({pocketed, spin, angle});
    }

    // A banner's time is over.
    void finishBanner() { manager->bannerFinished(); }
    // A pocket button: the current player's call, then the end of the choice.
    void choosePocket(int pocket)
    {
        manager->getEngine()->ruleStates[manager->turnIndex].calledPocket = pocket;
        manager->endPocketChoice();
    }

    engine::Node* cueLayer = nullptr;
    engine::Node* shadowLayer = nullptr;
    engine::Node* ballLayer = nullptr;
    engine::Node* tablePicture = nullptr;
    PlayerDataInfo* my = nullptr;
    PlayerDataInfo* opp = nullptr;
    GameManager* manager = nullptr;
};

// An online manager that records what it would send.
class RecordingManager : public GameManager
{
public:
    using GameManager::GameManager;
    void sendMsg_initGame(int, float x, float y) override { sent.push_back("initGame"); }
    void sendMsg_TurnEnd(float*, float*, bool*) override { sent.push_back("TurnEnd"); }
    void sendMsg_BallPos(int index, float x, float y) override
    {
        sent.push_back("BallPos " + std::to_string(index) + " " + std::to_string(std::lround(x)) + " " +
                       std::to_string(std::lround(y)));
    }
    void sendMsg_TurnEnd_ACk() override { sent.push_back("TurnEndAck"); }
    void sendMsg_Control(float, float, float, float, float, int power) override
    {
        sent.push_back("Control " + std::to_string(power));
    }
    void sendMsg_TimeOver() override { sent.push_back("TimeOver"); }
    void sendMsg_TargetHole(int pocket) override { sent.push_back("TargetHole " + std::to_string(pocket)); }
    std::vector<std::string> sent;
};

class MatchTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (manager != nullptr) {
            if (manager->isRunning())
                manager->onExit();
            manager->release();
            manager = nullptr;
        }
        host.shutdown();
        engine::AutoreleasePool::getInstance()->drain();
        engine::Director::purge();
    }

    // Ends the current manager and starts the scene afresh (between sub-cases).
    void restart()
    {
        TearDown();
        host.reset();
    }

    // A new manager over the thin scene; the game is started unless told otherwise.
    GameManager* make(int mode, int kind = 0, bool start = true)
    {
        manager = new RecordingManager(&host, mode, kind);
        manager->onEnter();
        engine::AutoreleasePool::getInstance()->drain();
        if (start)
            manager->initGame();
        return manager;
    }
    RecordingManager* recording() { return static_cast<RecordingManager*>(manager); }
    GameEngine* table() { return manager->getEngine(); }

    // Runs frames of dt until the shot is evaluated (at most `limit` seconds).
    void runShot(float limit = 60.0f, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < limit && manager->state == GST_SHOT; t += dt)
            manager->update(dt);
    }

    // Every object ball out of play and parked; the cue ball at (x, y).
    void clearTable(float cueX, float cueY)
    {
        for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
            const b2Vec2 p = GameManager::getParkingPos(i);
            table()->setBallPos(i, p.x, p.y);
            table()->ballRemove(i);
        }
        table()->setBallPos(0, cueX, cueY);
        table()->breakShot = false;
    }
    void placeBall(int ball, float x, float y)
    {
        table()->setBallPos(ball, x, y);
        table()->ballAlive(ball);
    }
    b2Vec2 ballPx(int ball) { return table()->getBallPosPx(ball); }
    GameCue* cue() { return manager->getCurrentCue(); }

    TestHost host;
    GameManager* manager = nullptr;
};
