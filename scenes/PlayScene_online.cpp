// Play scene: the online match's messages. What the match sends goes out
// through the game service; what the peer sends is taken here while the scene
// is on stage, its own messages by the scene's table, the match's by the
// match manager, which checks them before it applies them.
#include "scenes/PlayScene.h"

#include "app/AppManager.h"
#include "app/PeerMessage.h"
#include "app/PlayerDataInfo.h"
#include "match/GameManager.h"

#include <json/value.h>

#include <limits>

namespace {

struct SceneReceiver
{
    const char* command;
    void (PlayScene::*receive)(const Json::Value& message); // null: not the scene's to act on
};

} // namespace

void PlayScene::onMessage(std::string text)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (!app || !app->playShowing || m_gamemode != MODE_ONLINE)
        return;
    Json::Value message;
    if (!PeerMessage::parse(text, message)) {
        PeerMessage::logDropped(message, "not a JSON object with a command");
        return;
    }
    if (onLivenessMessage(PeerMessage::command(message)))
        return;
    static const SceneReceiver receivers[] = {
        {"sendsavedata", &PlayScene::onPeerRecord},
        // The application manager keeps the opponent's names.
        {"sendmydata", nullptr},
    };
    for (const SceneReceiver& r : receivers) {
        if (PeerMessage::is(message, r.command)) {
            if (r.receive)
                (this->*r.receive)(message);
            return;
        }
    }
    if (!GameManager::isMatchMessage(message)) {
        PeerMessage::logDropped(message, "unknown command");
        return;
    }
    if (!manager) {
        PeerMessage::logDropped(message, "no match is running");
        return;
    }
    manager->receivePeerMessage(message);
}

void PlayScene::onPeerRecord(const Json::Value& message)
{
    PeerFields fields(message);
    int win = 0, lose = 0;
    const int most = std::numeric_limits<int>::max();
    // A bad record is logged once, by the application manager.
    if (!fields.readInt("win", win, 0, most) || !fields.readInt("lose", lose, 0, most))
        return;
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (PlayerDataInfo* opp = app ? app->getOppInfo() : nullptr) {
        opp->winCount = win;
        opp->loseCount = lose;
    }
    batttle_winlose_reset();
}

bool PlayScene::isFirstBreak()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app && app->firstBreak && *app->firstBreak;
}

void PlayScene::sendPeerMessage(const std::string& text)
{
    PeerMessage::sendText(text);
}

void PlayScene::sendGiveup()
{
    if (manager)
        manager->sendMsg_Giveup();
}

void PlayScene::sendRetry()
{
    if (manager)
        manager->sendMsg_Retry();
}
