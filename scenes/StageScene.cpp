/*
 * Builds the scrolling quest map and turns a tap on an open stage into a started game. init lays
 * down the map, fills the board through addStage, wraps it in a scroll view, and adds the top bar.
 * From then on a one-second timer credits recharged hearts and redraws them, while scrolling calls
 * showRowsInView to hide distant buttons. The ways out, goSingleGame and OnClick_Quit_End, share
 * `m_leaving`, which is set once the next scene exists and stops a second departure. Progress and
 * hearts are read from SaveData, which may be absent.
 */
#include "scenes/StageScene.h"

#include "scenes/PlayScene.h"
#include "scenes/TitleScene.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "match/GameSt.h"

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/VarList.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TransitionFade.h"

#include "host/HostBridge.h"

#include <algorithm>
#include <cstdio>

namespace {

// The keys name the scheduled callbacks, so each can be cancelled alone and a waiting back key can
// be detected.
constexpr const char* TIMER_KEY = "stageHeartTimer";
constexpr const char* BACK_KEY = "stageBackKey";

// Layers of the screen and of the board.
constexpr int Z_MAP = 0;
// Above the map, so that stages scrolled up pass beneath the bar.
constexpr int Z_TOP_BAR = 10;
constexpr int Z_HIGHLIGHT = 0;
constexpr int Z_BUTTONS = 1;
constexpr int Z_ON_BUTTON = 1;

const engine::Color3B DISABLED_TINT(128, 128, 128);
const engine::Color3B NUMBER_COLOR(128, 64, 64);
constexpr float NUMBER_SIZE = 30.0f;
constexpr float HEART_LABEL_SIZE = 20.0f;
// On the top bar.
const engine::Vec2 MENU_POSITION(54.0f, 79.0f);
const engine::Vec2 HEART_LABEL_POSITION(420.0f, 33.0f);
// Icon k is centred at 33 + 35k: the first at 33, the tenth at 348, left of the label that ends at
// 420.
constexpr float HEART_X0 = 33.0f;
constexpr float HEART_DX = 35.0f;
constexpr float HEART_Y = 31.0f;
// Height of the clear mark in its button.
constexpr float CLEAR_Y = 20.0f;

// Null without an app; callers then show a fresh map or do nothing.
SaveData* saveData()
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    return app ? app->getSaveData() : nullptr;
}

void playClick()
{
    if (AppManager* app = AppManager::sharedAppManagerIfExists())
        app->playSoundEffect("BTN_CLICK");
}

} // namespace

engine::Scene* StageScene::scene()
{
    return sceneWith(create());
}

StageScene* StageScene::create()
{
    return engine::autoreleaseIfInit(new StageScene());
}

StageScene::~StageScene()
{
    // Both callbacks capture `this` and must not outlive it.
    unschedule(TIMER_KEY);
    unschedule(BACK_KEY);
    m_buttons.clear();
}

// --- Geometry ---

engine::Vec2 StageScene::stagePosition(int index)
{
    int row = index / COLUMNS;
    int column = index % COLUMNS;
    // Odd rows run backwards, so consecutive stages are always neighbours. Index 2 sits at (420,
    // 58); index 3 is row 1, column 0 turned into 2, at (420, 218), right above it.
    if (row % 2 == 1)
        column = COLUMNS - 1 - column;
    return engine::Vec2(float(column) * COLUMN_W + FIRST_X, float(row) * ROW_H + FIRST_Y);
}

float StageScene::boardHeightFor(int count)
{
    if (count <= 0)
        return 0.0f;
    // Rounds up to whole rows: 7 stages give (7 + 2) / 3 = 3 rows, 480 units high.
    return float((count + COLUMNS - 1) / COLUMNS) * ROW_H;
}

bool StageScene::startOffset(int questIndex, int count, engine::Vec2& offset)
{
    if (questIndex <= SCROLL_FROM_INDEX || count <= 0)
        return false;
    int row = questIndex / COLUMNS;
    int lastRow = (count - 1) / COLUMNS;
    // The view holds 700 / 160, a little over four rows, and starts one row below the current one.
    // That needs at least three rows above it, or the view would run past the board's end. With 30
    // stages, index 10 is row 3 of 0 to 9 and gives -320; index 25 is row 8 and gives 700 - 1600 =
    // -900.
    if (row < lastRow - 2)
        offset = engine::Vec2(0.0f, float(1 - row) * ROW_H); // the row below the current one at the bottom
    else
        offset = engine::Vec2(0.0f, VIEW_H - boardHeightFor(count)); // the top end
    return true;
}

std::string StageScene::heartText(int hearts, int64_t msToNextHeart)
{
    char text[32];
    if (hearts == HEART_ICONS)
        return "Full";
    if (hearts > HEART_ICONS) {
        std::snprintf(text, sizeof text, "+%d", hearts - HEART_ICONS);
        return text;
    }
    // Whole seconds, rounded down and never negative: 125900 ms become 125 s, shown as "02:05".
    // Minutes are not carried into hours, so 3600 s read "60:00".
    int64_t seconds = std::max<int64_t>(0, msToNextHeart) / 1000;
    // The casts match the format, as int64_t is not long long on every platform.
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// --- Building ---

void StageScene::onEnter()
{
    VxLayer::onEnter();
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playMenuMusic();
}

bool StageScene::init()
{
    if (!VxLayer::init())
        return false;
    m_leaving = false;

    engine::Node* map = engine::Sprite::create("stage/map.png");
    if (!map)
        map = engine::Node::create();
    // With its anchor at the lower left, the map's child coordinates equal screen coordinates.
    map->setAnchorPoint(engine::Vec2());
    map->setPosition(0.0f, 0.0f);
    addChild(map, Z_MAP);

    // The board starts with no height, because only addStage knows the number of rows; the content
    // size set below uses its result.
    engine::LayerColor* board = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), VIEW_W, 0.0f);
    if (!board)
        return false;
    m_board = board;
    m_boardHeight = addStage(board);

    m_scrollView = engine::ScrollView::create(engine::Size(VIEW_W, VIEW_H), board);
    if (!m_scrollView)
        return false;
    m_scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_scrollView->setContentSize(engine::Size(VIEW_W, m_boardHeight));
    m_scrollView->setPosition(0.0f, 0.0f);
    m_scrollView->setScrollCallback([this](engine::ScrollView*) { showRowsInView(); });
    map->addChild(m_scrollView);

    SaveData* save = saveData();
    engine::Vec2 offset;
    if (save && startOffset(save->getQuestIndex(), VarList::getInstance()->getSVR_Quest_Cnt(), offset))
        m_scrollView->setContentOffset(offset, false);
    // Called once by hand, so rows out of sight are hidden before any scrolling happens.
    showRowsInView();

    // The bar comes before onChangeData, which fills the icons and the label made here.
    buildTopBar();
    // Hearts that came due while the map was away arrive before the first
    // picture, so the icons and the countdown agree from the start.
    if (save)
        save->checkChargeTime();
    onChangeData();

    schedule([this](float dt) { timer(dt); }, TIMER_S, TIMER_KEY);
    sendTrackerScreenInfo("STAGE");
    return true;
}

float StageScene::addStage(engine::Node* board)
{
    if (!board)
        return 0.0f;
    m_highlight = engine::Sprite::create("stage/sellect.png");
    if (m_highlight) {
        m_highlight->setPosition(0.0f, 0.0f);
        board->addChild(m_highlight, Z_HIGHLIGHT);
    }

    SaveData* save = saveData();
    // Without a save only the first stage is open and none is marked as cleared.
    int questIndex = save ? save->getQuestIndex() : 0;
    int clearIndex = save ? save->getClearQuestIndex() : -1;
    int count = std::max(0, VarList::getInstance()->getSVR_Quest_Cnt());
    // The list holds plain pointers; the board keeps the buttons alive as its children.
    m_buttons.clear();
    m_buttons.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // A button that cannot be made is left out, so a place in the list need not equal the
        // stage index. The button's tag carries the index instead.
        if (TouchSprite* button = addStageButton(board, i, questIndex, clearIndex, count))
            m_buttons.push_back(button);
    }

    if (m_highlight) {
        if (count > 0) {
            // Past the last stage the highlight stays on it; a bad negative index shows the first.
            int current = std::clamp(questIndex, 0, count - 1);
            m_highlight->setPosition(stagePosition(current));
        } else {
            m_highlight->setVisible(false);
        }
    }
    return boardHeightFor(count);
}

TouchSprite* StageScene::addStageButton(engine::Node* board, int index, int questIndex, int clearIndex, int count)
{
    TouchSprite* button =
        TouchSprite::create("stage/stage.png", nullptr, nullptr, this, click_selector(StageScene::onClick_Stage));
    if (!button)
        return nullptr;
    button->setSelectedImageAutoCreate();
    if (engine::Sprite* normal = button->getNormalImage()) {
        // The disabled look is a second sprite on the same texture and rectangle, tinted grey, so
        // it needs no picture of its own.
        if (engine::Sprite* disabled =
                engine::Sprite::createWithTexture(normal->getTexture(), normal->getTextureRect())) {
            disabled->setColor(DISABLED_TINT);
            button->setDisabledImage(disabled);
        }
    }
    button->setPosition(stagePosition(index));
    const engine::Size size = button->getContentSize();
    const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);

    if (engine::Label* number = engine::Label::create(std::to_string(index + 1), "", NUMBER_SIZE)) {
        number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        number->setColor(NUMBER_COLOR);
        number->setPosition(centre);
        button->addChild(number, Z_ON_BUTTON, TAG_NUMBER);
    }
    // With questIndex 4 and clearIndex 3, indices 0 to 3 are open and marked cleared, 4 is open
    // and unmarked, and 5 onwards are locked and disabled.
    if (questIndex < index) {
        if (engine::Sprite* lock = engine::Sprite::create("stage/lock.png")) {
            lock->setPosition(centre);
            button->addChild(lock, Z_ON_BUTTON + 1, TAG_LOCK);
        }
        button->setEnabled(false);
    } else if (clearIndex >= index) {
        if (engine::Sprite* clear = engine::Sprite::create("stage/clear.png")) {
            clear->setPosition(size.width / 2.0f, CLEAR_Y);
            button->addChild(clear, Z_ON_BUTTON + 1, TAG_CLEAR);
        }
    }

    // The last stage has no successor and so no arrow.
    if (index < count - 1) {
        const bool oddRow = (index / COLUMNS) % 2 == 1;
        engine::Sprite* arrow = nullptr;
        // Index 2 ends a row, as 3 % 3 is 0, and points up; indices 0 and 1 point along the row.
        if ((index + 1) % COLUMNS != 0) {
            // Along the row, towards the next stage.
            arrow = engine::Sprite::create("stage/arrow_h.png");
            // In even rows the arrow begins at the button's right edge; in odd rows it is flipped
            // and ends at the left edge, following the snake.
            if (arrow && !oddRow) {
                arrow->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
                arrow->setPosition(size.width, size.height / 2.0f);
            } else if (arrow) {
                arrow->setFlipX(true);
                arrow->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
                arrow->setPosition(0.0f, size.height / 2.0f);
            }
        } else {
            // Up to the row above.
            arrow = engine::Sprite::create("stage/arrow_v.png");
            if (arrow) {
                arrow->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
                arrow->setPosition(size.width / 2.0f, size.height);
            }
        }
        if (arrow)
            button->addChild(arrow, Z_ON_BUTTON, TAG_ARROW);
    }

    // The index goes in as the tag; onClick_Stage hands its tag on to goSingleGame as the stage.
    board->addChild(button, Z_BUTTONS, index);
    return button;
}

void StageScene::buildTopBar()
{
    engine::Node* bar = engine::Sprite::create("stage/top_info.png");
    if (!bar)
        bar = engine::Node::create();
    // Anchored at its top left corner, the bar hangs down from y 800 whatever the height of its
    // picture.
    bar->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    bar->setPosition(0.0f, 800.0f);
    addChild(bar, Z_TOP_BAR);

    m_menuButton =
        TouchSprite::create("stage/button_menu.png", nullptr, nullptr, this, click_selector(StageScene::onClick_Menu));
    if (m_menuButton) {
        m_menuButton->setSelectedImageAutoCreate();
        m_menuButton->setPosition(MENU_POSITION);
        bar->addChild(m_menuButton, 1);
    }
    for (int k = 0; k < HEART_ICONS; ++k) {
        m_hearts[k] = engine::Sprite::create("stage/hart.png");
        if (!m_hearts[k])
            continue;
        m_hearts[k]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_hearts[k]->setPosition(HEART_X0 + HEART_DX * float(k), HEART_Y);
        // Hidden until onChangeData has counted the hearts.
        m_hearts[k]->setVisible(false);
        bar->addChild(m_hearts[k], 1);
    }
    m_heartLabel = engine::Label::create("", "", HEART_LABEL_SIZE);
    if (m_heartLabel) {
        m_heartLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        m_heartLabel->setColor(engine::Color3B(255, 255, 255));
        m_heartLabel->setPosition(HEART_LABEL_POSITION);
        bar->addChild(m_heartLabel, 1);
    }
}

void StageScene::showRowsInView()
{
    if (!m_scrollView)
        return;
    // Drawing hundreds of stages a frame is what made the map slow; only the
    // rows in sight are shown. A row's margin covers the plates' halves and
    // the arrows that reach into the next row.
    const float bottom = -m_scrollView->getContentOffset().y - ROW_H;
    // The offset is negative once the board has moved down. At -320 the limits are 160 and 1180,
    // so rows 1 (centre 218) to 7 (centre 1178) are shown.
    const float top = -m_scrollView->getContentOffset().y + m_scrollView->getViewSize().height + ROW_H;
    for (TouchSprite* button : m_buttons) {
        const float y = button->getPosition().y;
        button->setVisible(y >= bottom && y <= top);
    }
}

// --- Hearts ---

void StageScene::onChangeData()
{
    SaveData* save = saveData();
    int hearts = save ? save->getHeartCnt() : 0;
    // Hearts beyond the ten icons appear only in the label: 12 hearts light all ten and read "+2".
    int shown = std::clamp(hearts, 0, int(HEART_ICONS));
    for (int k = 0; k < HEART_ICONS; ++k)
        if (m_hearts[k])
            m_hearts[k]->setVisible(k < shown);
    if (m_heartLabel) {
        // The count was read above, before this call. init and timer therefore run checkChargeTime
        // first, so a heart due by then is already in the count.
        int64_t msToNext = hearts < HEART_ICONS && save ? save->checkChargeTime() : 0;
        m_heartLabel->setString(heartText(hearts, msToNext));
    }
}

void StageScene::timer(float)
{
    if (SaveData* save = saveData())
        save->checkChargeTime();
    onChangeData();
}

engine::Sprite* StageScene::getHeart(int k) const
{
    return k >= 0 && k < HEART_ICONS ? m_hearts[k] : nullptr;
}

int StageScene::getVisibleHeartCount() const
{
    int shown = 0;
    for (engine::Sprite* heart : m_hearts)
        if (heart && heart->isVisible())
            ++shown;
    return shown;
}

// --- Buttons ---

bool StageScene::inView(engine::Touch* touch) const
{
    if (!m_scrollView || !touch)
        return false;
    const engine::Size& view = m_scrollView->getViewSize();
    // Measured in the scroll view's own space, so the answer does not depend on how far the board
    // has moved.
    return engine::Rect(engine::Vec2(), view).containsPoint(m_scrollView->convertTouchToNodeSpace(touch));
}

// Runs for each phase of a touch on a stage button. ClickRule decides from the phase and position
// whether the touch is claimed and whether the click is due; the view and scrolling checks can
// still turn it down before the stage starts.
bool StageScene::onClick_Stage(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.claims())
        return false;
    // A stage scrolled under the top bar is out of sight: the bar's button takes the touch.
    if (phase == CLICK_BEGAN && !inView(touch))
        return false;
    // A touch that drags the board (or stops it gliding) is for scrolling, not for the stage.
    if (m_scrollView && m_scrollView->isTouchScrolling()) {
        // The button may already look pressed when the drag begins, so that look is taken back
        // before the touch is given up.
        if (auto* button = dynamic_cast<TouchSprite*>(sender))
            button->unselected();
        return false;
    }
    if (click.due()) {
        playClick();
        goSingleGame(tag);
    }
    return click.claims();
}

void StageScene::goSingleGame(int stage)
{
    SaveData* save = saveData();
    // useHeart stands last because it spends: a map already leaving, or one without a save, stops
    // before it.
    if (m_leaving || !save || !save->useHeart())
        return;
    // No further tap or waiting back key may start another departure while the game scene is
    // built.
    setTouchEnabled(false);
    unschedule(BACK_KEY);
    engine::Scene* play = PlayScene::scene(MatchSetup::quest(stage));
    if (!play) {
        setTouchEnabled(true);
        return;
    }
    // Set only once the scene exists, so a failed build leaves the map in use.
    m_leaving = true;
    fadeTo(play);
    sendTrackerInfo("STAGE", "ITEM", "USE", "HEART", 1);
}

bool StageScene::onClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (click.due()) {
        playClick();
        OnClick_Quit_End();
    }
    return click.claims();
}

// --- Leaving ---

bool StageScene::onBackKey()
{
    // False tells the caller that the key was not taken, as when touches are off during a
    // departure.
    if (!isTouchEnabled() || !isEntered())
        return false;
    // A second press while the first departure waits changes nothing.
    if (!m_leaving && !isScheduled(BACK_KEY))
        scheduleOnce([this](float dt) { onKeyBackTimer(dt); }, BACK_DELAY_S, BACK_KEY);
    return true;
}

void StageScene::onKeyBackTimer(float)
{
    unschedule(BACK_KEY);
    OnClick_Quit_End();
}

void StageScene::OnClick_Quit_End()
{
    // The menu button and the delayed back key both end here; whichever comes second finds the
    // flag set, and no second advert or scene follows.
    if (m_leaving)
        return;
    showAd(0);
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (app && app->getReviewPlayCnt() > 0)
        showFullAd();
    engine::Scene* title = TitleScene::scene();
    // `m_leaving` is still false at this point, so the player can try again.
    if (!title)
        return;
    m_leaving = true;
    setTouchEnabled(false);
    unschedule(BACK_KEY);
    fadeTo(title);
}

void StageScene::fadeTo(engine::Scene* next)
{
    engine::Director* director = engine::Director::getInstance();
    // If the fade cannot be made, the next scene replaces this one directly.
    if (engine::TransitionFade* fade = engine::TransitionFade::create(FADE_S, next))
        director->replaceScene(fade);
    else
        director->replaceScene(next);
}

void StageScene::removeObject(engine::Node* node)
{
    if (!node)
        return;
    node->stopAllActions();
    // Removal comes last, as it may free the node.
    node->removeFromParentAndCleanup(true);
}
