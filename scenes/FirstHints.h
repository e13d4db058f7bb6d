// One-line hints shown the first time each control of the play scene matters:
// aiming by dragging, tapping a ball to aim at it, the power gauge, the fine-aim
// button, the spin panel, ball in hand and the pocket call. Each shows once per
// installation (the seen flags live in the settings, AppManager::getHintSeen)
// and fades by itself after SHOW_TIME or at the first touch; it never takes a
// touch from the controls. The node watches the match state each frame, so the
// scene only adds it. Coordinates are scene coordinates. Main thread only.
#pragma once

#include "engine/Node.h"
#include "engine/TargetedTouchDelegate.h"

#include <functional>

namespace engine {
class Label;
class LayerColor;
} // namespace engine

class FirstHints : public engine::Node, public engine::TargetedTouchDelegate
{
public:
    enum Hint : int
    {
        HINT_AIM_DRAG = 0,
        HINT_POWER,
        HINT_AIM_TAP_BALL,
        HINT_FINE_AIM,
        HINT_SPIN,
        HINT_BALL_IN_HAND,
        HINT_POCKET_CALL,
        HINT_COUNT
    };

    static constexpr float SHOW_TIME = 4.0f; // s on screen at full opacity
    static constexpr float FADE_TIME = 0.4f; // s
    static constexpr float GAP_TIME = 0.6f;  // s between two hints of one state
    // Before every delegate, so it sees each touch; it never claims one.
    static constexpr int TOUCH_PRIORITY = -1000;

    // The match state now (GameSt) and whether the local player acts in it.
    using StateSource = std::function<int()>;
    using LocalTurn = std::function<bool()>;
    static FirstHints* create(StateSource state, LocalTurn localTurn);

    // String table key of a hint's text.
    static const char* textKey(int hint);
    // The hint's place: its centre on the table, or for a control of the HUD
    // column the point its right edge touches, left of the control.
    static engine::Vec2 placeFor(int hint);
    // The hints that may show while the match is in `state`, in the order they show; the count.
    static int hintsFor(int state, const int*& hints);

    // The hint on screen, or -1.
    int getShownHint() const { return m_shown; }
    engine::Label* getLabel() const { return m_label; }
    // Starts fading the hint on screen at once.
    void dismiss();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;

private:
    FirstHints() = default;
    bool init(StateSource state, LocalTurn localTurn);
    void show(int hint);
    void hide();

    StateSource m_state;
    LocalTurn m_localTurn;
    engine::LayerColor* m_plate = nullptr;
    engine::Label* m_label = nullptr;
    int m_lastState = -1;
    int m_shown = -1;
    float m_age = 0.0f;       // s since the hint on screen appeared
    float m_fadeLeft = -1.0f; // s of fading left; < 0 not fading
    float m_wait = 0.0f;      // s before the next hint may show
};
