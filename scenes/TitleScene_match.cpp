// Title scene: the match-start handshake. Once the host has put both players
// into a room, each device sends its record ("sendsavedata"); the peer's
// record decides who breaks and starts the online play scene.
#include "scenes/TitleScene.h"

#include "scenes/TitleDestinations.h"

#include "ui/PopLayer.h"

#include "app/AppManager.h"
#include "app/PeerMessage.h"
#include "app/PlayerDataInfo.h"
#include "app/WinLoseReport.h"
#include "app/utils.h"

#include <json/value.h>

#include <limits>

namespace {

constexpr float OK_Y = 65.0f;

} // namespace

bool TitleScene::decideFirstBreak(int myWins, int myLosses, int oppWins, int oppLosses, const std::string& myId,
                                  const std::string& oppId)
{
    if (oppWins != myWins)
        return oppWins > myWins;
    if (oppLosses != myLosses)
        return myLosses > oppLosses;
    // The smaller id breaks. A whole-string comparison, so that an id that is
    // the beginning of the other one still decides (exactly one device breaks).
    return !(myId > oppId);
}

void TitleScene::onMessage(std::string text)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (!app || !app->titleShowing || m_matchStarting)
        return;
    Json::Value message;
    if (!PeerMessage::parse(text, message) || !PeerMessage::is(message, "sendsavedata"))
        return;
    PeerFields fields(message);
    int win = 0, lose = 0;
    const int most = std::numeric_limits<int>::max();
    // A bad record is logged once, by the application manager.
    if (!fields.readInt("win", win, 0, most) || !fields.readInt("lose", lose, 0, most))
        return;
    // An old peer sends no version: it reads as 0 and is refused.
    int version = 0;
    if (message.isMember("ver") && !fields.readInt("ver", version, std::numeric_limits<int>::min(), most)) {
        PeerMessage::logDropped(message, fields.problem());
        return;
    }
    if (version < WinLoseReport::PROTOCOL_VERSION) {
        closeMatchWaiting();
        sendCommand("leavematch");
        setTouchEnabled(true);
        std::string why = app->getstringData("gameprotocolversionerror");
        utils::ReplaceString(why, "|", "\n");
        if (PopLayer* popup = openPopup(why, false))
            popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, OK_Y, nullptr, nullptr);
        return;
    }
    if (version > WinLoseReport::PROTOCOL_VERSION)
        return;
    std::string country;
    if (message.isMember("country") && !fields.readString("country", country)) {
        PeerMessage::logDropped(message, fields.problem());
        return;
    }
    PlayerDataInfo* mine = app->getMyInfo();
    PlayerDataInfo* opp = app->getOppInfo();
    if (!mine || !opp)
        return;
    opp->winCount = win;
    opp->loseCount = lose;
    opp->country = country;
    if (app->firstBreak)
        *app->firstBreak = decideFirstBreak(mine->winCount, mine->loseCount, win, lose, mine->playerId, opp->playerId);
    m_matchStarting = true;
    setTouchEnabled(false);
    const TitleDestinations::Factory& factory = TitleDestinations::onlineGame();
    replaceWith(factory ? factory() : nullptr);
    sendCommand("gamestart");
}

void TitleScene::showMatchWaiting()
{
    closeMatchWaiting();
    AppManager* app = AppManager::sharedAppManagerIfExists();
    std::string text = app ? app->getstringData("matchwaiting") : "";
    utils::ReplaceString(text, "|", "\n");
    PopLayer* popup = openPopup(text, true);
    if (!popup)
        return;
    // No button below it: the text takes the middle.
    popup->setMessagePositionY(0.5f);
    popup->setHideClickFunc(this, callfunc_selector(TitleScene::OnClick_MatchWaiting_Cancel));
    // Kept until it is closed, whoever takes it down.
    popup->retain();
    m_waitingPopup = popup;
}

void TitleScene::closeMatchWaiting()
{
    PopLayer* popup = m_waitingPopup;
    if (!popup)
        return;
    m_waitingPopup = nullptr;
    if (!popup->isClosed())
        popup->OnClick_Hide_End();
    popup->release();
}

void TitleScene::OnClick_MatchWaiting_Cancel()
{
    // The popup holds itself while it runs this and closes afterwards.
    closeMatchWaiting();
    sendCommand("leavematch");
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->roomPending = false;
    setTouchEnabled(true);
}
