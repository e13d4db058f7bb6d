/*
 * Lets the player pick an opponent, a computer level and a game, then hands the choice to the
 * owner's callback. initWith checks the starting choice, builds the headings and buttons and calls
 * refresh. After that a tap runs through onClick_Option to pick, which changes m_choice and has
 * refresh redraw what differs, or goes on to play. Everything drawn as picked is derived from
 * m_choice, while m_level keeps the computer's level even when a friend is picked.
 */
#include "scenes/MatchChooser.h"

#include "ui/ClickRule.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

namespace {

// One button of the panel: its pictures and its place. A row must stand at the number of its tag,
// so a new tag needs its row at the same position; row 0 is empty because the tags begin at 1.
struct Option
{
    const char* plain;
    const char* picked; // null: the button has one form
    float x, y;         // panel space
};

// Indexed by tag.
const Option OPTIONS[MatchChooser::TAG_COUNT] = {
    {nullptr, nullptr, 0.0f, 0.0f},
    {"title/pick_friend.png", "title/pick_friend_on.png", 110.0f, 340.0f},
    {"title/pick_computer.png", "title/pick_computer_on.png", 310.0f, 340.0f},
    {"title/pick_easy.png", "title/pick_easy_on.png", 86.0f, 272.0f},
    {"title/pick_medium.png", "title/pick_medium_on.png", 210.0f, 272.0f},
    {"title/pick_hard.png", "title/pick_hard_on.png", 334.0f, 272.0f},
    {"title/pick_8ball.png", "title/pick_8ball_on.png", 110.0f, 154.0f},
    {"title/pick_9ball.png", "title/pick_9ball_on.png", 310.0f, 154.0f},
    {"title/pick_play.png", nullptr, 210.0f, 62.0f},
};

// Shares its index with HEADING_KEY: 0 is the opponent half above the rule, 1 the game half below
// it.
constexpr float HEADING_Y[2] = {392.0f, 206.0f};
const char* const HEADING_KEY[2] = {"choose_opponent", "choose_game"};
// The line between the two halves of the panel.
constexpr float RULE_Y = 232.0f;
constexpr float RULE_WIDTH = 340.0f;
const engine::Color3B INK(74, 44, 20);

std::string tableString(const char* key)
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    return manager ? manager->getstringData(key) : "";
}

void playClick()
{
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->playSoundEffect("BTN_CLICK");
}

} // namespace

MatchChooser* MatchChooser::create(const MatchChoice& choice, PlayFunc onPlay)
{
    auto* chooser = new MatchChooser();
    // initWith runs only after init has succeeded, because it needs the panel.
    const bool made = chooser->init() && chooser->initWith(choice, std::move(onPlay));
    return engine::autoreleaseIf(chooser, made);
}

bool MatchChooser::initWith(const MatchChoice& choice, PlayFunc onPlay)
{
    if (!getPanel())
        return false;
    m_onPlay = std::move(onPlay);
    // The two fields are checked separately: an unknown opponent becomes a friend and an unknown
    // game 8-ball, without touching the other field.
    m_choice.opponent = MatchChoice::validOpponent(choice.opponent) ? choice.opponent : OPPONENT_FRIEND;
    m_choice.gameKind = MatchChoice::validGameKind(choice.gameKind) ? choice.gameKind : MatchChoice::GAME_8_BALL;
    // When the starting choice is a friend, the COMPUTER button will pick level 0, which is easy.
    m_level = m_choice.againstComputer() ? m_choice.computerLevel() : 0;
    setPopSize(WIDTH, HEIGHT);
    setMessage("");

    for (int i = 0; i < 2; ++i) {
        m_headings[i] = engine::Label::create(tableString(HEADING_KEY[i]), "", HEADING_FONT_SIZE, WIDTH - 100.0f,
                                              engine::TextHAlignment::CENTER);
        // A heading that could not be made is left out and its entry stays null; the popup works
        // without it.
        if (!m_headings[i])
            continue;
        m_headings[i]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_headings[i]->setPosition(WIDTH / 2, HEADING_Y[i]);
        m_headings[i]->setColor(INK);
        getPanel()->addChild(m_headings[i], 7);
    }
    if (engine::LayerColor* rule = engine::LayerColor::create(engine::Color4B(122, 67, 32, 90), RULE_WIDTH, 2.0f)) {
        rule->setPosition((WIDTH - RULE_WIDTH) / 2, RULE_Y);
        getPanel()->addChild(rule, 6);
    }
    for (int tag = TAG_FRIEND; tag < TAG_COUNT; ++tag)
        m_buttons[tag] = addOption(tag, OPTIONS[tag].x, OPTIONS[tag].y);
    refresh();
    return true;
}

TouchSprite* MatchChooser::addOption(int tag, float x, float y)
{
    TouchSprite* button =
        TouchSprite::create(OPTIONS[tag].plain, nullptr, nullptr, this, click_selector(MatchChooser::onClick_Option));
    if (!button)
        return nullptr;
    button->setSelectedImageAutoCreate();
    button->setTag(tag);
    button->setPosition(x, y);
    getPanel()->addChild(button, Z_YES);
    return button;
}

TouchSprite* MatchChooser::getButton(int tag) const
{
    return (tag > 0 && tag < TAG_COUNT) ? m_buttons[tag] : nullptr;
}

bool MatchChooser::isPicked(int tag) const
{
    return tag > 0 && tag < TAG_COUNT && m_picked[tag];
}

void MatchChooser::refresh()
{
    const bool computer = m_choice.againstComputer();
    // -1 equals none of the levels, so with a friend picked no level button is drawn as picked.
    const int level = computer ? m_choice.computerLevel() : -1;
    bool picked[TAG_COUNT] = {};
    picked[TAG_FRIEND] = !computer;
    picked[TAG_COMPUTER] = computer;
    picked[TAG_EASY] = level == 0;
    picked[TAG_MEDIUM] = level == 1;
    picked[TAG_HARD] = level == 2;
    picked[TAG_8_BALL] = m_choice.gameKind == MatchChoice::GAME_8_BALL;
    picked[TAG_9_BALL] = m_choice.gameKind == MatchChoice::GAME_9_BALL;
    for (int tag = TAG_FRIEND; tag < TAG_COUNT; ++tag) {
        TouchSprite* button = m_buttons[tag];
        // Pictures are swapped only where the state changed. The buttons start plain and m_picked
        // starts all false, so for a friend and 8-ball the first refresh swaps just those two. A
        // button that is null or has a single form only gets its flag updated.
        if (!button || !OPTIONS[tag].picked || m_picked[tag] == picked[tag]) {
            m_picked[tag] = picked[tag];
            continue;
        }
        m_picked[tag] = picked[tag];
        if (engine::Sprite* image = engine::Sprite::create(picked[tag] ? OPTIONS[tag].picked : OPTIONS[tag].plain)) {
            button->setNormalImage(image);
            button->setSelectedImageAutoCreate();
        }
    }
    for (int tag : {TAG_EASY, TAG_MEDIUM, TAG_HARD})
        if (m_buttons[tag])
            m_buttons[tag]->setOpacity(computer ? 255 : QUIET_OPACITY);
}

void MatchChooser::pick(int tag)
{
    switch (tag) {
    case TAG_FRIEND:
        m_choice.opponent = OPPONENT_FRIEND;
        break;
    case TAG_COMPUTER:
        // Relies on the computer opponents being numbered in a row from easy: a remembered level
        // of 2 gives OPPONENT_COMPUTER_EASY + 2, which is hard.
        m_choice.opponent = OPPONENT_COMPUTER_EASY + m_level;
        break;
    case TAG_EASY:
    case TAG_MEDIUM:
    case TAG_HARD:
        // The three level tags must stay consecutive in OptionTag: TAG_HARD is 5 and TAG_EASY is
        // 3, so hard gives level 2.
        m_level = tag - TAG_EASY;
        m_choice.opponent = OPPONENT_COMPUTER_EASY + m_level;
        break;
    case TAG_8_BALL:
        m_choice.gameKind = MatchChoice::GAME_8_BALL;
        break;
    case TAG_9_BALL:
        m_choice.gameKind = MatchChoice::GAME_9_BALL;
        break;
    case TAG_PLAY:
        play();
        // The popup is closed by now, so its buttons are not refreshed.
        return;
    default:
        return;
    }
    refresh();
}

void MatchChooser::play()
{
    if (isClosed())
        return;
    // The popup goes first: closing it gives the screen below its touches
    // back, and the owner's start takes them away again.
    retain();
    // The choice and the callback are copied before closing, so the call below does not depend on
    // the popup's own state.
    const MatchChoice choice = m_choice;
    PlayFunc onPlay = m_onPlay;
    OnClick_Hide_End();
    if (onPlay)
        onPlay(choice);
    // This may delete the chooser, so no member may be used after it.
    release();
}

bool MatchChooser::onClick_Option(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    // One handler serves all the option buttons and tells them apart by tag. The rule object is a
    // local, so claims can still be asked after pick has closed the popup.
    const ClickRule click(isTouchEnabled(), phase, inside);
    if (!click.due() || isClosed())
        return click.claims();
    playClick();
    pick(tag);
    return click.claims();
}
