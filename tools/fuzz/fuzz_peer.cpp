// Messages of the online peer, as the play scene hands them to the match
// manager. The first byte picks where the match stands (the peer aiming, the
// peer's shot running, this device waiting for the acknowledgement, the
// peer's ball in hand); the rest is a run of message texts split at NUL
// bytes, each followed by a few frames. Whatever arrives, the match stays in
// a state the rules know, with every ball on the table at a finite place on it.
#include "FuzzTarget.h"

#include "match/GameManager.h"
#include "match/MatchHost.h"

#include "app/PeerMessage.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"

#include <json/value.h>

#include <cmath>

namespace {

class Host : public MatchHost
{
public:
    bool isFirstBreak() override { return true; }
};

bool knownState(int state)
{
    switch (state) {
    case GST_READY:
    case GST_START_SHOWN:
    case GST_PAUSED:
    case GST_FOUL_SHOWN:
    case GST_MOVE_BALL:
    case GST_CHOOSE_POCKET:
    case GST_AIM:
    case GST_SHOT:
    case GST_WAIT_ACK:
    case GST_MATCH_OVER:
    case GST_RESULT:
        return true;
    default:
        return false;
    }
}

void frames(GameManager& match, int count)
{
    for (int i = 0; i < count; ++i)
        match.update(1.0f / 60.0f);
}

void checkTable(GameManager& match)
{
    fuzz::require(knownState(match.state), "the match is in a state the rules know");
    fuzz::require(match.turnIndex == 0 || match.turnIndex == 1, "the turn belongs to one of the two players");
    GameEngine* table = match.getEngine();
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const b2Vec2 at = table->getBallPosPx(i);
        const float x = at.x;
        const float y = at.y;
        fuzz::require(std::isfinite(x) && std::isfinite(y), "every ball is at a finite place");
        if (table->getBallData(i)->onTable)
            fuzz::require(x > -50.0f && x < 530.0f && y > -50.0f && y < 850.0f, "a ball in play is on the table");
    }
}

void setUp(GameManager& match, int scenario)
{
    // Who had the turn follows the last game's winner.
    match.gamePlayed = true;
    match.localWon = scenario == 2;
    match.initGame();
    match.startBannerShown();
    match.bannerFinished();
    Json::Value strike;
    switch (scenario) {
    case 1: // the peer's shot is running
        PeerMessage::parse(R"({"command": "msg_main_control", "cue_x": 0, "cue_y": 1, "cue_ang": 90,
                               "spin_x": 0, "spin_y": 0, "power": 80})",
                           strike);
        match.receivePeerMessage(strike);
        break;
    case 2: // this device's shot is over; the acknowledgement is due
        match.setPower(60);
        for (int i = 0; i < 60 * 30 && match.state == GST_SHOT; ++i)
            match.update(1.0f / 60.0f);
        break;
    case 3: // the peer has the cue ball in hand
        match.changeTurn(false, true);
        match.bannerFinished();
        break;
    default: // the peer aims
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Host host;
    GameManager* match = new GameManager(&host, MODE_ONLINE, 0);
    match->onEnter();
    setUp(*match, data[0] % 4);
    const std::string rest = fuzz::text(data + 1, size - 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('\0', start);
        if (end == std::string::npos)
            end = rest.size();
        Json::Value message;
        if (PeerMessage::parse(rest.substr(start, end - start), message))
            match->receivePeerMessage(message);
        frames(*match, 3);
        checkTable(*match);
        start = end + 1;
    }
    match->onExit();
    match->release();
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
