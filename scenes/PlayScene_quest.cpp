// Quest play in the play scene: the quest HUD (stage and mission panels,
// pocket covers, move item), the stage layout and blocks handed to the match
// manager, the result of a quest shot and the progress saved on a clear.
#include "scenes/PlayScene.h"

#include "scenes/StageScene.h"

#include "match/GameManager.h"
#include "match/MatchBall.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"
#include "quest/BlockRecord.h"
#include "quest/QuestLayout.h"

#include <box2d/b2_body.h>

#include "ui/ClickRule.h"
#include "ui/PopLayer.h"
#include "ui/TiledSprite.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/VarList.h"

#include "engine/FadeActions.h"
#include "engine/Label.h"
#include "engine/Repeat.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/TintActions.h"

#include "host/HostBridge.h"

#include <cstdio>

namespace {

constexpr const char* COVER_PICTURE = "game/que_holecover.png";
// Last index of the lists from blockFrames, whose entries 4 and 5 name the same picture. Both
// lists must keep six entries for this index to stay inside them.
constexpr int UNBREAKABLE_FRAME = 5;
// These three index m_moveButtons, and the picture list in buildQuestHud follows the same order.
// Changing a value here means reordering that list too.
constexpr int MOVE_AVAILABLE = 0;
constexpr int MOVE_NONE_LEFT = 1;
constexpr int MOVE_IN_USE = 2;

std::string number(int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

engine::Sprite* questPicture(const char* file)
{
    // The fallback is an empty sprite, because callers position the result and add children to it
    // without a null check. A missing picture file then costs only the picture, not the labels
    // that hang on the panel.
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite ? sprite : engine::Sprite::create();
}

// A frame picture; without its files an empty one, so the node (and what it carries) still exists.
TiledSprite* framePicture(const std::vector<std::string>& files)
{
    TiledSprite* sprite = TiledSprite::createWithFiles(files);
    return sprite ? sprite : TiledSprite::createWithFiles({});
}

// Frame hits - 1 for 1 to 5 hits left, then the unbreakable look.
std::vector<std::string> blockFrames(bool circle)
{
    if (circle)
        return {"game/block100.png", "game/block101.png", "game/block102.png",
                "game/block103.png", "game/block104.png", "game/block104.png"};
    return {"game/block000.png", "game/block001.png", "game/block002.png",
            "game/block003.png", "game/block004.png", "game/block004.png"};
}

SaveData* saveData()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getSaveData() : nullptr;
}

TiledSprite* blockPicture(b2Body* body)
{
    // The body's user data holds the picture's address as an integer, stored by questBlockAdded.
    // It is 0 again after questDestroyPenaltyBody, and then the result is null.
    return body ? reinterpret_cast<TiledSprite*>(body->GetUserData().pointer) : nullptr;
}

} // namespace

// --- HUD ---

void PlayScene::buildQuestHud()
{
    engine::Node* background = m_layers[LAYER_BACKGROUND];
    // The order is by mission kind, since changeQuestData uses missionKind directly as the tile
    // index: kind 1 shows mission002, kind 2 shows mission001. The icon list has to keep the same
    // order.
    const std::vector<std::string> missions = {"game/mission000.png", "game/mission002.png", "game/mission001.png"};
    const std::vector<std::string> icons = {"game/mission_icon000.png", "game/mission_icon002.png",
                                            "game/mission_icon001.png"};

    m_stagePanel = questPicture("game/ui_info000.png");
    m_stagePanel->setPosition(120.0f, 760.0f);
    background->addChild(m_stagePanel);
    struct Piece
    {
        const char* file;
        float x, y;
    };
    // Positions are in the stage panel's own space, because the pieces become its children and
    // move or hide with it.
    const Piece pieces[] = {{"game/ui_info001.png", 115, 40},   {"game/ui_text_stage.png", 35, 52},
                            {"game/ui_text_turn.png", 136, 52}, {"game/ball0.png", 172, 53},
                            {"game/ui_text_x.png", 193, 52},    {"game/ui_text_mission.png", 15, 21}};
    for (const Piece& piece : pieces) {
        engine::Sprite* sprite = questPicture(piece.file);
        sprite->setPosition(piece.x, piece.y);
        m_stagePanel->addChild(sprite);
    }
    if ((m_stageLabel = engine::Label::create("", "", 18.0f))) {
        // Anchored at the left edge, so a longer number grows to the right of the printed word and
        // does not run back over it.
        m_stageLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        m_stageLabel->setPosition(71.0f, 52.0f);
        m_stagePanel->addChild(m_stageLabel);
    }
    if ((m_shotsLabel = engine::Label::create("", "", 22.0f))) {
        m_shotsLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        m_shotsLabel->setPosition(205.0f, 52.0f);
        m_stagePanel->addChild(m_shotsLabel);
    }
    m_missionPicture = framePicture(missions);
    if (m_missionPicture) {
        m_missionPicture->setPosition(122.0f, 21.0f);
        m_stagePanel->addChild(m_missionPicture);
    }

    m_missionPanel = questPicture("game/ui_info000.png");
    m_missionPanel->setPosition(360.0f, 760.0f);
    background->addChild(m_missionPanel);
    m_missionIcon = framePicture(icons);
    if (m_missionIcon) {
        m_missionIcon->setPosition(112.0f, 30.0f);
        m_missionPanel->addChild(m_missionIcon);
    }

    // A cover is made for all six pockets whatever the stage. setQuestHole later decides which of
    // them show, so a new stage needs no new sprites.
    for (int p = 0; p < 6; ++p) {
        m_covers[p] = questPicture(COVER_PICTURE);
        m_covers[p]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Vec2 centre = pocketCentre(p);
        m_covers[p]->setPosition(centre.x, centre.y);
        m_layers[LAYER_POCKET_COVERS]->addChild(m_covers[p]);
    }

    const char* buttons[3] = {"game/ui_move000.png", "game/ui_move002.png", "game/ui_move001.png"};
    // All three buttons lie on the same spot, one for each state of the move item. changeQuestData
    // hides them all and then shows at most one.
    for (int i = 0; i < 3; ++i)
        m_moveButtons[i] =
            addButton(this, buttons[i], 445.0f, 596.0f, click_selector(PlayScene::OnClick_QuestMoveItem), Z_HUD);
    // The count is a child of the "available" button and so disappears with it when another state
    // is shown. Its right-hand anchor makes a longer number grow to the left.
    if (m_moveButtons[MOVE_AVAILABLE] && (m_moveCountLabel = engine::Label::create("", "", 13.0f))) {
        m_moveCountLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        m_moveCountLabel->setPosition(30.0f, 15.0f);
        m_moveButtons[MOVE_AVAILABLE]->addChild(m_moveCountLabel, 1);
    }
}

engine::Sprite* PlayScene::getCover(int pocket) const
{
    return (pocket >= 0 && pocket < 6) ? m_covers[pocket] : nullptr;
}

TouchSprite* PlayScene::getMoveItemButton(int which) const
{
    return (which >= 0 && which < 3) ? m_moveButtons[which] : nullptr;
}

void PlayScene::setQuestHole()
{
    for (int p = 0; p < 6; ++p) {
        engine::Sprite* cover = m_covers[p];
        if (!cover)
            continue;
        // A blink from an earlier call may still be running and could have left the cover half
        // faded. It is stopped here, and a cover that stays gets full opacity again before the new
        // blink starts.
        cover->stopAllActions();
        if (m_gamemode != MODE_QUEST || m_questData.pocketOpen[p] == 1) {
            cover->setVisible(false);
            continue;
        }
        cover->setOpacity(255);
        cover->setVisible(true);
        // One blink is 0.2 s out and 0.2 s back, and three of them take 1.2 s. Each ends on the
        // reversed fade, so a closed pocket is left with its cover in view.
        engine::FadeOut* out = engine::FadeOut::create(0.2f);
        cover->runAction(engine::Repeat::create(engine::Sequence::create({out, out->reverse()}), 3));
    }
}

void PlayScene::changeQuestData()
{
    if (m_missionPicture)
        m_missionPicture->setTileIndex(m_questData.missionKind);
    if (m_missionIcon)
        m_missionIcon->setTileIndex(m_questData.missionKind);
    SaveData* save = saveData();
    // Without save data the count is 0, which leads to the "none left" button unless a placement
    // is under way.
    const int count = save ? save->getMoveItemCnt() : 0;
    if (m_moveCountLabel)
        m_moveCountLabel->setString(number(count));
    for (TouchSprite* button : m_moveButtons)
        if (button)
            button->setVisible(false);
    // An open placement wins over the count, because the item was already taken off when placing
    // began: with the last one in use the count is 0 and the button must still say "in use". A
    // negative count shows no button.
    int shown = -1;
    if (m_moveItemActive)
        shown = MOVE_IN_USE;
    else if (count >= 1)
        shown = MOVE_AVAILABLE;
    else if (count == 0)
        shown = MOVE_NONE_LEFT;
    if (shown >= 0 && m_moveButtons[shown])
        m_moveButtons[shown]->setVisible(true);
}

void PlayScene::changeQuestLife()
{
    if (m_gamemode != MODE_QUEST)
        return;
    if (m_stagePanel)
        m_stagePanel->setVisible(true);
    if (m_missionPanel)
        m_missionPanel->setVisible(true);
    if (m_shotsLabel)
        m_shotsLabel->setString(number(m_questData.shotsLeft));
    // m_stageidx counts from 0 and the player's stages from 1, so index 0 reads "1".
    if (m_stageLabel)
        m_stageLabel->setString(number(m_stageidx + 1));
}

void PlayScene::aniQuestData()
{
    if (!m_missionIcon)
        return;
    // Stopping the old run keeps two sequences from pulling at scale and colour together. The new
    // one jumps to triple size, shrinks back in 0.25 s, then flashes black twice in 1 s, ending at
    // normal size and full colour.
    m_missionIcon->stopAllActions();
    m_missionIcon->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.01f, 3.0f), engine::ScaleTo::create(0.25f, 1.0f),
         engine::TintTo::create(0.25f, 0, 0, 0), engine::TintTo::create(0.25f, 255, 255, 255),
         engine::TintTo::create(0.25f, 0, 0, 0), engine::TintTo::create(0.25f, 255, 255, 255)}));
}

// --- Move item ---

bool PlayScene::OnClick_QuestMoveItem(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // The button works only in a quest, with touches on, while the player is aiming or placing the
    // ball. The manager is tested before its state is read, and past this point the code relies on
    // it being there.
    const bool able = m_gamemode == MODE_QUEST && touchesOn() && manager &&
                      (manager->state == GST_MOVE_BALL || manager->state == GST_AIM) && manager->inputMode == 0;
    const ClickRule click(able, phase, inside);
    if (!click.due())
        return click.claims();
    playSound("SND_normal_button");
    SaveData* save = saveData();
    // A press during a placement confirms it. The flag is cleared before changeQuestData, which
    // reads it to choose the button.
    if (m_moveItemActive) {
        OnClick_Freeball_OKkEnd();
        m_moveItemActive = false;
        manager->setMoveBall(false);
        changeQuestData();
    } else if (save && save->getMoveItemCnt() >= 1 && manager->state == GST_AIM) {
        // Placing starts from aiming only, so the placement always ends back in aiming.
        sendTrackerInfo("PLAY", "ITEM", "USE", "MOVE", 1);
        m_moveItemActive = true;
        manager->setMoveBall(true);
        // The item is paid for when placing starts and saved at once, so leaving the game
        // mid-placement does not give it back. Confirming later costs nothing more: 1 becomes 0
        // here and stays 0.
        save->setMoveItemCnt(save->getMoveItemCnt() - 1);
        if (AppManager* app = AppManager::sharedAppManagerIfExists())
            app->saveSaveData();
        changeQuestData();
    }
    return false;
}

// --- Match manager hooks ---

void PlayScene::questInitBalls()
{
    if (!manager)
        return;
    GameEngine* table = manager->getEngine();
    table->setQuestRuleKind(m_questData.missionKind);
    // The blocks of the last layout go first, as the stage tools lay a stage out.
    manager->removeAllPenaltyBody();
    QuestLayout::placeBalls(*table, m_questData);
    // This runs after placeBalls because it reads the engine's fresh onTable values. Both cases
    // are set, so a ball hidden by the last stage comes back if this one uses it.
    for (int b = 0; b < GameEngine::BALL_COUNT; ++b) {
        MatchBall* ball = manager->getBall(b);
        if (!ball)
            continue;
        const BallData* data = table->getBallData(b);
        const bool shown = data && data->onTable;
        ball->getBallNode()->setVisible(shown);
        ball->getShadow()->setVisible(shown);
        ball->step(0.0f);
    }
}

void PlayScene::questAddBlocks()
{
    if (!manager)
        return;
    const QuestData& stage = m_questData;
    // The loop stops at the smaller of the stage's count and the hits actually read: a count of 4
    // with 3 entries adds 3 boxes. boxX and boxY are read with the same index, so they must be as
    // long as boxHits. The circles follow the same rule.
    for (int j = 0; j < stage.boxCount && j < static_cast<int>(stage.boxHits.size()); ++j)
        manager->addPenaltyBoxBody(stage.boxHits[j], stage.boxX[j], stage.boxY[j], QuestData::BOX_SIZE,
                                   QuestData::BOX_SIZE);
    for (int j = 0; j < stage.circleCount && j < static_cast<int>(stage.circleHits.size()); ++j)
        manager->addPenaltyCircleBody(stage.circleHits[j], stage.circleX[j], stage.circleY[j],
                                      QuestData::CIRCLE_RADIUS);
}

void PlayScene::questBlockAdded(b2Body* body, int hits, float width, float height, bool circle)
{
    if (!manager || !body)
        return;
    TiledSprite* picture = framePicture(blockFrames(circle));
    if (!picture)
        return;
    // The record belongs to the picture through its user data and is deleted in
    // questDestroyPenaltyBody. The engine gets the same pointer below but does not own it.
    BlockRecord* record = new BlockRecord();
    record->shape = circle ? BlockRecord::SHAPE_CIRCLE : BlockRecord::SHAPE_SQUARE;
    record->hitsLeft = hits;
    record->reserved = 0;
    record->standing = true;
    record->unbreakable = false;

    const b2Vec2 p = GameEngine::tablePx(body->GetPosition());
    picture->setPosition(p.x, p.y);
    // Tiles count from 0 and hits from 1, so a block with 3 hits starts on tile 2.
    picture->setTileIndex(record->unbreakable ? UNBREAKABLE_FRAME : hits - 1);
    const engine::Size size = picture->getContentSize();
    // The picture is stretched to the body's size: a width of 40 on a picture 80 wide gives scale
    // 0.5. An empty fallback picture may have no size, and the test avoids dividing by zero.
    if (size.width > 0.0f && size.height > 0.0f)
        picture->setScale(width / size.width, height / size.height);
    picture->setUserData(record);
    m_layers[LAYER_BALLS]->addChild(picture);
    // This closes the chain from body to picture to record, which questBlockCollide and
    // questDestroyPenaltyBody follow.
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(picture);
    manager->getEngine()->setPenaltyBlock(body, record);
}

void PlayScene::questBlockCollide(b2Body* body)
{
    TiledSprite* picture = blockPicture(body);
    const BlockRecord* record = picture ? static_cast<const BlockRecord*>(picture->getUserData()) : nullptr;
    if (!record)
        return;
    if (record->unbreakable) {
        picture->setTileIndex(UNBREAKABLE_FRAME);
        // The record is only read here, so hitsLeft must already hold the new count. With 2 left
        // the block shows tile 1; with 0 left neither picture nor sound changes.
        playSound("BLOCK_COLLIDE");
    } else if (record->hitsLeft >= 1 && record->hitsLeft <= 5) {
        picture->setTileIndex(record->hitsLeft - 1);
        playSound("BLOCK_COLLIDE");
    }
}

void PlayScene::questDestroyPenaltyBody(b2Body* body, bool)
{
    TiledSprite* picture = blockPicture(body);
    if (!picture)
        return;
    // The engine lets go of the record before it is deleted, otherwise it would keep a pointer to
    // freed memory.
    if (manager)
        manager->getEngine()->setPenaltyBlock(body, nullptr);
    delete static_cast<BlockRecord*>(picture->getUserData());
    picture->setUserData(nullptr);
    // With the pointer back at 0 a second call for the same body finds no picture and returns, so
    // the record is not deleted twice.
    body->GetUserData().pointer = 0;
    picture->removeFromParentAndCleanup(true);
}

void PlayScene::questHoleCheck(int pocket, int ball)
{
    if (!manager || ball == 0 || pocket < 0 || pocket > 5)
        return;
    // The flag is only ever raised here, so one ball in a closed pocket marks the shot even if
    // others drop correctly. Ball 0 is left out above.
    if (m_questData.pocketOpen[pocket] == 0)
        manager->wrongPocket = true;
}

void PlayScene::questShotStruck()
{
    m_questData.shotsLeft -= 1;
    changeQuestLife();
}

void PlayScene::questEnded(bool cleared)
{
    if (cleared) {
        // The stage data is left alone on a clear, because the clear screen still reads shotsLeft
        // from it. loadPendingStage replaces it later.
        recordQuestProgress();
        return;
    }
    // The stage is read afresh for the next attempt.
    load_q_file(m_stageidx);
    setQuestHole();
    changeQuestLife();
}

void PlayScene::recordQuestProgress()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    SaveData* save = app ? app->getSaveData() : nullptr;
    const int s = m_stageidx;
    const int q = VarList::getInstance()->getSVR_Quest_Cnt();
    // Clearing the last stage moves the index past the end: with 100 stages, s = 99 gives quest
    // index 100 and clear index 99. No next stage is marked pending, and the clear screen hides
    // NEXT for such an index.
    if (s == q - 1) {
        m_stageidx = q;
        if (save) {
            save->setQuestIndex(q);
            save->setClearQuestIndex(q - 1);
        }
        if (app) {
            app->saveSaveData();
            app->setMyWinLose();
        }
        sendSingleAchievement();
        return;
    }
    if (s >= q)
        return;
    m_stageidx = s + 1;
    // Only a first clear moves the saved progress. Replaying stage index 4 with a saved index of
    // 10 changes nothing in the save and sends no achievement, but NEXT still leads on to index 5.
    if (save && save->getQuestIndex() < s + 1) {
        save->setQuestIndex(s + 1);
        save->setClearQuestIndex(s);
        const int cleared = save->getClearQuestIndex();
        // The clear index counts from 0, so a remainder of 9 means every tenth stage: indices 9,
        // 19, 29 are the 10th, 20th and 30th clears.
        if (cleared > 0 && cleared % 10 == 9 && app && app->getReviewPlayCnt() > 0)
            showFullAd();
        if (app) {
            app->saveSaveData();
            app->setMyWinLose();
        }
        // This has to follow the setters, since it reads the clear index back from the save to
        // decide what has been earned.
        sendSingleAchievement();
    }
    // The clear screen shows the stage just cleared; NEXT loads the next one.
    m_nextStagePending = true;
}

void PlayScene::loadPendingStage()
{
    if (!m_nextStagePending)
        return;
    // Cleared before loading, so the stage is read once for each clear. Without a pending stage
    // the data already loaded stays in use.
    m_nextStagePending = false;
    load_q_file(m_stageidx);
    setQuestHole();
    changeQuestLife();
}

// --- Starting a stage, and a stage that cannot be read ---

void PlayScene::startQuestGame()
{
    if (!manager)
        return;
    // Without a readable stage no game is started; the popup's only way on is back to the stage
    // map.
    if (!m_questReady) {
        showQuestLoadError();
        return;
    }
    manager->initGame();
}

void PlayScene::showQuestLoadError()
{
    PopLayer* popup = makePopup("questloaderror");
    if (!popup)
        return;
    popup->hide_Back_Btn();
    popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, 65.0f, this,
                    callfunc_selector(PlayScene::onQuestLoadErrorEnd));
    addLayer(popup, true, 0);
    playSound("POP_WARN");
}

void PlayScene::onQuestLoadErrorEnd()
{
    // The popup's own button has clicked already.
    setTouchEnabled(false);
    hideAd();
    hideMidAd();
    fadeTo(StageScene::scene(), 0.5f);
}
