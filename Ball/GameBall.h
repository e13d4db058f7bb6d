// One ball as the player sees and touches it: an invisible button that
// follows the ball body (table px), the textured 3D ball that rolls with the
// body's motion, a drop shadow, a highlight, a target marker and, for the
// cue ball, a move handle shown while the ball may be placed by hand.
//
// The match manager owns the node and places getBallNode() (the button with
// its pictures) on the ball layer and getShadow() on the shadow layer. A
// picture or mesh that cannot be loaded is left out; the rest works.
// Main thread only.
#pragma once

#include "match/MatchBall.h"
#include "ui/ClickEvent.h"

class Md2Model;
class TouchSprite;

namespace engine {
class Sprite;
class Touch;
} // namespace engine

class GameBall : public MatchBall
{
public:
    static constexpr float BALL_SIZE = 29.25f;     // table px, the ball's diameter
    static constexpr float SHADOW_OFFSET_X = 4.0f; // table px
    static constexpr float SHADOW_OFFSET_Y = -4.0f;
    // Turn per physics tick at 1 m/s: 30.5 degrees, in radians.
    static constexpr float ROLL_RADIANS_PER_METRE_PER_SECOND = 30.5f * 0.017453292f;

    // A ball node for `ballNumber` (0-15); autoreleased, or null.
    static GameBall* create(GameManager* manager, int ballNumber);
    bool initBall(GameManager* manager, int ballNumber) override;
    // Builds the button, pictures and model for ball `ballNumber`.
    bool init(int ballNumber);

    // Follows the body and rolls the model; once per physics tick.
    void step(float dt) override;
    void step() { step(0.0f); }
    // The orientation of a ball put back on the table.
    void resetState() override;
    void setTargetMarkerBig(bool big) override;
    void setMoveMarkerVisible(bool visible) override;

    // The ball button's click callback.
    bool OnClick_Ball(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // Tells the play scene that the spin control interaction ends.
    void OnClick_BallEnd();

    // "md/ball_0N.png" for N <= 9, "md/ball_N.png" above.
    static std::string textureName(int ballNumber);

    // --- Parts, for the match manager and tests (owned by the ball; may be null) ---
    TouchSprite* getBallButton() const { return m_button; }
    Md2Model* getModel() const { return m_model; }
    engine::Sprite* getShadowSprite() const { return m_shadowSprite; }
    engine::Sprite* getTargetMarker() const { return m_targetMarker; }
    engine::Sprite* getHighlight() const { return m_highlight; }
    engine::Sprite* getMoveHandle() const { return m_moveHandle; }
    // Last axis and angle (radians) handed to the model by step.
    float getRotateX() const { return m_rotateX; }
    float getRotateY() const { return m_rotateY; }
    float getRotateZ() const { return m_rotateZ; }
    float getStepAngle() const { return m_stepAngle; }
    bool isDragging() const { return m_dragging; }

protected:
    explicit GameBall(GameManager* owner);
    ~GameBall() override = default;

private:
    // The touch in table px (the space of the layer the button sits on).
    engine::Vec2 touchPoint(engine::Touch* touch) const;
    bool isOnTable() const;

    TouchSprite* m_button = nullptr;          // also MatchBall::ballButton, which holds the reference
    Md2Model* m_model = nullptr;              // child of the button
    engine::Sprite* m_shadowSprite = nullptr; // also MatchBall::shadow
    engine::Sprite* m_targetMarker = nullptr; // child of the button
    engine::Sprite* m_highlight = nullptr;    // child of the button
    engine::Sprite* m_moveHandle = nullptr;   // cue ball only; child of the button
    float m_rotateX = 0.0f;
    float m_rotateY = 0.0f;
    float m_rotateZ = 0.0f;
    float m_stepAngle = 0.0f;
    bool m_dragging = false;
};
