// TitleScene: the side panel's slide and swipe to close, and the option panel.
#include "scenes/TitleScene.h"

#include "scenes/FirstHints.h"

#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/utils.h"

#include "engine/CallFunc.h"
#include "engine/Label.h"
#include "engine/DelayTime.h"
#include "engine/MoveActions.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

// Gives 0 when there is no manager. If that holds at both ends of a swipe, the elapsed time is 0.
int64_t clockMs()
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    return manager ? manager->getSvrTimeMs() : 0;
}

} // namespace

void TitleScene::showGplus()
{
    if (!m_sidePanel)
        return;
    // Set for the whole slide, which makes panelsAllow() refuse all buttons. The shown flag
    // follows only in the callback at the end, after the settling delay.
    m_sideBarMoving = true;
    clearSwipe();
    if (m_backdropButton)
        m_backdropButton->setVisible(true);
    // Stops a slide still in progress, so its closing callback can't hide the panel that is being
    // opened. The position is then reset to the closed end.
    m_sidePanel->stopAllActions();
    m_sidePanel->setOpacity(255);
    m_sidePanel->setVisible(true);
    m_sidePanel->setPosition(SIDE_CLOSED_X, SIDE_Y);
    m_sidePanel->runAction(engine::Sequence::create({
        engine::MoveTo::create(SIDE_SLIDE_S, engine::Vec2(SIDE_OPEN_X, SIDE_Y)),
        engine::DelayTime::create(SIDE_SETTLE_S),
        engine::CallFunc::create([this] {
            m_sideBarMoving = false;
            m_sideBarShown = true;
        }),
    }));
}

// The shown flag stays true until the slide has finished; the moving flag keeps buttons blocked
// meanwhile. No start position is set, so a panel dragged part of the way by a swipe carries on
// from where the finger left it.
void TitleScene::hideGplus()
{
    if (!m_sidePanel)
        return;
    m_sideBarMoving = true;
    clearSwipe();
    m_sidePanel->stopAllActions();
    m_sidePanel->runAction(engine::Sequence::create({
        engine::MoveTo::create(SIDE_SLIDE_S, engine::Vec2(SIDE_CLOSED_X, SIDE_Y)),
        engine::DelayTime::create(SIDE_SETTLE_S),
        engine::CallFunc::create([this] {
            // The backdrop goes only once the panel is out, together with the flags, so the state
            // changes in one step.
            if (m_backdropButton)
                m_backdropButton->setVisible(false);
            m_sidePanel->setOpacity(0);
            m_sidePanel->setVisible(false);
            m_sideBarShown = false;
            m_sideBarMoving = false;
        }),
    }));
}

void TitleScene::showOption()
{
    m_optionShown = true;
    // The record and the hints button are brought up to date before the panel becomes visible, so
    // it never appears with old values.
    refreshRecord();
    refreshHintsButton();
    if (m_backdropButton)
        m_backdropButton->setVisible(true);
    if (m_optionPanel) {
        m_optionPanel->setOpacity(255);
        m_optionPanel->setVisible(true);
    }
}

void TitleScene::refreshRecord()
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    SaveData* save = manager ? manager->getSaveData() : nullptr;
    // A null save also covers a missing manager, so the manager can be used below without another
    // test. In these cases the label keeps its text.
    if (!m_recordLabel || !save)
        return;
    std::string text = manager->getstringData("option_record");
    // Placeholders are filled with the saved counts: with 12 wins, "{win}" becomes "12". The "|"
    // marks turn into line breaks last.
    utils::ReplaceString(text, "{win}", std::to_string(save->getWin()).c_str());
    utils::ReplaceString(text, "{lose}", std::to_string(save->getLose()).c_str());
    utils::ReplaceString(text, "{potted}", std::to_string(save->getHoleInCnt()).c_str());
    utils::ReplaceString(text, "|", "\n");
    m_recordLabel->setString(text);
}

void TitleScene::showHintsAgain()
{
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->resetHintsSeen(FirstHints::HINT_COUNT);
    // The button's state depends on the seen flags, so it must be worked out again after the
    // reset.
    refreshHintsButton();
}

void TitleScene::refreshHintsButton()
{
    TouchSprite* button = getButton(TAG_HINTS_AGAIN);
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    if (!button || !manager)
        return;
    // One seen hint is enough: flags of false, true, false give true. With none seen there is
    // nothing to reset and the button is disabled.
    bool anySeen = false;
    for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
        anySeen = anySeen || manager->getHintSeen(hint);
    button->setEnabled(anySeen);
}

void TitleScene::hideOption()
{
    m_optionShown = false;
    // Both panels share the backdrop, so closing the options hides it only when the side panel is
    // neither open nor sliding.
    if (m_backdropButton && !m_sideBarShown && !m_sideBarMoving)
        m_backdropButton->setVisible(false);
    if (m_optionPanel) {
        m_optionPanel->setOpacity(0);
        m_optionPanel->setVisible(false);
    }
}

// The id -1 stands for no finger being followed. Start, last and end values are reset together so
// that nothing carries over into the next swipe.
void TitleScene::clearSwipe()
{
    m_swiping = false;
    m_swipeTouchId = -1;
    m_swipeStart = m_swipeLast = m_swipeEnd = engine::Vec2();
    m_swipeStartMs = m_swipeEndMs = 0;
}

// The box is read from the panel's present position, so the hit area follows the panel while it is
// dragged.
bool TitleScene::inSidePanel(const engine::Vec2& point) const
{
    return m_sidePanel && m_sidePanel->isVisible() && m_sidePanel->getBoundingBox().containsPoint(point);
}

void TitleScene::onTouchesBegan(const std::vector<engine::Touch*>& touches)
{
    // One finger is followed at a time: once a swipe has begun, further touches are ignored until
    // it ends or is cleared.
    if (m_swiping || !sidePanelStill())
        return;
    for (engine::Touch* touch : touches) {
        engine::Vec2 point = convertToNodeSpace(touch->getLocation());
        if (!inSidePanel(point))
            continue;
        m_swiping = true;
        m_swipeTouchId = touch->getId();
        m_swipeStart = m_swipeLast = point;
        m_swipeStartMs = clockMs();
        return;
    }
}

void TitleScene::onTouchesMoved(const std::vector<engine::Touch*>& touches)
{
    if (!m_swiping)
        return;
    for (engine::Touch* touch : touches) {
        if (touch->getId() != m_swipeTouchId)
            continue;
        // If the panel is no longer still, the swipe is dropped without setting the position,
        // which now belongs to the slide.
        if (!sidePanelStill()) {
            clearSwipe();
            return;
        }
        engine::Vec2 point = convertToNodeSpace(touch->getLocation());
        if (!inSidePanel(point)) {
            // Leaving the panel's area cancels the swipe and puts the panel back at its open
            // position.
            m_sidePanel->setPositionX(SIDE_OPEN_X);
            clearSwipe();
            return;
        }
        m_swipeLast = point;
        // Measured from the start point, not the last one, so steps don't add up: a finger that
        // went from x 200 to 230 gives 30 times SWIPE_FOLLOW however many moves it took.
        float dx = (point.x - m_swipeStart.x) * SWIPE_FOLLOW;
        if (dx > SWIPE_FOLLOW_MIN)
            m_sidePanel->setPositionX(SIDE_OPEN_X + dx);
    }
}

void TitleScene::onTouchesEnded(const std::vector<engine::Touch*>& touches)
{
    if (!m_swiping)
        return;
    for (engine::Touch* touch : touches) {
        if (touch->getId() != m_swipeTouchId)
            continue;
        m_swipeEnd = convertToNodeSpace(touch->getLocation());
        m_swipeEndMs = clockMs();
        // Closing needs both conditions. The time limit is inclusive and the distance must be
        // exceeded. The distance is signed and uses the finger's travel, not the scaled panel
        // offset: from x 200 to 320 it is 120, and from 320 to 200 it is -120.
        bool fast = m_swipeEndMs - m_swipeStartMs <= SWIPE_CLOSE_MS;
        bool far = m_swipeEnd.x - m_swipeStart.x > SWIPE_CLOSE_DISTANCE;
        m_swiping = false;
        m_swipeTouchId = -1;
        if (sidePanelStill() && fast && far)
            hideGplus();
        else if (sidePanelStill())
            m_sidePanel->setPositionX(SIDE_OPEN_X);
        return;
    }
}

// A cancelled touch never closes the panel, however far it went; a panel at rest returns to its
// open position.
void TitleScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches)
{
    if (!m_swiping)
        return;
    for (engine::Touch* touch : touches)
        if (touch->getId() == m_swipeTouchId) {
            if (sidePanelStill())
                m_sidePanel->setPositionX(SIDE_OPEN_X);
            clearSwipe();
            return;
        }
}
