/*
 * Plays a recorded match one shot at a time and shows its state in a HUD. A touch, space or return
 * starts the next shot on the replay table, a callback run on each frame advances it until the
 * balls stop, and the HUD is then read afresh from the replay. The table holds the record and the
 * replay that nearly every method reads, so it must be racked before the HUD is filled. Once the
 * back key has been pressed, no further shot starts.
 */
#include "scenes/ReplayScene.h"

#include "scenes/ReplayTable.h"

#include "physics/GameEngine.h"

#include "app/AppManager.h"
#include "app/AppScenes.h"
#include "app/utils.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {
constexpr const char* FRAME_KEY = "replayFrame";
const engine::Color3B SHOOTER_COLOUR(255, 214, 64);
const engine::Color3B PLAIN_COLOUR(255, 255, 255);
constexpr float ICON_X = 434.0f; // HUD column, table px
constexpr float ICON_STEP = 30.0f;
constexpr float ICON_TOP_Y = 640.0f;

// Maps a shot's result to the key of its text. Both foul results share one text, and a result not
// listed gives an empty key.
const char* resultKey(int result)
{
    switch (result) {
    case TURN_AGAIN:
        return "replayagain";
    case TURN_PASSES:
        return "replaypass";
    case TURN_FOUL:
    case TURN_FOUL_NINE:
        return "replayfoul";
    case TURN_RERACK:
        return "replayrerack";
    case TURN_WIN:
        return "replaywin";
    case TURN_LOSS:
        return "replaylose";
    default:
        return "";
    }
}
} // namespace

engine::Scene* ReplayScene::scene(const MatchRecord& record)
{
    return sceneWith(create(record));
}

ReplayScene* ReplayScene::create(const MatchRecord& record)
{
    auto* screen = new ReplayScene();
    return engine::autoreleaseIf(screen, screen->initWith(record));
}

bool ReplayScene::initWith(const MatchRecord& record)
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 0, 0, 255)))
        return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    engine::Sprite* felt = engine::Sprite::create("game/ui_table.png");
    if (!felt)
        felt = engine::Sprite::create();
    felt->setPosition(240.0f, 400.0f);
    addChild(felt);

    m_table = ReplayTable::create(record);
    std::string reason;
    // The names and the HUD below read the record and the replay through the table, so this has to
    // succeed before they are built.
    if (!m_table || !m_table->rack(reason))
        return false;
    m_table->retain();
    addChild(m_table);

    m_nameLabels[0] = addLabel(24.0f, HUD_ROW_Y[0], 17.0f, 0.0f);
    m_nameLabels[1] = addLabel(456.0f, HUD_ROW_Y[0], 17.0f, 1.0f);
    m_shotLabel = addLabel(240.0f, HUD_ROW_Y[0], 17.0f, 0.5f);
    m_groupLabels[0] = addLabel(24.0f, HUD_ROW_Y[1], 14.0f, 0.0f);
    m_groupLabels[1] = addLabel(456.0f, HUD_ROW_Y[1], 14.0f, 1.0f);
    m_turnLabel = addLabel(240.0f, HUD_ROW_Y[1], 14.0f, 0.5f);
    m_resultLabel = addLabel(240.0f, HUD_ROW_Y[2], 15.0f, 0.5f);
    m_hintLabel = addLabel(205.0f, HUD_BOTTOM_Y, 11.0f, 0.5f);
    // The object balls in the HUD column: solids on the left, stripes on the
    // right, the 8 below them; a pocketed ball is dimmed.
    for (int ball = 1; ball <= 15; ++ball) {
        engine::Sprite* icon = engine::Sprite::create("game/ball" + std::to_string(ball) + ".png");
        if (!icon)
            continue;
        // Solids 1-7 take rows 0-6, stripes 9-15 the same rows one step to the right, and the 8 is
        // centred under both columns. Ball 11 lands in row 2 at x = 464, y = 580; the 8 in row 7
        // at x = 449, y = 430.
        const int row = ball == 8 ? 7 : (ball < 8 ? ball - 1 : ball - 9);
        const float x = ball == 8 ? ICON_X + ICON_STEP / 2 : (ball < 8 ? ICON_X : ICON_X + ICON_STEP);
        icon->setPosition(x, ICON_TOP_Y - ICON_STEP * static_cast<float>(row));
        addChild(icon, 1);
        m_ballIcons[ball] = icon;
    }
    for (int p = 0; p < 2; ++p)
        if (m_nameLabels[p])
            m_nameLabels[p]->setString(playerName(p));
    // Game mode 0 is a quest stage with a single player, so the second name set just above is
    // blanked again.
    if (record.gameMode == 0 && m_nameLabels[1])
        m_nameLabels[1]->setString("");
    refreshHud();
    // Interval 0 asks for a call on every frame; frameStep returns at once while no shot is
    // rolling.
    schedule([this](float dt) { frameStep(dt); }, 0.0f, FRAME_KEY);
    return true;
}

ReplayScene::~ReplayScene()
{
    // The frame callback captures this, so it must be gone before the object is.
    unscheduleAllCallbacks();
    engine::releaseAndClear(m_table);
}

std::string ReplayScene::text(const char* key) const
{
    AppManager* app = AppManager::sharedAppManagerIfExists();
    const char* found = app ? app->getstringData(key) : nullptr;
    std::string out = found ? found : "";
    // The string table writes a line break as "|". A missing manager or string ends up as empty
    // text.
    utils::ReplaceString(out, "|", "\n");
    return out;
}

std::string ReplayScene::playerName(int player) const
{
    const std::string& recorded = m_table->record().players[player ? 1 : 0];
    if (!recorded.empty())
        return recorded;
    // A quest stage's record names nobody: the names the two-player screens use.
    const std::string name = text(player == 0 ? "player1" : "player2");
    return name.empty() ? (player == 0 ? "Player 1" : "Player 2") : name;
}

// anchorX fixes which part of the text stays at x: 0 its left edge, 1 its right edge, 0.5 its
// middle, so texts of changing length keep their alignment. Returns null when no label could be
// made, hence the checks wherever labels are used.
engine::Label* ReplayScene::addLabel(float x, float y, float size, float anchorX)
{
    engine::Label* label = engine::Label::create("", "", size);
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
    label->setPosition(x, y);
    addChild(label, 1);
    return label;
}

int ReplayScene::shotsShown() const
{
    const MatchReplay& replay = m_table->replay();
    // The replay counts a shot once it has stopped; the one rolling counts as shown.
    return replay.nextShot() + (m_table->isRolling() ? 1 : 0);
}

// Returns true only when a shot was started. Input during a rolling shot is dropped, not queued,
// and so is input after the last shot or on leaving.
bool ReplayScene::nextShot()
{
    if (m_leaving || m_table->isRolling() || m_table->replay().done())
        return false;
    m_table->startShot(1.0f);
    if (m_resultLabel)
        m_resultLabel->setString("");
    // Comes after startShot because the shot number counts the rolling shot.
    refreshHud();
    return true;
}

void ReplayScene::frameStep(float dt)
{
    if (!m_table->isRolling())
        return;
    m_table->advance(dt);
    // Past this point the shot stopped in this very frame, so the result is shown and the
    // identical count raised just once per shot.
    if (m_table->isRolling())
        return;
    const ShotCheck& check = m_table->lastCheck();
    if (check.identical)
        ++m_identical;
    // A quest stage has no turns to pass: a shot that decides nothing says nothing.
    const bool quest = m_table->record().gameMode == 0;
    if (m_resultLabel)
        m_resultLabel->setString(quest && check.result == TURN_PASSES ? std::string() : text(resultKey(check.result)));
    refreshHud();
}

void ReplayScene::refreshHud()
{
    MatchReplay& replay = m_table->replay();
    const int total = replay.shotCount();
    if (m_shotLabel)
        m_shotLabel->setString(text("replayshot") + " " + std::to_string(shotsShown()) + "/" + std::to_string(total));
    // Whose turn: the player of the shot on the table, or of the next one.
    int shooter = -1;
    // upcoming() is asked only while a shot is left. After the last one shooter stays -1, which
    // empties the turn label and gives both names the plain colour.
    if (!replay.done())
        shooter = replay.upcoming().shooter;
    if (m_turnLabel)
        m_turnLabel->setString(shooter < 0 ? std::string() : playerName(shooter) + text("turn"));
    for (int p = 0; p < 2; ++p) {
        if (m_nameLabels[p])
            m_nameLabels[p]->setColor(p == shooter ? SHOOTER_COLOUR : PLAIN_COLOUR);
        if (m_groupLabels[p]) {
            const int group = m_table->groupOf(p);
            // Group 0 is solids and 1 is stripes; any other value leaves the label empty.
            m_groupLabels[p]->setString(group == 0 ? text("solids") : group == 1 ? text("stripes") : std::string());
        }
    }
    if (m_hintLabel)
        m_hintLabel->setString(replay.done() && !m_table->isRolling() ? text("replayend") : text("replaynext"));
    for (int ball = 1; ball <= 15; ++ball)
        if (m_ballIcons[ball]) {
            const BallData* data = replay.engine().getBallData(ball);
            // Read from the replay's engine, not from the record, so the icons follow the shots
            // played so far.
            m_ballIcons[ball]->setOpacity(data && data->onTable ? 255 : 70);
        }
}

void ReplayScene::onEnter()
{
    VxLayer::onEnter();
    // The handler sits on the shared Director and captures this, so onExit has to clear it. It
    // returns true only if the key really started a shot.
    engine::Director::getInstance()->setKeyHandler(
        [this](const std::string& key) { return (key == "space" || key == "return") && nextShot(); });
}

void ReplayScene::onExit()
{
    engine::Director::getInstance()->setKeyHandler(nullptr);
    VxLayer::onExit();
}

void ReplayScene::onTouchesBegan(const std::vector<engine::Touch*>& touches)
{
    if (!touches.empty())
        nextShot();
}

bool ReplayScene::onBackKey()
{
    if (m_leaving)
        return true;
    // Set before the title is made, so a second press returns early and nextShot refuses further
    // input. Dropping the callbacks also freezes a shot that is still rolling.
    m_leaving = true;
    unscheduleAllCallbacks();
    if (engine::Scene* title = AppScenes::make(AppScenes::title()))
        engine::Director::getInstance()->replaceScene(title);
    return true;
}
