#pragma once

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

#include "app/VxPlayGameListener.h"

#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Label;
class Node;
class Scene;
class ScrollView;
class Sprite;
class Touch;
} // namespace engine

class TouchSprite;

// The quest mode's map: the numbered stage buttons in a snake of rows of
// three on a board that scrolls vertically (finger drag or mouse wheel), the
// next stage to play highlighted, locked stages shut and cleared ones marked;
// above it a bar with the menu button, up to ten hearts and the recharge
// countdown. Touching an open stage spends a heart and starts it. The board
// is built once; only the hearts change while the map is shown (every second).
// Coordinates are design units, origin lower left; board coordinates start
// at the board's lower left. Main thread only.
class StageScene : public VxLayer, public VxPlayGameListener
{
public:
    // Board geometry: stage i sits in row i / COLUMNS, left to right in even
    // rows and right to left in odd ones, its centre at
    // (column * COLUMN_W + FIRST_X, row * ROW_H + FIRST_Y).
    static constexpr int COLUMNS = 3;
    static constexpr float COLUMN_W = 180.0f;
    static constexpr float ROW_H = 160.0f;
    static constexpr float FIRST_X = 60.0f;
    static constexpr float FIRST_Y = 58.0f;
    // The scroll view, from the screen's lower left.
    static constexpr float VIEW_W = 480.0f;
    static constexpr float VIEW_H = 700.0f;
    // A saved quest index above this opens the map scrolled to it.
    static constexpr int SCROLL_FROM_INDEX = 8;
    static constexpr int HEART_ICONS = 10;
    // Seconds: the fades to the next screen, the back key's delay, the heart refresh.
    static constexpr float FADE_S = 0.5f;
    static constexpr float BACK_DELAY_S = 0.5f;
    static constexpr float TIMER_S = 1.0f;
    // Tags of the children of a stage button.
    static constexpr int TAG_NUMBER = 101;
    static constexpr int TAG_LOCK = 102;
    static constexpr int TAG_CLEAR = 103;
    static constexpr int TAG_ARROW = 104;

    // A scene holding a new map, registered as the main layer; null on failure.
    static engine::Scene* scene();
    static StageScene* create();
    bool init() override;
    // Keeps the menu music going (or starts it) while the map is on stage.
    void onEnter() override;

    // Centre of stage `index`'s button on the board.
    static engine::Vec2 stagePosition(int index);
    // Board height for `count` stages: whole rows.
    static float boardHeightFor(int count);
    // The scroll offset the map opens at for the saved quest index and the
    // number of stages; false: the view's default position.
    static bool startOffset(int questIndex, int count, engine::Vec2& offset);
    // The heart label: "Full" at HEART_ICONS, the countdown "mm:ss" below it,
    // "+n" for the hearts above it.
    static std::string heartText(int hearts, int64_t msToNextHeart);

    // Builds the highlight and the stage buttons on `board`; returns the board height.
    float addStage(engine::Node* board);
    // Shows the saved hearts and refreshes the heart label.
    void onChangeData();
    // Every TIMER_S: adds the hearts that have recharged, then onChangeData.
    void timer(float dt);
    // Starts `stage` (0-based) when a heart can be spent; otherwise nothing.
    void goSingleGame(int stage);
    // The back key's departure, run once BACK_DELAY_S after the key.
    void onKeyBackTimer(float dt);
    // Leaves for the title (once), with the adverts.
    void OnClick_Quit_End();
    // Stops the node's actions and removes it with clean-up; null is ignored.
    void removeObject(engine::Node* node);

    bool onClick_Stage(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool onBackKey() override;

    engine::ScrollView* getScrollView() const { return m_scrollView; }
    engine::Node* getBoard() const { return m_board; }
    engine::Sprite* getHighlight() const { return m_highlight; }
    // In stage order; children of the board.
    const std::vector<TouchSprite*>& getStageButtons() const { return m_buttons; }
    TouchSprite* getMenuButton() const { return m_menuButton; }
    engine::Label* getHeartLabel() const { return m_heartLabel; }
    // Heart icon k (0 ... HEART_ICONS - 1), or null.
    engine::Sprite* getHeart(int k) const;
    int getVisibleHeartCount() const;
    float getBoardHeight() const { return m_boardHeight; }
    // A stage or the title has been asked for; the map takes nothing more.
    bool isLeaving() const { return m_leaving; }

protected:
    StageScene() = default;
    ~StageScene() override;

    void buildTopBar();
    TouchSprite* addStageButton(engine::Node* board, int index, int questIndex, int clearIndex, int count);
    // Shows the stage buttons of the rows in sight and hides the rest.
    void showRowsInView();
    // The touch lies in the visible part of the board (not under the top bar).
    bool inView(engine::Touch* touch) const;
    void fadeTo(engine::Scene* next);

    engine::Label* m_heartLabel = nullptr;      // child of the top bar
    engine::Sprite* m_hearts[HEART_ICONS] = {}; // children of the top bar
    std::vector<TouchSprite*> m_buttons;        // children of the board
    engine::Sprite* m_highlight = nullptr;      // child of the board
    float m_boardHeight = 0.0f;
    engine::Node* m_board = nullptr;            // the scroll view's container
    engine::ScrollView* m_scrollView = nullptr; // child of the map
    TouchSprite* m_menuButton = nullptr;        // child of the top bar
    bool m_leaving = false;
};
