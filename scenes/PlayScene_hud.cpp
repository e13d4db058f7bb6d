// The play scene's HUD: building it, the power gauge, spin panel, aim
// precision, pocket choice, ball placed button, turn timers, pocketed-ball
// rows and the pocketing animation.
#include "scenes/PlayScene.h"

#include "scenes/FirstBallSign.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>

#include "ui/ClickRule.h"
#include "ui/TiledSprite.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/PlayerDataInfo.h"
#include "app/utils.h"

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CallFunc.h"
#include "engine/FileUtils.h"
#include "engine/DelayTime.h"
#include "engine/FadeActions.h"
#include "engine/Label.h"
#include "engine/MoveActions.h"
#include "engine/Repeat.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TintActions.h"
#include "engine/Touch.h"

#include "host/HostBridge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Distance of the player label's centre below the top of its HUD panel.
constexpr float PLAYER_LABEL_TOP = 14.0f;
// Panel y of the middle band, where the 8-ball rows of balls stand (scene 741-771).
constexpr float FIRST_BALL_Y = 36.0f;
// The online record row of a panel: the name, then WIN and its count, then
// LOSE and its count, laid from the panel's right edge with room for
// three-digit counts; the icons are drawn smaller than their pictures and the
// name shrinks to the room left, so that nothing overlaps in the 230 wide
// panel. The row stands above the flag (panel y 16-48).
constexpr float RECORD_ROW_Y = 59.0f; // panel y of the row's middle
constexpr float NAME_X = 8.0f;        // left end of the name
constexpr float RECORD_MARGIN = 4.0f; // right end of the last count
constexpr float RECORD_ICON_SCALE = 0.7f;
constexpr float COUNT_GAP = 2.0f; // icon to its count
constexpr float ICON_GAP = 4.0f;  // a count to the next icon, the name to the first
constexpr float RECORD_FONT = 16.0f;
constexpr const char* WIDEST_COUNT = "000";
// These keys name the repeating warning sounds. refreshTimer starts and stops a repeat under the
// same key, and having one for each side lets one player's warning end while the other's goes on.
constexpr const char* WARN_MY_KEY = "timewarnMyCB";
constexpr const char* WARN_OPP_KEY = "timewarnOppCB";

// Pocket centres of the table (table px), in pocket order.
constexpr float POCKET_CENTRE[6][2] = {{48.25f, 679.0f}, {29.5f, 363.25f},   {361.75f, 679.0f},
                                       {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f}};
// Where a pocketed ball's picture starts its fall (table px).
constexpr float DROP_POINT[6][2] = {{47, 683}, {30, 363}, {366, 683}, {366, 43}, {381, 363}, {47, 43}};
// The wobble of a falling ball, relative to its drop point.
constexpr float DROP_WOBBLE[12][2] = {{4, 4},  {6, 1},  {5, -4}, {1, -5}, {-2, -3}, {-3, -1},
                                      {-2, 1}, {-1, 3}, {2, 2},  {3, 0},  {1, -1},  {0, 0}};

// The pattern must hold exactly one int conversion. Text past 63 characters is cut off by
// snprintf, not written beyond the buffer. With "game/ball%d.png" and 8 the result is
// "game/ball8.png".
std::string format(const char* pattern, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

engine::Sprite* plainSprite(float w, float h)
{
    engine::Sprite* sprite = engine::Sprite::create();
    if (sprite)
        sprite->setTextureRect(engine::Rect(0.0f, 0.0f, w, h));
    return sprite;
}

// A picture, or an empty sprite so that a missing file leaves a gap instead of a hole in the tree.
engine::Sprite* picture(const std::string& file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite ? sprite : engine::Sprite::create();
}

} // namespace

// Makes a button whose touches go to the given handler on this scene. If the picture cannot be
// loaded, a blank 40 by 40 sprite takes its place, so the control can still be pressed. Returns
// null only when that fails too, so callers test the result. The position is in the parent's
// coordinates.
TouchSprite* PlayScene::addButton(engine::Node* parent, const char* file, float x, float y, SEL_ClickHandler handler,
                                  int z)
{
    TouchSprite* button = TouchSprite::create(file, nullptr, nullptr, this, handler);
    if (!button)
        button = TouchSprite::createWithSprites(plainSprite(40.0f, 40.0f), nullptr, nullptr, this, handler);
    if (!button)
        return nullptr;
    button->setSelectedImageAutoCreate();
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(x, y);
    parent->addChild(button, z);
    return button;
}

// Builds the controls shared by the game modes. The layers must exist already, since they are used
// here without a check. A control that could not be made leaves a null member, which the methods
// that use it test for.
void PlayScene::buildHud()
{
    m_spinPanel = SpinPanel::create();
    if (m_spinPanel) {
        m_spinPanel->setPosition(206.0f, 600.0f);
        m_layers[LAYER_SPIN]->addChild(m_spinPanel);
    }

    m_freeballButton =
        addButton(this, "game/ui_move001.png", 445.0f, 596.0f, click_selector(PlayScene::onClick_freeballend), Z_HUD);
    if (m_freeballButton) {
        // Half a second per pulse: 0.25 s growing to 105% while darkening, then 0.25 s back to
        // normal size and colour, repeated without end.
        auto* grow =
            engine::Spawn::create({engine::ScaleTo::create(0.25f, 1.05f), engine::TintTo::create(0.25f, 32, 0, 32)});
        auto* back =
            engine::Spawn::create({engine::ScaleTo::create(0.25f, 1.0f), engine::TintTo::create(0.25f, 255, 255, 255)});
        m_freeballButton->runAction(engine::RepeatForever::create(engine::Sequence::create({grow, back})));
    }
    m_pauseButton =
        addButton(this, "game/ui_pause.png", 444.0f, 692.0f, click_selector(PlayScene::OnClick_Pause), Z_HUD);
    m_angButton =
        addButton(this, "game/ui_detail.png", 444.0f, 114.0f, click_selector(PlayScene::OnClick_AngChange), Z_HUD);
    m_spinButton =
        addButton(this, "game/ui_spin.png", 444.0f, 33.0f, click_selector(PlayScene::OnClick_SpinChange), Z_HUD);

    // Frames that fail to load are left out, so the hint plays with those that remain. With all
    // five at 0.15 s each, one loop takes 0.75 s.
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < 5; ++i)
        if (engine::SpriteFrame* frame = engine::SpriteFrame::createWithFile(format("game/button_effect%03d.png", i)))
            frames.push_back(frame);
    TouchSprite* hinted[2] = {m_angButton, m_spinButton};
    for (int i = 0; i < 2; ++i) {
        if (!hinted[i])
            continue;
        // Without frames the hint is an empty sprite, so getHint still has a node to hand out and
        // callers can show or hide it as usual.
        m_hints[i] = frames.empty() ? engine::Sprite::create() : engine::Sprite::createWithSpriteFrame(frames.front());
        if (!m_hints[i])
            continue;
        const engine::Size size = hinted[i]->getContentSize();
        m_hints[i]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The hint becomes a child of its button, so its place is counted from the button's own
        // corner and half the size puts it in the middle.
        m_hints[i]->setPosition(size.width / 2, size.height / 2);
        m_hints[i]->setVisible(false);
        if (!frames.empty())
            if (engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, 0.15f))
                m_hints[i]->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        hinted[i]->addChild(m_hints[i], 5);
    }

    buildPowerControl();

    for (int i = 0; i < 6; ++i) {
        m_pocketButtons[i] = addButton(m_layers[LAYER_POCKET_CHOICE], "game/targetball8.png", POCKET_CENTRE[i][0],
                                       POCKET_CENTRE[i][1], click_selector(PlayScene::onClick_pocket));
        if (m_pocketButtons[i]) {
            // The tag is the pocket number. onClick_pocket gets it back as its tag argument and
            // passes it on to callPocket, so the order must match POCKET_CENTRE.
            m_pocketButtons[i]->setTag(i);
            // The button and the image it shows each have their own opacity, so both are set to 64
            // of 255, about a quarter. addPocket draws its marker with the same value.
            m_pocketButtons[i]->setOpacity(64);
            if (engine::Sprite* normal = m_pocketButtons[i]->getNormalImage())
                normal->setOpacity(64);
        }
    }
    // The chooser stays hidden until showPocketChooser, and pocketChoiceEnded hides it again.
    m_layers[LAYER_POCKET_CHOICE]->setVisible(false);
    m_layers[LAYER_POCKET_COVERS]->setVisible(false);
}

void PlayScene::buildPowerControl()
{
    m_powerGauge = PowerGauge::create(this, click_selector(PlayScene::onClick_Shot));
    if (!m_powerGauge)
        return;
    // Anchored at the middle of its bottom edge, so the gauge rises from y 180 whatever its
    // height.
    m_powerGauge->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_powerGauge->setPosition(444.0f, 180.0f);
    addChild(m_powerGauge, Z_HUD);
}

TouchSprite* PlayScene::getPowerHandle() const
{
    return m_powerGauge ? m_powerGauge->getHandle() : nullptr;
}

engine::Sprite* PlayScene::getSpinPoint() const
{
    return m_spinPanel ? m_spinPanel->getPoint() : nullptr;
}

// Builds both players' panels, then the ball rows. Side 0 is the left panel and the local player
// when online, side 1 the right panel and the opponent; the same index is used for the glows,
// timer bars, flags, names and first-ball signs. The panel centres, 120 and 360, split a 480 wide
// scene into two equal halves.
void PlayScene::buildTwoPlayerHud()
{
    const bool online = m_gamemode == MODE_ONLINE;
    engine::Node* background = m_layers[LAYER_BACKGROUND];
    AppManager* app = AppManager::sharedAppManagerIfExists();
    // Either record may be null, as there may be no app manager, so each use below tests it and
    // falls back to an empty name or country.
    PlayerDataInfo* records[2] = {app ? app->getMyInfo() : nullptr, app ? app->getOppInfo() : nullptr};
    if (online)
        sendTrackerInfo("PLAY", "GAME", "START", "MULTI", 1);
    else
        sendTrackerInfo("PLAY", "GAME", "START", "2PLAYER", 1);

    for (int side = 0; side < 2; ++side) {
        // Added before the panel so it shows only around the panel's edge.
        m_turnGlows[side] = picture("game/ui_info_glow.png");
        m_turnGlows[side]->setPosition(side == 0 ? 120.0f : 360.0f, 760.0f);
        m_turnGlows[side]->setVisible(false);
        background->addChild(m_turnGlows[side]);
        engine::Sprite* panel = picture("game/ui_info000.png");
        panel->setPosition(side == 0 ? 120.0f : 360.0f, 760.0f);
        background->addChild(panel);
        const engine::Size size = panel->getContentSize();
        engine::Sprite* inner = picture("game/ui_info001.png");
        inner->setPosition(size.width / 2, size.height / 2);
        panel->addChild(inner);

        if (!online) {
            // Along the panel's top, above the row of ball icons that fills
            // its middle once the groups are set.
            engine::Sprite* label = picture(side == 0 ? "game/ui_text_1p.png" : "game/ui_text_2p.png");
            label->setPosition(size.width / 2, size.height - PLAYER_LABEL_TOP);
            panel->addChild(label);
        } else {
            const float rowY = RECORD_ROW_Y;
            const char* icons[2] = {"game/ui_win.png", "game/ui_lose.png"};
            engine::Sprite* pictures[2] = {picture(icons[0]), picture(icons[1])};
            // Half the drawn width of the WIN icon. It is used for the LOSE icon as well, so the
            // layout counts on both pictures being equally wide.
            const float half = pictures[0]->getContentSize().width * RECORD_ICON_SCALE / 2;
            engine::Label* widest = engine::Label::create(WIDEST_COUNT, "", RECORD_FONT);
            const float countRoom = widest ? widest->getContentSize().width : 0.0f;
            const float step = half + COUNT_GAP + countRoom + ICON_GAP + half; // icon centre to icon centre
            // Worked from the right edge inwards. With a 230 wide panel, half an icon of 14 and 24
            // for a count, the step is 58, so LOSE is centred at 186 and WIN at 128. The WIN count
            // then ends at 168, four short of the LOSE icon's left edge at 172.
            const float iconX[2] = {size.width - RECORD_MARGIN - countRoom - COUNT_GAP - half - step,
                                    size.width - RECORD_MARGIN - countRoom - COUNT_GAP - half};
            for (int k = 0; k < 2; ++k) {
                engine::Sprite* icon = pictures[k];
                icon->setScale(RECORD_ICON_SCALE);
                icon->setPosition(iconX[k], rowY);
                panel->addChild(icon);
                // Wins come first, then losses, with the side as the low part: 0 is side 0's wins,
                // 1 side 1's wins, 2 side 0's losses and 3 side 1's losses. m_counters uses the
                // same order.
                m_recordIcons[k * 2 + side] = icon;
                if (engine::Label* count = engine::Label::create("0", "", RECORD_FONT)) {
                    // Anchored at its left end, so a longer number grows to the right into the
                    // room kept for it and does not run over its icon.
                    count->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
                    count->setPosition(iconX[k] + half + COUNT_GAP, rowY);
                    panel->addChild(count);
                    m_counters[k * 2 + side] = count;
                }
            }
            // What is left between the name's start and the WIN icon. With the icon centred at 128
            // and half of it 14, that is 128 - 14 - 4 - 8 = 102.
            const float nameRoom = iconX[0] - half - ICON_GAP - NAME_X;
            std::string name = side == 0 ? getString("playerme") : (records[1] ? records[1]->name : "");
            if (engine::Label* label = engine::Label::create(name, "", RECORD_FONT)) {
                label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
                label->setPosition(NAME_X, rowY);
                const float width = label->getContentSize().width;
                // A name is only ever shrunk, not stretched. The second test keeps a panel without
                // room, such as one whose picture is missing, from giving a zero or negative
                // scale.
                if (width > nameRoom && nameRoom > 0.0f)
                    label->setScale(nameRoom / width);
                panel->addChild(label);
                m_nameLabels[side] = label;
            }
            std::string country = records[side] ? records[side]->country : "";
            // The lambda takes an unsigned char because tolower is undefined for negative values,
            // which a plain char may hold for bytes above 127.
            std::transform(country.begin(), country.end(), country.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const std::string flag = "country/" + country + ".png";
            // The country comes from a player's record and becomes part of a path, so it must be a
            // plain file name before the file is looked up. If any test fails no flag is made
            // here, and checkDieballInfo skips a null flag.
            if (!country.empty() && AppManager::isPlainFileName(country) &&
                engine::FileUtils::getInstance()->isFileExist(flag)) {
                if ((m_flags[side] = engine::Sprite::create(flag))) {
                    m_flags[side]->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
                    m_flags[side]->setPosition(6.0f, 16.0f);
                    panel->addChild(m_flags[side]);
                }
            }
        }

        // In other kinds of game m_firstBall stays unset by this method, and refreshFirstBall
        // takes that as its sign to do nothing.
        if (m_gamekind == 1)
            buildFirstBallSign(side, panel);

        engine::Sprite* frame = picture("game/ui_time000.png");
        frame->setPosition(115.0f, 10.0f);
        panel->addChild(frame);
        m_timerBars[side] = picture("game/ui_time001.png");
        // Fixed at its left end, so when refreshTimer narrows the bar it drains from the right and
        // its start stays in place.
        m_timerBars[side]->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        m_timerBars[side]->setPosition(0.0f, frame->getContentSize().height / 2);
        frame->addChild(m_timerBars[side]);
    }
    if (online) {
        batttle_winlose_reset();
        // Connection quality, driven by the liveness check.
        m_pingIcon = TiledSprite::create("game/ping0.png", "game/ping1.png", "game/ping2.png", "game/ping3.png",
                                         "game/ping4.png", nullptr);
        if (m_pingIcon) {
            m_pingIcon->setPosition(240.0f, 787.0f);
            m_pingIcon->setTileIndex(m_ping.level());
            background->addChild(m_pingIcon);
        }
    }
    // The rows must be built first, since the next two calls return at once without them.
    // checkDieballInfo then places the rows and sets whether they show, and resetDieballInfo turns
    // off whatever it lit, so the HUD starts with no ball marked as pocketed.
    buildBallRows();
    checkDieballInfo();
    resetDieballInfo();
}

// Builds an icon for each ball from 1 to 15 under one node, so the whole display can be hidden at
// once. getBallIcon finds the icons again by the tags given here, so the two must change together.
void PlayScene::buildBallRows()
{
    m_ballRows = engine::Node::create();
    m_ballRows->setContentSize(engine::Size(480.0f, 30.0f));
    m_ballRows->setPosition(0.0f, 741.0f);
    m_layers[LAYER_BACKGROUND]->addChild(m_ballRows);

    // An icon is two copies of one picture: a darkened one that is the icon itself, and a bright
    // one on top of it with tag 0. Marking a ball as pocketed only means showing that child.
    auto icon = [](int ball) {
        engine::Sprite* dark = picture(format("game/ball%d.png", ball));
        dark->setOpacity(200);
        dark->setColor(engine::Color3B(48, 48, 48));
        engine::Sprite* lit = picture(format("game/ball%d.png", ball));
        lit->setPosition(dark->getContentSize().width / 2, dark->getContentSize().height / 2);
        lit->setVisible(false);
        dark->addChild(lit, 0, 0);
        return dark;
    };
    // The 8 belongs to neither group, so it hangs directly on m_ballRows, with its own number as
    // tag.
    engine::Sprite* black = icon(8);
    black->setPosition(240.0f, 15.0f);
    black->setVisible(false);
    m_ballRows->addChild(black, 0, 8);
    engine::Node** rows[2] = {&m_solidsRow, &m_stripesRow};
    for (int r = 0; r < 2; ++r) {
        *rows[r] = engine::Node::create();
        (*rows[r])->setContentSize(engine::Size(235.0f, 30.0f));
        m_ballRows->addChild(*rows[r]);
        for (int i = 0; i < 7; ++i) {
            // Row 0 holds balls 1 to 7 and row 1 balls 9 to 15, both with tags 0 to 6. Ball 12,
            // for example, is the fourth of row 1, with tag 3. The centres run from 23 to 203 in
            // steps of 30, inside the row's width of 235.
            engine::Sprite* ball = icon(r == 0 ? i + 1 : i + 9);
            ball->setPosition(23.0f + 30.0f * i, 15.0f);
            (*rows[r])->addChild(ball, 0, i);
        }
    }
}

// An unknown pocket gives the point (0, 0), so a caller that must tell the two apart has to check
// the number itself.
engine::Vec2 PlayScene::pocketCentre(int pocket)
{
    if (pocket < 0 || pocket > 5)
        return engine::Vec2();
    return engine::Vec2(POCKET_CENTRE[pocket][0], POCKET_CENTRE[pocket][1]);
}

// Like the getters below, returns null for a number out of range as well as for a button that
// could not be made.
TouchSprite* PlayScene::getPocketButton(int pocket) const
{
    return (pocket >= 0 && pocket < 6) ? m_pocketButtons[pocket] : nullptr;
}

engine::Sprite* PlayScene::getTurnGlow(int player) const
{
    return (player == 0 || player == 1) ? m_turnGlows[player] : nullptr;
}

engine::Sprite* PlayScene::getTimerBar(int player) const
{
    return (player == 0 || player == 1) ? m_timerBars[player] : nullptr;
}

engine::Node* PlayScene::getHint(int index) const
{
    return (index == 0 || index == 1) ? m_hints[index] : nullptr;
}

// Turns a ball number into its row and tag: 3 is tag 2 among the solids, 12 is tag 3 among the
// stripes. Numbers outside 1 to 15 give null, so callers can pass any ball's index without sorting
// out the cue ball first. The rows need no test of their own, since buildBallRows makes them
// together with m_ballRows.
engine::Node* PlayScene::getBallIcon(int ball) const
{
    if (!m_ballRows)
        return nullptr;
    if (ball == 8)
        return m_ballRows->getChildByTag(8);
    if (ball >= 1 && ball <= 7)
        return m_solidsRow->getChildByTag(ball - 1);
    if (ball >= 9 && ball <= 15)
        return m_stripesRow->getChildByTag(ball - 9);
    return nullptr;
}

// --- Power gauge ---

bool PlayScene::onClick_Shot(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside)
{
    if (!touch || !m_powerGauge)
        return false;
    // Two coordinate systems are needed: the height within the gauge sets the power, while the x
    // in the scene tells whether the finger has been pulled away to the left half.
    return powerTouch(m_powerGauge->convertTouchToNodeSpace(touch), convertTouchToNodeSpace(touch).x, phase, inside);
}

// Handles one step of a power drag and returns whether the touch was used. While the finger moves,
// only the cue and the gauge follow it; the power goes to the manager only on release. Pulling the
// finger into the left half of the scene cancels the drag.
bool PlayScene::powerTouch(const engine::Vec2& point, float sceneX, tagCLICK_EVENT_ID phase, bool inside)
{
    if (!touchesOn() || !manager)
        return false;
    // Online, turn index 0 is the local player, so the opponent's turn must not react to touches
    // here. The computer's turn is shut out in every mode.
    if ((m_gamemode == MODE_ONLINE && manager->turnIndex != 0) || manager->isComputerTurn())
        return false;
    if (manager->state != GST_AIM)
        return false;
    GameCue* cue = manager->getCurrentCue();
    const int power = PowerGauge::powerFor(point.y);
    if (inside) {
        // Touching the gauge while the spin panel is in use closes the panel first, so that the
        // two inputs are not active together.
        if (manager->inputMode == 1)
            manager->setSpinInput(false);
        if (cue)
            cue->dragPoint = point;
        if (phase == CLICK_ENDED) {
            if (m_powerGauge)
                m_powerGauge->rest();
            // Released on the gauge: the handle has gone back to rest, but the power read from the
            // finger's height is the one handed over.
            manager->setPower(power);
        } else {
            if (m_powerGauge)
                m_powerGauge->followFinger(point.y);
            if (cue)
                cue->setPower(static_cast<float>(power));
        }
        return true;
    }
    if (cue)
        cue->dragPoint = point;
    if (phase == CLICK_MOVED) {
        // Left of the middle the pull counts as withdrawn, so handle, drag point and power go back
        // to rest. At x 200 the power is 0; moving back to 300 without letting go takes up the
        // finger's height again. Letting go at 200 matches neither branch for a release, so the
        // manager gets no power.
        if (sceneX < 240.0f) {
            if (m_powerGauge)
                m_powerGauge->rest();
            if (cue) {
                cue->dragPoint.y = PowerGauge::HANDLE_REST_Y;
                cue->setPower(0.0f);
            }
        } else {
            if (m_powerGauge)
                m_powerGauge->followFinger(point.y);
            if (cue)
                cue->setPower(static_cast<float>(power));
        }
    } else if (phase == CLICK_ENDED && sceneX >= 240.0f) {
        // Letting go beside the gauge still counts as long as the finger is in the right half, so
        // a slightly slanted pull is not lost.
        if (m_powerGauge)
            m_powerGauge->rest();
        if (cue)
            cue->setPower(static_cast<float>(power));
        manager->setPower(power);
    }
    return true;
}

void PlayScene::aimPowerChanged(float power)
{
    if (m_powerGauge)
        m_powerGauge->showPower(power);
}

// --- Spin panel and aim precision ---

void PlayScene::showSpinControl(bool show)
{
    if (manager)
        manager->setSpinInput(show);
    else
        spinInputChanged(show);
}

// On opening, the panel's mark is set from the current cue, because the cue holds the chosen spin
// and may have changed since the panel was last shown. Hiding needs no more than the layer's
// visibility.
void PlayScene::spinInputChanged(bool show)
{
    m_layers[LAYER_SPIN]->setVisible(show);
    if (!show || !manager || !m_spinPanel)
        return;
    if (GameCue* cue = manager->getCurrentCue())
        m_spinPanel->showSpin(cue->spinX, cue->spinY);
}

void PlayScene::setSpinPoint(float x, float y)
{
    if (m_spinPanel)
        m_spinPanel->setPoint(x, y);
}

// Without a manager there is no input mode to toggle, so this can only open the panel.
void PlayScene::OnClick_SpinEnd()
{
    if (manager)
        manager->toggleSpinInput();
    else
        spinInputChanged(true);
}

bool PlayScene::OnClick_SpinChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // The spin may be changed only while aiming, and only by a person at this device: not on the
    // computer's turn, nor online when the turn is not player 0's.
    const bool able = touchesOn() && manager && manager->state == GST_AIM && !manager->isComputerTurn() &&
                      !(m_gamemode == MODE_ONLINE && manager->turnIndex != 0);
    const ClickRule click(able, phase, inside);
    if (click.due()) {
        playSound("BTN_CLICK");
        OnClick_SpinEnd();
    }
    return click.claims();
}

bool PlayScene::OnClick_AngChange(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // The same conditions as for the spin button, and also input mode 0, so the precision cannot
    // be switched while the spin panel is in use.
    const bool able = touchesOn() && manager && manager->state == GST_AIM && manager->inputMode == 0 &&
                      !manager->isComputerTurn() && !(m_gamemode == MODE_ONLINE && manager->turnIndex != 0);
    const ClickRule click(able, phase, inside);
    if (click.due()) {
        playSound("BTN_CLICK");
        manager->coarseAim = !manager->coarseAim;
        // Set on the first switch and not cleared by switching back, so it records that the player
        // has used this control, not which precision is active.
        manager->angleModeUsed = true;
    }
    return click.claims();
}

// --- Pocket choice ---

void PlayScene::showPocketChooser()
{
    m_layers[LAYER_POCKET_CHOICE]->setVisible(true);
}

bool PlayScene::onClick_pocket(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int tag, bool inside)
{
    const ClickRule click(touchesOn() && manager && manager->state == GST_CHOOSE_POCKET && !manager->isComputerTurn(),
                          phase, inside);
    if (!click.due())
        return click.claims();
    playSound("BTN_CLICK");
    // The tag was set in buildHud and is the pocket number. Anything else is dropped before it can
    // reach the manager.
    if (tag < 0 || tag > 5)
        return false;
    manager->callPocket(tag);
    return false;
}

void PlayScene::pocketTouchEnd()
{
    if (manager)
        manager->endPocketChoice();
}

// Replaces the six choices with a single marker on the chosen pocket. With a pocket out of range
// the chooser still closes, but addPocket changes nothing.
void PlayScene::pocketChoiceEnded(int pocket)
{
    m_layers[LAYER_POCKET_CHOICE]->setVisible(false);
    addPocket(pocket);
}

void PlayScene::addPocket(int pocket)
{
    if (pocket < 0 || pocket > 5 || !m_table)
        return;
    // At most one pocket is marked at a time. The old marker goes only after the checks above, so
    // an invalid pocket leaves it standing.
    removePocket();
    engine::Sprite* marker = engine::Sprite::create("game/targetball8.png");
    if (!marker)
        return;
    marker->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    marker->setPosition(POCKET_CENTRE[pocket][0], POCKET_CENTRE[pocket][1]);
    marker->setOpacity(64);
    m_table->addChild(marker);
    m_pocketMarker = marker;
}

void PlayScene::removePocket()
{
    if (!m_pocketMarker)
        return;
    m_pocketMarker->removeFromParentAndCleanup(true);
    // The pointer must be cleared along with the removal, as the node may be gone by now; it also
    // makes a second call do nothing.
    m_pocketMarker = nullptr;
}

// --- Ball in hand ---

void PlayScene::showFreeballButton()
{
    if (m_freeballButton)
        m_freeballButton->setVisible(true);
}

bool PlayScene::onClick_freeballend(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    const ClickRule click(touchesOn() && manager && manager->state == GST_MOVE_BALL && !manager->isComputerTurn(),
                          phase, inside);
    if (click.due()) {
        playSound("BTN_CLICK");
        OnClick_Freeball_OKkEnd();
    }
    return click.claims();
}

void PlayScene::OnClick_Freeball_OKkEnd()
{
    // Confirming the place is left to the manager. Without one there is nothing to confirm, and
    // only the button goes away.
    if (manager)
        manager->confirmBallInHand();
    else
        hideFreeballButton();
}

void PlayScene::hideFreeballButton()
{
    if (m_freeballButton)
        m_freeballButton->setVisible(false);
}

// --- Turn timers ---

void PlayScene::refreshTimer(int index, bool& warn, int& soundId, const char* key, void (PlayScene::*cb)(float))
{
    const std::vector<GamePlayer*>& players = manager->getPlayers();
    // A side without a player has no clock to read, so its bar and warning are left alone.
    if (index >= static_cast<int>(players.size()))
        return;
    const float r = players[index]->getRemainTimePercent();
    if (r < WARN_FRACTION) {
        // This runs again and again during a turn, so the flag lets the sound and its one-second
        // repeat start only once for each time the clock runs low.
        if (!warn) {
            warn = true;
            AppManager* app = AppManager::sharedAppManagerIfExists();
            // The id is kept so that the sound can be cut short later; -1 stands for no sound.
            soundId = app ? static_cast<int>(app->playSoundEffect("TIME_WARN")) : -1;
            schedule([this, cb](float dt) { (this->*cb)(dt); }, 1.0f, key);
        }
    } else if (warn || soundId != -1) {
        // The clock is back above the warning level, as when a new turn starts, so the sound and
        // the repeat both end. Resetting the flag and the id keeps this from running again until
        // the next warning.
        warn = false;
        if (AppManager* app = AppManager::sharedAppManagerIfExists(); app && soundId > 0)
            app->stopSoundEffect(static_cast<unsigned int>(soundId));
        soundId = -1;
        unschedule(key);
    }
    if (engine::Sprite* bar = m_timerBars[index]) {
        // The bar is cropped rather than scaled, so its picture is not squeezed: half the time
        // left shows the left half of TIMER_BAR_WIDTH. The clamp keeps an overrun clock from
        // giving a negative width.
        const engine::Rect rect = bar->getTextureRect();
        bar->setTextureRect(
            engine::Rect(rect.origin.x, rect.origin.y, TIMER_BAR_WIDTH * std::max(0.0f, r), rect.size.height));
    }
}

// Brings the turn display up to date: glow, first-ball sign, then one timer for each player. Quest
// games have none of these, and with a single player the second timer is skipped.
void PlayScene::checkTimer()
{
    if (m_gamemode == MODE_QUEST || !manager)
        return;
    showActivePanel();
    refreshFirstBall();
    refreshTimer(0, m_myTimeWarn, m_myWarnSound, WARN_MY_KEY, &PlayScene::timewarnMyCB);
    if (manager->getPlayers().size() < 2)
        return;
    refreshTimer(1, m_oppTimeWarn, m_oppWarnSound, WARN_OPP_KEY, &PlayScene::timewarnOppCB);
}

// The glow marks whose turn it is. Once the game is over, or without a manager, both go dark.
void PlayScene::showActivePanel()
{
    const bool running = manager && !manager->gameOver;
    for (int side = 0; side < 2; ++side)
        if (m_turnGlows[side])
            m_turnGlows[side]->setVisible(running && manager->turnIndex == side);
}

void PlayScene::timewarnMyCB(float)
{
    playSound("TIME_WARN");
}

void PlayScene::timewarnOppCB(float)
{
    playSound("TIME_WARN");
}

// --- Pocketed-ball rows ---

void PlayScene::resetDieballInfo()
{
    // Only the bright copies are hidden; the rows keep their places and stay shown or hidden as
    // they were.
    if (m_gamemode == MODE_QUEST || !m_ballRows)
        return;
    for (int ball = 1; ball <= 15; ++ball)
        if (engine::Node* icon = getBallIcon(ball))
            if (engine::Node* lit = icon->getChildByTag(0))
                lit->setVisible(false);
}

// Brings the rows in line with the table: which side each group belongs to and which balls are
// down. It only lights icons and does not darken them, so a ball that returns to the table stays
// lit until resetDieballInfo is called.
void PlayScene::checkDieballInfo()
{
    if (m_gamemode == MODE_QUEST || !m_ballRows || !manager)
        return;
    GameEngine* table = manager->getEngine();
    const bool online = m_gamemode == MODE_ONLINE;
    if (table->ruleStates[0].groupAssigned) {
        m_ballRows->setVisible(true);
        // Player 0's group decides both sides, as the other player must have the other group. A
        // row at 7 lies under the left panel, one at 248 under the right.
        const bool solidsLeft = table->ruleStates[0].targetKind == KIND_SOLID;
        m_solidsRow->setPosition(solidsLeft ? 7.0f : 248.0f, 0.0f);
        m_stripesRow->setPosition(solidsLeft ? 248.0f : 7.0f, 0.0f);
        // The rows now take up the band where the flags stand, so the flags make way. They come
        // back below while no group is assigned.
        if (online)
            for (engine::Sprite* flag : m_flags)
                if (flag)
                    flag->setVisible(false);
    } else {
        m_ballRows->setVisible(false);
        if (online)
            for (engine::Sprite* flag : m_flags)
                if (flag)
                    flag->setVisible(true);
    }
    // Both players' lists are gone through, but who pocketed a ball does not matter here: its
    // number alone picks the icon, so a ball sunk for the opponent lights up in the opponent's
    // row.
    for (int p = 0; p < 2; ++p) {
        for (b2Body* body : table->turnPocketed[p]) {
            // The physics body carries a pointer to its ball's data. Empty entries are skipped,
            // and so are balls listed as pocketed that are back on the table.
            const BallData* data = body ? reinterpret_cast<const BallData*>(body->GetUserData().pointer) : nullptr;
            if (!data || data->onTable)
                continue;
            const int ball = data->index;
            if (engine::Node* icon = getBallIcon(ball))
                if (engine::Node* lit = icon->getChildByTag(0))
                    lit->setVisible(true);
        }
    }
}

void PlayScene::setTargetBall(int, int)
{
    // The arguments are not used; the groups are read afresh from the table's rule state.
    checkDieballInfo();
}

// --- 9-ball: the ball to hit first ---

void PlayScene::buildFirstBallSign(int side, engine::Node* panel)
{
    m_firstBall[side] = FirstBallSign::create(getString("hitfirst"));
    if (!m_firstBall[side])
        return;
    // Where the 8-ball rows of a group stand: the middle band of the panel.
    m_firstBall[side]->setPosition(panel->getContentSize().width / 2, FIRST_BALL_Y);
    m_firstBall[side]->setVisible(false);
    panel->addChild(m_firstBall[side]);
}

FirstBallSign* PlayScene::getFirstBallSign(int player) const
{
    return (player == 0 || player == 1) ? m_firstBall[player] : nullptr;
}

void PlayScene::refreshFirstBall()
{
    if (!m_firstBall[0] || !manager)
        return;
    // Zero means that there is no ball to name, which hides both signs below, as after the end of
    // the game.
    int ball = 0;
    if (!manager->gameOver) {
        const GameEngine* table = manager->getEngine();
        // The rule judges the shot by the lowest ball when it was struck,
        // even once that ball has dropped.
        const bool running = table->shotRunning || manager->state == GST_SHOT || manager->state == GST_WAIT_ACK;
        // If the 3 was lowest when the shot was struck and drops during it, the sign keeps showing
        // 3 until the shot is over, then moves on to the table's current target. Without a
        // recorded target the current one is used at once.
        ball = running && table->nineTarget > 0 ? table->nineTarget : table->getTargetBall();
    }
    for (int side = 0; side < 2; ++side) {
        if (!m_firstBall[side])
            continue;
        m_firstBall[side]->setBall(ball);
        m_firstBall[side]->setVisible(ball > 0 && manager->turnIndex == side);
    }
}

// --- Pocketing animation ---

void PlayScene::Hole_TurnEvent(int pocket, int ball)
{
    engine::Sprite* falling = engine::Sprite::create(format("game/ball%d.png", ball));
    if (!falling)
        return;
    const float width = falling->getContentSize().width;
    // Brings the picture to a width of 29.25 whatever its file size: one 39 wide is scaled by
    // 0.75. An empty picture keeps its size, which avoids dividing by zero.
    const float scale = width > 0.0f ? 29.25f / width : 1.0f;
    falling->setScale(scale);
    m_layers[LAYER_BALLS]->addChild(falling);
    const bool known = pocket >= 0 && pocket < 6;
    const engine::Vec2 drop = known ? engine::Vec2(DROP_POINT[pocket][0], DROP_POINT[pocket][1]) : engine::Vec2();
    falling->setPosition(drop);
    falling->setRotation(static_cast<float>(utils::rand() % 360u));

    std::vector<engine::FiniteTimeAction*> wobble;
    // Twelve moves of 0.02 s make 0.24 s. At pocket 0, with its drop point at (47, 683), the first
    // goes to (51, 687), and the last offset of zero ends on the drop point itself.
    for (const auto& step : DROP_WOBBLE)
        wobble.push_back(engine::MoveTo::create(0.02f, engine::Vec2(drop.x + step[0], drop.y + step[1])));
    // Last in the sequence, so the ball takes itself off the layer when the wobble ends. This also
    // stops the spin and fade below, which run alongside it for 0.25 s and are nearly finished by
    // then.
    wobble.push_back(engine::CallFunc::create([this, falling] { removeObject(falling); }));
    falling->runAction(engine::Sequence::create(wobble));
    falling->runAction(
        engine::Spawn::create({engine::RotateBy::create(0.25f, static_cast<float>(utils::rand() % 90u + 90u)),
                               engine::ScaleBy::create(0.25f, scale / 2.0f), engine::FadeTo::create(0.25f, 0)}));
}

void PlayScene::changeCueLineTarget(int ball, float offset)
{
    if (!manager || !manager->getCurrentTurnPlayer())
        return;
    if (GameCue* cue = manager->getCurrentCue()) {
        cue->targetBall = ball;
        // Only the size of the offset is kept, so the cue does not learn from this value on which
        // side of the ball the line passes.
        cue->targetOffset = std::abs(offset);
    }
}

void PlayScene::removeObject(engine::Node* node)
{
    if (!node)
        return;
    // Actions are stopped before the node leaves the tree, so none goes on working on it. The
    // caller must not use the pointer afterwards, since the parent's hold on the node is gone.
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}
