// The play scene's watch-again: once the balls have stopped, two buttons on
// the bottom rail show the last shot again, at normal speed or a quarter of
// it, on a table of its own laid over the real one. The match is paused
// meanwhile, so its table, state and turn timers stand exactly as they were.

#include "scenes/PlayScene.h"

#include "scenes/ReplayTable.h"

#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchRecorder.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "engine/Label.h"

namespace {
constexpr float WATCH_Y = 22.0f; // on the bottom rail, between the corner pockets
constexpr float WATCH_X = 97.0f;
constexpr float SLOW_X = 243.0f;
constexpr float WATCH_SCALE = 0.72f; // of the 58 px HUD buttons
constexpr float LABEL_GAP = 24.0f;   // from a button's centre to its label
constexpr float RAIL_END = 335.0f;   // where the bottom right corner pocket begins
constexpr float BUTTON_HALF = 21.0f; // half a scaled button
constexpr float SLOW_PACE = 0.25f;

// Each button's words stand right of it, in a slot of their own; a language
// whose words are longer than the slot is shrunk to fit it.
engine::Label* makeWatchLabel(const std::string& text, float buttonX, float slotEnd)
{
    const float slot = slotEnd - (buttonX + LABEL_GAP);
    engine::Label* label = engine::Label::create(text, "", 15.0f);
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    label->setPosition(buttonX + LABEL_GAP, WATCH_Y);
    const float width = label->getContentSize().width;
    if (width > slot)
        label->setScale(slot / width);
    label->setVisible(false);
    return label;
}
} // namespace

void PlayScene::buildWatchButtons()
{
    const char* files[2] = {"game/ui_replay.png", "game/ui_replay_slow.png"};
    const float xs[2] = {WATCH_X, SLOW_X};
    for (int i = 0; i < 2; ++i) {
        m_watchButtons[i] =
            addButton(this, files[i], xs[i], WATCH_Y, click_selector(PlayScene::OnClick_WatchAgain), Z_HUD);
        if (!m_watchButtons[i])
            continue;
        m_watchButtons[i]->setTag(i);
        m_watchButtons[i]->setScale(WATCH_SCALE);
        m_watchButtons[i]->setVisible(false);
    }
    if ((m_watchLabel = makeWatchLabel(getString("watchagain"), WATCH_X, SLOW_X - BUTTON_HALF - 4.0f)))
        addChild(m_watchLabel, Z_HUD);
    if ((m_slowLabel = makeWatchLabel(getString("watchslow"), SLOW_X, RAIL_END)))
        addChild(m_slowLabel, Z_HUD);
}

bool PlayScene::canWatchAgain() const
{
    if (!manager || m_watch || m_leaving || !touchesOn() || isUpLayerExistAndModal())
        return false;
    const int st = manager->state;
    if (st != GST_AIM && st != GST_MOVE_BALL && st != GST_CHOOSE_POCKET)
        return false;
    if (!manager->getRecorder().hasLastShot())
        return false;
    // Online the clock of a turn is shared with the peer: no pausing it.
    if (manager->gameMode == MODE_ONLINE)
        for (const GamePlayer* player : manager->getPlayers())
            if (player->timerRunning)
                return false;
    return true;
}

void PlayScene::updateWatchButtons()
{
    const bool on = canWatchAgain();
    for (TouchSprite* button : m_watchButtons)
        if (button)
            button->setVisible(on);
    if (m_watchLabel)
        m_watchLabel->setVisible(on);
    if (m_slowLabel)
        m_slowLabel->setVisible(on);
}

bool PlayScene::OnClick_WatchAgain(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    auto* button = dynamic_cast<TouchSprite*>(sender);
    const ClickRule click(touchesOn() && button && button->isVisible() && canWatchAgain(), phase, inside);
    if (click.due()) {
        playSound("BTN_CLICK");
        startWatch(button->getTag() == 1 ? SLOW_PACE : 1.0f);
    }
    return click.claims();
}

bool PlayScene::startWatch(float pace)
{
    if (!canWatchAgain())
        return false;
    const MatchRecord& record = manager->getRecorder().record();
    ReplayTable* view = ReplayTable::create(record);
    std::string reason;
    if (!view || !view->rack(reason))
        return false;
    view->skipTo(static_cast<int>(record.shots.size()) - 1);
    manager->setPause();
    for (int layer : {LAYER_SHADOWS, LAYER_BALLS, LAYER_CUE})
        m_layers[layer]->setVisible(false);
    // Over the table layers, under the HUD.
    addChild(view, Z_TABLE_LAYERS);
    view->retain();
    m_watch = view;
    view->startShot(pace);
    updateWatchButtons();
    return true;
}

void PlayScene::stepWatch(float dt)
{
    if (!m_watch)
        return;
    // Something else took the match out of its pause (the pause layer's resume):
    // the real table is back in play, so the view goes.
    if (!manager || manager->state != GST_PAUSED) {
        endWatch(false);
        return;
    }
    m_watch->advance(dt);
    if (!m_watch->isRolling())
        endWatch(true);
}

void PlayScene::endWatch(bool resume)
{
    if (!m_watch)
        return;
    m_watchCheck = m_watch->lastCheck();
    m_watch->removeFromParentAndCleanup(true);
    engine::releaseAndClear(m_watch);
    for (int layer : {LAYER_SHADOWS, LAYER_BALLS, LAYER_CUE})
        m_layers[layer]->setVisible(true);
    if (resume && manager)
        manager->setResume();
}
