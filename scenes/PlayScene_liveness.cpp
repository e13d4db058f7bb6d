// The play scene's side of an online match's liveness: the ping every few
// seconds with its connection icon and popup, the stop of the pause watch,
// and the room events that end the match ("disconroom", "oppout").
#include "scenes/PlayScene.h"

#include "scenes/PauseLayer.h"

#include "match/GameManager.h"

#include "ui/PopLayer.h"
#include "ui/TiledSprite.h"

#include "app/AppManager.h"
#include "app/PeerMessage.h"
#include "app/RoomEvent.h"
#include "app/utils.h"

#include <cstdio>

namespace {

constexpr const char* PING_KEY = "pingTick";
constexpr float BUTTON_Y = 65.0f; // popup buttons, panel space

// {"command": name} to the peer, inside the service's "sendmessage".
void sendPeerCommand(const char* name)
{
    PeerMessage::send(PeerMessage::make(name));
}

int64_t clockMs()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getSvrTimeMs() : 0;
}

} // namespace

void PlayScene::startPingTick()
{
    schedule([this](float dt) { pingTick(dt); }, PingWatch::INTERVAL_S, PING_KEY);
}

void PlayScene::reportPings() const
{
    std::fprintf(stderr, "pocketpool: pings sent %d, answered %d, slowest answer %lld ms\n", m_ping.sentCount(),
                 m_ping.answeredCount(), static_cast<long long>(m_ping.slowestMs()));
}

bool PlayScene::isPingTickRunning() const
{
    return isScheduled(PING_KEY);
}

void PlayScene::pingTick(float)
{
    sendPingMessage();
}

void PlayScene::sendPingMessage()
{
    // A scene on its way out asks the player nothing more.
    if (m_leaving)
        return;
    if (m_ping.tick(clockMs()) == PingWatch::Tick::GIVE_UP) {
        unschedule(PING_KEY);
        showPingErrorPopup();
    } else {
        sendPeerCommand("ping");
    }
    if (m_pingIcon && manager && manager->gameMode == MODE_ONLINE)
        m_pingIcon->setTileIndex(m_ping.level());
}

void PlayScene::sendPingAckMessage()
{
    sendPeerCommand("pingack");
}

void PlayScene::checkPingAckMessage()
{
    // An answer to no ping (repeated, or never asked for) says nothing of the line.
    if (!m_ping.answer(clockMs()))
        return;
    if (m_pingIcon && manager && manager->gameMode == MODE_ONLINE)
        m_pingIcon->setTileIndex(m_ping.level());
}

bool PlayScene::onLivenessMessage(const std::string& command)
{
    if (utils::iequals(command, "ping")) {
        sendPingAckMessage();
        return true;
    }
    if (utils::iequals(command, "pingack")) {
        checkPingAckMessage();
        return true;
    }
    return false;
}

void PlayScene::showPingErrorPopup()
{
    PopLayer* popup = makePopup("pingerror");
    if (!popup)
        return;
    popup->hide_Back_Btn();
    const float w = popup->getPopSize().width;
    popup->addYesBtn("common/small_yes.png", w * 0.75f, BUTTON_Y, this,
                     callfunc_selector(PlayScene::onPingErrorEndYesClicked));
    popup->addNoBtn("common/small_no.png", w * 0.25f, BUTTON_Y, this,
                    callfunc_selector(PlayScene::onPingErrorEndNoClicked));
    addLayer(popup, true, 0);
    playSound("POP_WARN");
}

void PlayScene::onPingErrorEndYesClicked()
{
    startPingTick();
}

void PlayScene::onPingErrorEndNoClicked()
{
    onErrorEndClicked();
}

void PlayScene::stopPauseWatch()
{
    if (m_pauseLayer)
        m_pauseLayer->stopPauseWatch();
}

void PlayScene::onSetData(std::string data)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    // Also before the fade brings the scene on stage: the room may end at once.
    if (!app || !app->playShowing || m_leaving)
        return;
    RoomEvent event;
    if (!event.parse(data))
        return;
    const bool oppOut = event.is("oppout");
    if (!oppOut && !event.is("disconroom"))
        return;
    // No one is left to answer a ping: without this, the unanswered-ping
    // question came up over the room's popup.
    unschedule(PING_KEY);
    if (PopLayer* popup = makePopup(oppOut ? "oppout" : "roomdisconnected")) {
        popup->hide_Back_Btn();
        popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, BUTTON_Y, this,
                        callfunc_selector(PlayScene::onRoomEventEnd));
        addLayer(popup, true, 0);
        playSound("POP_WARN");
    }
    if (!manager || manager->gameMode != MODE_ONLINE)
        return;
    // The game is over for both: the one who left cannot lose it twice, the
    // one who stayed is credited once, and nothing runs on under the popup.
    if (oppOut) {
        if (manager->oppLeft()) {
            recordOnlineResult(true);
            batttle_winlose_reset();
        }
        return;
    }
    // The acknowledgement of a shot that decided the game can no longer
    // come: its result is recorded now, as the opponent records its side.
    // A game still running is charged as lost when the scene goes.
    manager->roomEnded();
}

void PlayScene::onRoomEventEnd()
{
    OnClick_Quit_End();
}
