/*
 * Shows short hints over the table, one at a time, picked by the game state and by what the player
 * has already seen. update() runs the whole cycle: it watches for a state change, ages and fades
 * the hint on show, waits out a gap, then picks the next unseen hint for the state. The seen marks
 * live in AppManager, so nothing is shown without it. A touch starts the fade early but is not
 * taken from the controls beneath.
 */
#include "scenes/FirstHints.h"

#include "match/GameSt.h"

#include "app/AppManager.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace {

constexpr float FONT_SIZE = 17.0f;
constexpr float PAD_X = 10.0f;
constexpr float PAD_Y = 6.0f;
constexpr float TABLE_WIDTH = 380.0f;  // px: wraps a long translation on the table
constexpr float COLUMN_WIDTH = 300.0f; // px: left of the HUD column
constexpr float COLUMN_RIGHT = 408.0f; // px: a column hint's right edge, clear of its button
constexpr uint8_t PLATE_ALPHA = 190;

// The order matters: update() shows the first entry not yet seen.
constexpr int AIM_HINTS[] = {FirstHints::HINT_AIM_DRAG, FirstHints::HINT_POWER, FirstHints::HINT_AIM_TAP_BALL,
                             FirstHints::HINT_FINE_AIM, FirstHints::HINT_SPIN};
constexpr int BALL_IN_HAND_HINTS[] = {FirstHints::HINT_BALL_IN_HAND};
constexpr int POCKET_HINTS[] = {FirstHints::HINT_POCKET_CALL};

bool inColumn(int hint)
{
    return hint == FirstHints::HINT_POWER || hint == FirstHints::HINT_FINE_AIM || hint == FirstHints::HINT_SPIN;
}

} // namespace

// A failed hint is deleted directly, as it has not been handed to the autorelease pool yet.
FirstHints* FirstHints::create(StateSource state, LocalTurn localTurn)
{
    FirstHints* hints = new FirstHints();
    if (!hints->init(std::move(state), std::move(localTurn))) {
        delete hints;
        return nullptr;
    }
    hints->autorelease();
    return hints;
}

bool FirstHints::init(StateSource state, LocalTurn localTurn)
{
    if (!engine::Node::init())
        return false;
    m_state = std::move(state);
    m_localTurn = std::move(localTurn);
    m_plate = engine::LayerColor::create(engine::Color4B(20, 24, 30, PLATE_ALPHA));
    m_label = engine::Label::create("", "", FONT_SIZE, TABLE_WIDTH, engine::TextHAlignment::CENTER);
    if (!m_plate || !m_label)
        return false;
    // A colour layer is otherwise placed by its lower left corner; with this the plate centres on
    // the same point as the label.
    m_plate->setIgnoreAnchorPointForPosition(false);
    m_plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(m_plate, 0);
    m_label->setColor(engine::Color3B(255, 236, 170));
    m_label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(m_label, 1);
    // Lets the one setOpacity() call on this node fade the plate and the label together.
    setCascadeOpacityEnabled(true);
    // Also starts the gap timer, so the first hint does not appear at once.
    hide();
    scheduleUpdate();
    return true;
}

const char* FirstHints::textKey(int hint)
{
    switch (hint) {
    case HINT_AIM_DRAG:
        return "hint_aim_drag";
    case HINT_POWER:
        return "hint_power";
    case HINT_AIM_TAP_BALL:
        return "hint_aim_tap";
    case HINT_FINE_AIM:
        return "hint_fine_aim";
    case HINT_SPIN:
        return "hint_spin";
    case HINT_BALL_IN_HAND:
        return "hint_ball_in_hand";
    case HINT_POCKET_CALL:
        return "hint_pocket_call";
    default:
        return "";
    }
}

engine::Vec2 FirstHints::placeFor(int hint)
{
    // The HUD column's buttons sit at x 444: the power gauge at y 180, the
    // fine-aim button at 114, the spin button at 33.
    switch (hint) {
    case HINT_POWER:
        return engine::Vec2(COLUMN_RIGHT, 250.0f);
    case HINT_FINE_AIM:
        return engine::Vec2(COLUMN_RIGHT, 114.0f);
    case HINT_SPIN:
        return engine::Vec2(COLUMN_RIGHT, 40.0f);
    default:
        return engine::Vec2(207.0f, 330.0f); // the table between the rack and the cue ball
    }
}

// Points the caller at a constant list and returns its length; a state without hints gives null
// and 0, so the caller's loop does not run.
int FirstHints::hintsFor(int state, const int*& hints)
{
    switch (state) {
    case GST_AIM:
        hints = AIM_HINTS;
        return static_cast<int>(std::size(AIM_HINTS));
    case GST_MOVE_BALL:
        hints = BALL_IN_HAND_HINTS;
        return 1;
    case GST_CHOOSE_POCKET:
        hints = POCKET_HINTS;
        return 1;
    default:
        hints = nullptr;
        return 0;
    }
}

// Without a manager or a text it returns early, leaving the hint unmarked and the node as it was.
void FirstHints::show(int hint)
{
    if (AppManager* app = AppManager::sharedAppManagerIfExists()) {
        const char* text = app->getstringData(textKey(hint));
        if (!text || !*text)
            return;
        // Remembered as soon as it shows: a hint a player saw is never repeated.
        app->setHintSeen(hint, true);
        // One line when it fits, wrapped within the room it has when it does not.
        const float room = inColumn(hint) ? COLUMN_WIDTH : TABLE_WIDTH;
        // Lifts the wrap an earlier hint may have left, so that the width measured next is that of
        // the unbroken text.
        m_label->setWidth(0.0f);
        m_label->setString(text);
        if (m_label->getContentSize().width > room)
            m_label->setWidth(room);
    } else {
        return;
    }
    // Read after any wrapping, because the plate has to fit the final shape.
    const engine::Size size = m_label->getContentSize();
    m_plate->changeWidthAndHeight(size.width + 2 * PAD_X, size.height + 2 * PAD_Y);
    engine::Vec2 place = placeFor(hint);
    // Turns the right edge into a centre: a text 200 wide gives 408 - 100 - 10 = 298, and the
    // plate, 220 wide, ends at 408 again.
    if (inColumn(hint))
        place.x -= size.width / 2 + PAD_X;
    m_plate->setPosition(place.x, place.y);
    m_label->setPosition(place.x, place.y);
    m_shown = hint;
    m_age = 0.0f;
    // A negative value means that no fade is running; dismiss() and update() both test for it.
    m_fadeLeft = -1.0f;
    setOpacity(255);
    setVisible(true);
}

void FirstHints::hide()
{
    m_shown = -1;
    m_fadeLeft = -1.0f;
    setVisible(false);
    m_wait = GAP_TIME;
}

// Leaves a running fade alone, so repeated touches cannot restart it and keep the hint up.
void FirstHints::dismiss()
{
    if (m_shown >= 0 && m_fadeLeft < 0.0f)
        m_fadeLeft = FADE_TIME;
}

void FirstHints::update(float dt)
{
    const int state = m_state ? m_state() : GST_NONE;
    // Comes before the ageing below, so a hint that belongs to the old state begins to fade in
    // this same frame.
    if (state != m_lastState) {
        m_lastState = state;
        dismiss();
    }
    if (m_shown >= 0) {
        m_age += dt;
        if (m_fadeLeft < 0.0f && m_age >= SHOW_TIME)
            m_fadeLeft = FADE_TIME;
        if (m_fadeLeft >= 0.0f) {
            m_fadeLeft -= dt;
            // The opacity follows the time left: half of FADE_TIME gives 127. Testing for zero
            // first keeps a negative value out of the conversion.
            if (m_fadeLeft <= 0.0f)
                hide();
            else
                setOpacity(static_cast<uint8_t>(255.0f * m_fadeLeft / FADE_TIME));
        }
        return;
    }
    // Counts down only while nothing is shown, so the gap runs from the end of one hint to the
    // next.
    if (m_wait > 0.0f) {
        m_wait -= dt;
        return;
    }
    AppManager* app = AppManager::sharedAppManagerIfExists();
    // An empty m_localTurn counts as the local player's turn.
    if (!app || (m_localTurn && !m_localTurn()))
        return;
    const int* hints = nullptr;
    const int count = hintsFor(state, hints);
    for (int i = 0; i < count; ++i)
        if (!app->getHintSeen(hints[i])) {
            show(hints[i]);
            return;
        }
}

void FirstHints::onEnter()
{
    engine::Node::onEnter();
    // The last argument leaves touches unswallowed, so they go on to the table and the buttons.
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY, false);
}

void FirstHints::onExit()
{
    // The director may already be gone during shutdown, and then there is nothing to unregister
    // from.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getTouchDispatcher()->removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
    engine::Node::onExit();
}

bool FirstHints::onTouchBegan(engine::Touch*)
{
    // Returning false below declines the touch, so its later moves do not come here.
    dismiss();
    return false;
}
