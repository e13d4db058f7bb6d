#include "AutoPlay.h"

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/vxPlayGameMessage.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScriptTarget.h"
#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/GameSt.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"
#include "scenes/MatchChooser.h"
#include "scenes/PlayScene.h"
#include "scenes/TitleScene.h"
#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Frames a state stands before the driver acts on it: the banners, the
// cue's appearance and the buttons are up by then, as for a person.
constexpr uint64_t THINK_FRAMES = 30;
// Frames between the aim going out and the strike, so the peer's cue follows first.
constexpr uint64_t AIM_TO_STRIKE_FRAMES = 10;
// Frames the title shows before its button is pressed (its entry animations).
constexpr uint64_t TITLE_FRAMES = 90;
// A press of 2 PLAYERS that led nowhere is repeated after this many frames.
constexpr uint64_t TITLE_RETRY_FRAMES = 240;
// Frames the result screen shows before retry or menu.
constexpr uint64_t RESULT_FRAMES = 60;

constexpr const char* TIMER_KEY = "AutoPlay::tick";

constexpr float PX = GameEngine::PX_PER_METRE;
constexpr float DIAMETER = 2.0f * GameEngine::BALL_RADIUS * PX; // table px

int64_t monotonicMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

b2Vec2 ballPos(const GameEngine& table, int ball)
{
    return b2Vec2(table.getBallPosX(ball) * PX, table.getBallPosY(ball) * PX);
}

bool onTable(const GameEngine& table, int ball)
{
    const BallData* data = table.getBallData(ball);
    return data != nullptr && data->onTable;
}

b2Vec2 pocketPos(const GameEngine& table, int pocket)
{
    const auto* circle = static_cast<const b2CircleShape*>(table.getPocketFixture(pocket)->GetShape());
    return PX * circle->m_p;
}

// Distance of p from the segment a-b.
float segmentDistance(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b)
{
    const b2Vec2 ab = b - a;
    const float length2 = ab.LengthSquared();
    float t = length2 > 0.0f ? b2Dot(p - a, ab) / length2 : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return (p - (a + t * ab)).Length();
}

// No ball but the two named lies across the path a-b.
bool pathClear(const GameEngine& table, const b2Vec2& a, const b2Vec2& b, int skip1, int skip2)
{
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        if (i == skip1 || i == skip2 || !onTable(table, i))
            continue;
        if (segmentDistance(ballPos(table, i), a, b) < DIAMETER)
            return false;
    }
    return true;
}

bool isLegalTarget(const GameEngine& table, int turn, int ball)
{
    const PlayerRuleState& rules = table.ruleStates[turn];
    if (rules.onFinalBall)
        return ball == 8;
    if (ball == 8)
        return false;
    if (!rules.groupAssigned || rules.targetKind == KIND_NONE)
        return true;
    return rules.targetKind == KIND_SOLID ? ball < 8 : ball > 8;
}

const char* stateName(int state)
{
    switch (state) {
    case GST_NONE:
        return "none";
    case GST_READY:
        return "ready";
    case GST_START_SHOWN:
        return "start";
    case GST_PAUSED:
        return "paused";
    case GST_FOUL_SHOWN:
        return "foul";
    case GST_MOVE_BALL:
        return "ballinhand";
    case GST_CHOOSE_POCKET:
        return "choosepocket";
    case GST_AIM:
        return "aim";
    case GST_SHOT:
        return "shot";
    case GST_WAIT_ACK:
        return "waitack";
    case GST_MATCH_OVER:
        return "matchover";
    case GST_QUEST_OVER:
        return "questover";
    case GST_RESULT:
        return "result";
    default:
        return "other";
    }
}

template <typename T> T* findLayer(engine::Node* scene)
{
    if (scene == nullptr)
        return nullptr;
    if (T* layer = dynamic_cast<T*>(scene))
        return layer;
    for (engine::Node* child : scene->getChildren())
        if (T* layer = dynamic_cast<T*>(child))
            return layer;
    return nullptr;
}

// The first open popup in the tree under `node`, or null.
PopLayer* findPopup(engine::Node* node)
{
    if (node == nullptr || !node->isVisible())
        return nullptr;
    if (auto* popup = dynamic_cast<PopLayer*>(node); popup && !popup->isClosed())
        return popup;
    for (engine::Node* child : node->getChildren())
        if (PopLayer* popup = findPopup(child))
            return popup;
    return nullptr;
}

bool hasButtonAt(engine::Node* node, int z)
{
    for (engine::Node* child : node->getChildren()) {
        if (dynamic_cast<TouchSprite*>(child) && child->getLocalZOrder() == z && child->isVisible())
            return true;
        if (hasButtonAt(child, z))
            return true;
    }
    return false;
}

} // namespace

bool AutoPlay::parseMode(const std::string& text, Mode& mode)
{
    if (text == "two-player")
        mode = Mode::TWO_PLAYER;
    else if (text == "online")
        mode = Mode::ONLINE;
    else
        return false;
    return true;
}

bool AutoPlay::parseFault(const std::string& text, Fault& fault, int& atShot)
{
    const std::size_t at = text.find('@');
    if (at == std::string::npos)
        return false;
    const std::string kind = text.substr(0, at);
    const std::string number = text.substr(at + 1);
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int shot = std::stoi(number);
    if (shot < 1)
        return false;
    if (kind == "background")
        fault = Fault::BACKGROUND;
    else if (kind == "pause")
        fault = Fault::PAUSE;
    else
        return false;
    atShot = shot;
    return true;
}

AutoPlay::AutoPlay(const Options& options, engine::ScriptTarget& app)
    : m_options(options), m_app(app), m_random(options.seed)
{
}

AutoPlay::~AutoPlay()
{
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->unscheduleAllForTarget(this);
}

void AutoPlay::start()
{
    // A per-frame timer set once the game has launched runs after the game's
    // own timers, the delivery of the peer's messages among them: what they
    // did is seen in the same frame, and its time logged without a frame's lag.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->runOnMainThread(
        [this, scheduler] { scheduler->schedule([this](float) { tick(); }, this, 0.0f, false, TIMER_KEY); });
}

void AutoPlay::tick()
{
    ++m_frame;
    if (m_quitting)
        return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (TitleScene* title = findLayer<TitleScene>(scene)) {
        if (!answerPopup(scene))
            onTitle(*title);
        return;
    }
    m_lastTitle = nullptr;
    PlayScene* play = findLayer<PlayScene>(scene);
    GameManager* match = play ? play->getManager() : nullptr;
    // What happens on the table is logged even while a popup waits.
    if (match)
        watchState(*match);
    if (answerPopup(scene))
        return;
    if (match)
        onPlay(*play, *match);
}

void AutoPlay::onTitle(TitleScene& title)
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    if (m_lastTitle != &title) {
        m_lastTitle = &title;
        m_titlePressedAt = 0;
        m_stateSince = m_frame;
        SaveData* save = app ? app->getSaveData() : nullptr;
        std::fprintf(stderr, "autoplay: title wins=%d losses=%d\n", save ? save->getWin() : -1,
                     save ? save->getLose() : -1);
    }
    // Back at the title after a match: its games are over, or it ended early
    // (the opponent left, a fault); either way the run is.
    if (m_game > 0 || m_faultDone) {
        std::fprintf(stderr, "autoplay: done games=%d\n", m_decided);
        m_quitting = true;
        m_app.quit();
        return;
    }
    // A second game set-up on a new play scene counts again.
    m_lastMatch = nullptr;
    if (m_options.mode == Mode::ONLINE && app && !app->signedIn) {
        if (!m_signInSent) {
            // What the title's sign-in button sends.
            Json::Value command;
            command["command"] = "googlelogin";
            vxPlayGameMessage(command);
            m_signInSent = true;
            std::fprintf(stderr, "autoplay: signin\n");
        }
        return;
    }
    if (m_frame - m_stateSince < TITLE_FRAMES || !title.isTouchEnabled())
        return;
    if (m_titlePressedAt != 0 && (m_options.mode == Mode::ONLINE || m_frame - m_titlePressedAt < TITLE_RETRY_FRAMES))
        return;
    const int tag = m_options.mode == Mode::ONLINE ? TitleScene::TAG_ONLINE : TitleScene::TAG_TWO_PLAYER;
    TouchSprite* button = title.getButton(tag);
    if (button == nullptr || !button->isVisible())
        return;
    const engine::Size size = button->getContentSize();
    const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    m_app.touchDown(centre);
    m_app.touchUp(centre);
    m_titlePressedAt = m_frame;
    std::fprintf(stderr, "autoplay: press %s\n", m_options.mode == Mode::ONLINE ? "online" : "two-player");
}

bool AutoPlay::answerPopup(engine::Node* scene)
{
    PopLayer* popup = findPopup(scene);
    if (popup == nullptr) {
        m_popup = nullptr;
        return false;
    }
    if (popup != m_popup) {
        m_popup = popup;
        m_popupSince = m_frame;
        const engine::Label* message = popup->getMessageLabel();
        std::string text = message ? message->getString() : "";
        for (char& c : text)
            if (c == '\n')
                c = '|';
        std::fprintf(stderr, "autoplay: popup %s\n", text.c_str());
    }
    if (m_frame - m_popupSince < THINK_FRAMES)
        return true;
    // The wait for an opponent is no question: closing it would call the search off.
    if (TitleScene* title = findLayer<TitleScene>(scene); title && popup == title->getWaitingPopup())
        return true;
    m_popup = nullptr;
    // 2 PLAYERS asks who plays and which game: a friend, 8-ball.
    if (auto* chooser = dynamic_cast<MatchChooser*>(popup)) {
        chooser->pick(MatchChooser::TAG_FRIEND);
        chooser->pick(MatchChooser::TAG_8_BALL);
        chooser->play();
        return true;
    }
    // OK where there is one (the notices), otherwise Yes (go on).
    if (hasButtonAt(popup, PopLayer::Z_OK))
        popup->okCallBack(nullptr, nullptr, CLICK_ENDED, 0, true);
    else if (hasButtonAt(popup, PopLayer::Z_YES))
        popup->yesCallBack(nullptr, nullptr, CLICK_ENDED, 0, true);
    else
        popup->OnClick_Hide_End();
    return true;
}

bool AutoPlay::isLocalTurn(const GameManager& match) const
{
    return match.gameMode != MODE_ONLINE || match.turnIndex == 0;
}

void AutoPlay::onPlay(PlayScene& play, GameManager& match)
{
    if (m_frame - m_stateSince < THINK_FRAMES || !play.touchesOn())
        return;
    if (match.state == GST_RESULT) {
        if (m_resultHandled)
            return;
        if (m_frame - m_stateSince < THINK_FRAMES + RESULT_FRAMES)
            return;
        m_resultHandled = true;
        if (m_decided < m_options.games)
            play.OnClick_playerresult_retry(nullptr, nullptr, CLICK_ENDED, 0, true);
        else
            play.OnClick_playerresult_menu(nullptr, nullptr, CLICK_ENDED, 0, true);
        return;
    }
    if (isLocalTurn(match))
        playTurn(play, match);
}

void AutoPlay::watchState(GameManager& match)
{
    const int state = match.state;
    if (&match == m_lastMatch && state == m_lastState)
        return;
    const bool newMatch = &match != m_lastMatch;
    const int before = newMatch ? GST_NONE : m_lastState;
    m_lastMatch = &match;
    m_lastState = state;
    m_stateSince = m_frame;
    m_aimSent = false;
    const bool over = state == GST_RESULT || state == GST_MATCH_OVER;
    // A new play scene is a new game (its first states may pass during the
    // fade in); on the same scene, whatever follows a decided game is the next.
    if (newMatch || (m_betweenGames && !over)) {
        m_betweenGames = false;
        ++m_game;
        m_shot = 0;
        m_localShots = 0;
        m_resultHandled = false;
        std::fprintf(stderr, "autoplay: game %d\n", m_game);
    }
    std::fprintf(stderr, "autoplay: state %s game=%d shot=%d turn=%d\n", stateName(state), m_game, m_shot,
                 match.turnIndex);
    if (state == GST_SHOT) {
        ++m_shot;
        const bool local = isLocalTurn(match);
        if (local)
            ++m_localShots;
        std::fprintf(stderr, "autoplay: strike game=%d shot=%d by=%s us=%lld\n", m_game, m_shot,
                     local ? "local" : "peer", static_cast<long long>(monotonicMicros()));
        if (local && m_game == 1 && !m_faultDone && m_options.fault == Fault::BACKGROUND &&
            m_localShots == m_options.faultAtShot) {
            m_faultDone = true;
            std::fprintf(stderr, "autoplay: fault background game=%d shot=%d\n", m_game, m_shot);
            m_app.enterBackground();
        }
        return;
    }
    if (over)
        m_betweenGames = true;
    if (state == GST_RESULT) {
        // Logged at once: the peer may leave while this screen shows.
        ++m_decided;
        AppManager* app = AppManager::sharedAppManagerIfExists();
        SaveData* save = app ? app->getSaveData() : nullptr;
        std::fprintf(stderr, "autoplay: result game=%d won=%d wins=%d losses=%d\n", m_game, match.localWon ? 1 : 0,
                     save ? save->getWin() : -1, save ? save->getLose() : -1);
    }
    const bool afterShot = before == GST_SHOT || before == GST_WAIT_ACK;
    if (afterShot && state != GST_WAIT_ACK && state != GST_PAUSED)
        logRest(match);
}

void AutoPlay::logRest(GameManager& match) const
{
    const GameEngine& table = *match.getEngine();
    std::string balls;
    char buffer[64];
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        if (i > 0)
            balls += ';';
        if (!onTable(table, i)) {
            balls += '-';
            continue;
        }
        const b2Vec2 p = ballPos(table, i);
        std::snprintf(buffer, sizeof buffer, "%.3f,%.3f", p.x, p.y);
        balls += buffer;
    }
    std::fprintf(stderr, "autoplay: rest game=%d shot=%d balls=%s\n", m_game, m_shot, balls.c_str());
}

void AutoPlay::playTurn(PlayScene& play, GameManager& match)
{
    switch (match.state) {
    case GST_MOVE_BALL:
        // The cue ball stays where it was put for the player.
        play.OnClick_Freeball_OKkEnd();
        break;
    case GST_CHOOSE_POCKET:
        play.onClick_pocket(nullptr, nullptr, CLICK_ENDED, choosePocketForEight(match), true);
        break;
    case GST_AIM:
        if (m_options.fault == Fault::PAUSE && !m_faultDone && m_game == 1 &&
            m_localShots + 1 == m_options.faultAtShot) {
            m_faultDone = true;
            std::fprintf(stderr, "autoplay: fault pause game=%d shot=%d\n", m_game, m_shot);
            play.OnClick_Pause(nullptr, nullptr, CLICK_ENDED, 0, true);
            return;
        }
        aimAndStrike(match);
        break;
    default:
        break;
    }
}

int AutoPlay::choosePocketForEight(GameManager& match) const
{
    const GameEngine& table = *match.getEngine();
    if (!onTable(table, 8))
        return 0;
    const b2Vec2 eight = ballPos(table, 8);
    int best = 0;
    float bestDistance = 1e30f;
    for (int pocket = 0; pocket < GameEngine::POCKET_COUNT; ++pocket) {
        const float distance = (pocketPos(table, pocket) - eight).Length();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = pocket;
        }
    }
    return best;
}

void AutoPlay::aimAndStrike(GameManager& match)
{
    GameCue* cue = match.getCurrentCue();
    if (cue == nullptr)
        return;
    if (m_aimSent) {
        if (m_frame - m_stateSince < THINK_FRAMES + AIM_TO_STRIKE_FRAMES)
            return;
        // The power gauge's release.
        const int power = std::uniform_int_distribution<int>(45, 85)(m_random);
        std::fprintf(stderr, "autoplay: shoot game=%d shot=%d power=%d us=%lld\n", m_game, m_shot + 1, power,
                     static_cast<long long>(monotonicMicros()));
        match.setPower(power);
        // The strike is logged at once, not a frame later.
        watchState(match);
        return;
    }
    // The best pot by the ghost-ball rule: the straightest cut along a clear
    // path; with none, straight at a legal ball, nudged by the seed.
    const GameEngine& table = *match.getEngine();
    const b2Vec2 cueBall = ballPos(table, 0);
    b2Vec2 aim(0.0f, 0.0f);
    float bestScore = -1.0f;
    std::vector<int> legal;
    for (int ball = 1; ball < GameEngine::BALL_COUNT; ++ball) {
        if (!onTable(table, ball) || !isLegalTarget(table, match.turnIndex, ball))
            continue;
        legal.push_back(ball);
        const b2Vec2 object = ballPos(table, ball);
        for (int pocket = 0; pocket < GameEngine::POCKET_COUNT; ++pocket) {
            b2Vec2 toPocket = pocketPos(table, pocket) - object;
            const float pocketDistance = toPocket.Normalize();
            const b2Vec2 ghost = object - DIAMETER * toPocket;
            b2Vec2 toGhost = ghost - cueBall;
            const float ghostDistance = toGhost.Normalize();
            const float cut = b2Dot(toGhost, toPocket);
            if (ghostDistance < 1.0f || cut < 0.35f)
                continue;
            if (!pathClear(table, cueBall, ghost, 0, ball) ||
                !pathClear(table, object, object + pocketDistance * toPocket, 0, ball))
                continue;
            const float score = cut / (1.0f + 0.002f * (ghostDistance + pocketDistance));
            if (score > bestScore) {
                bestScore = score;
                aim = toGhost;
            }
        }
    }
    if (bestScore < 0.0f) {
        const int ball =
            legal.empty() ? 0 : legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(m_random)];
        aim = ball == 0 ? b2Vec2(0.0f, 1.0f) : ballPos(table, ball) - cueBall;
        const float nudge = std::uniform_real_distribution<float>(-0.05f, 0.05f)(m_random);
        aim.Normalize();
        aim = b2Vec2(aim.x - nudge * aim.y, aim.y + nudge * aim.x);
    }
    aim.Normalize();
    // Where a finished aiming drag leaves the cue; its release sends the aim online.
    cue->setAng(cueBall.x + 100.0f * aim.x, cueBall.y + 100.0f * aim.y);
    match.MouseUp(match.touchUp);
    m_aimSent = true;
    m_stateSince = m_frame - THINK_FRAMES; // the strike waits AIM_TO_STRIKE_FRAMES from here
}
