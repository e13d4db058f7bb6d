// Plays a saved match back shot by shot: the table of a replay, a tap (or the
// space key) for the next shot, back to leave for the title. The HUD says
// whose turn it is, each player's group, and what the last shot decided.
// Main thread only.
#pragma once

#include "ui/VxLayer.h"

#include "replay/MatchRecord.h"

#include <string>

namespace engine {
class Label;
class Sprite;
class Scene;
class Touch;
} // namespace engine

class ReplayTable;

class ReplayScene : public VxLayer
{
public:
    // Rows of the HUD above the table: names and the shot count; groups and
    // whose turn; what the last shot decided. The hint sits on the bottom rail.
    static constexpr float HUD_ROW_Y[3] = {784.0f, 758.0f, 732.0f};
    static constexpr float HUD_BOTTOM_Y = 22.0f;

    // A scene showing `record`, registered as the main layer; null when the
    // record cannot be racked here.
    static engine::Scene* scene(const MatchRecord& record);
    static ReplayScene* create(const MatchRecord& record);

    // The next shot, when the balls have stopped; false at the end.
    bool nextShot();
    void frameStep(float dt);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    bool onBackKey() override;
    void onEnter() override;
    void onExit() override;

    // --- Read-outs for tests ---
    ReplayTable* getTable() const { return m_table; }
    // Shots shown so far.
    int shotsShown() const;
    // Shots that came out as recorded.
    int shotsIdentical() const { return m_identical; }
    engine::Label* getShotLabel() const { return m_shotLabel; }
    engine::Label* getTurnLabel() const { return m_turnLabel; }
    engine::Label* getResultLabel() const { return m_resultLabel; }
    engine::Label* getGroupLabel(int player) const { return m_groupLabels[player ? 1 : 0]; }
    // The icon of object ball 1-15 in the HUD column (dimmed once pocketed), or null.
    engine::Sprite* getBallIcon(int ball) const { return ball >= 1 && ball <= 15 ? m_ballIcons[ball] : nullptr; }

protected:
    ReplayScene() = default;
    ~ReplayScene() override;
    bool initWith(const MatchRecord& record);

private:
    std::string text(const char* key) const;
    std::string playerName(int player) const;
    engine::Label* addLabel(float x, float y, float size, float anchorX);
    void refreshHud();

    ReplayTable* m_table = nullptr; // retained
    engine::Label* m_nameLabels[2] = {};
    engine::Label* m_groupLabels[2] = {};
    engine::Label* m_shotLabel = nullptr;
    engine::Label* m_turnLabel = nullptr;
    engine::Label* m_resultLabel = nullptr;
    engine::Label* m_hintLabel = nullptr;
    engine::Sprite* m_ballIcons[16] = {};
    int m_identical = 0;
    bool m_leaving = false;
};
