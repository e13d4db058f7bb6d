// The cue stick of one player: its picture and shadow laid behind the cue
// ball, the ghost ball, the object and glance guide lines, the power read-out
// and the aim, power and spin being set. Coordinates are table pixels; cueAng
// is in degrees counter-clockwise from +x; node rotations are clockwise.
#pragma once

#include "ui/ClickEvent.h"
#include "ui/TouchSprite.h"

#include "engine/Node.h"
#include "engine/Types.h"
#include "physics/GameEngine.h"

#include <box2d/b2_math.h>

#include <string>

class CueLine;
class GameManager;
class MatchBall;
namespace engine {
class Label;
class Sprite;
class Touch;
} // namespace engine

class GameCue : public engine::Node
{
public:
    static constexpr float CONTACT = 29.25f;     // two ball radii, table px
    static constexpr float PULL_AT_FULL = 50.0f; // pull-back at power 100, px
    static constexpr float FREE_LINE = 953.0f;   // aiming line without a ghost point, px

    // Autoreleased, or null. The manager is not owned.
    static GameCue* create(GameManager* manager, int cueKind);
    bool initCue(GameManager* manager, int cueKind);

    void setVisible(bool visible) override;
    // Puts the cue picture at the cue ball and the shadow 7 right, 7 below.
    void setPos();
    // Lays the cue with node rotation r (degrees) and runs the guide search.
    void setRotate(float r);
    // Aims from the cue ball towards (x, y) table px.
    void setAng(float x, float y);
    // Aims at the ball (at (0, 0) for null).
    void setAng(MatchBall* ball);
    // Aims away from (x, y).
    void setAngReverse(float x, float y);
    // Turns the aim by a degrees counter-clockwise.
    void addAng(float a);
    // Spin point in spin-control pixels; re-lays the cue.
    void setSpin(float x, float y);
    // Shows the pull-back for power p (clamped to 0..100).
    void setPower(float p);
    // Click callback of the cue picture: the power drag. Returns whether the
    // cue keeps the touch.
    bool OnClick_Cue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // The same with the point already in the cue node's space (table px).
    bool onCueTouch(const engine::Vec2& pt, int phase, bool inside);
    bool changeCue(int kind) { return false; }
    // Draws the aiming line and places the guide pictures.
    void drawCueLine(engine::RenderBackend* backend,
                     const engine::AffineTransform& nodeToWorld = engine::AffineTransform::IDENTITY());

    TouchSprite* getCuePicture() const { return cuePicture; }
    engine::Sprite* getCueShadow() const { return cueShadow; }
    engine::Sprite* getGhostBall() const { return ghostBall; }
    engine::Sprite* getObjectLine() const { return objectLine; }
    engine::Sprite* getGlanceLine() const { return glanceLine; }
    engine::Label* getPowerLabel() const { return powerLabel; }
    CueLine* getLineNode() const { return lineNode; }
    // Power read-out text ("" when there is no label).
    std::string getPowerText() const;

    bool powerDrag = false;
    float ghostX = 0.0f, ghostY = 0.0f; // (0, 0) = none
    float glanceAngle = 0.0f;
    float objectAngle = 0.0f;
    int32_t cueKind = 0;
    int32_t targetBall = 0;    // first ball on the aim line; 0 none
    float targetOffset = 0.0f; // overlap 0..29.25 (29.25 full-ball)
    engine::Vec2 dragPoint;
    float dirX = 1.0f, dirY = 0.0f; // unit aim direction
    float cueAng = 0.0f;
    bool cueVisible = true;
    float power = 0.0f;
    float spinX = 0.0f, spinY = 0.0f;
    b2Vec2 spinDrag{0.0f, 0.0f};

protected:
    GameCue() = default;
    ~GameCue() override;

    engine::Vec2 cueBallPos() const;
    // Lays a picture at c with side offset s, pull-back pull and rotation r.
    static void layPicture(engine::Node* picture, engine::Vec2 c, float s, float pull, float r);

    GameManager* manager = nullptr;    // not owned
    TouchSprite* cuePicture = nullptr; // retained
    engine::Sprite* cueShadow = nullptr;
    engine::Sprite* ghostBall = nullptr;
    engine::Sprite* objectLine = nullptr;
    engine::Sprite* glanceLine = nullptr;
    engine::Label* powerLabel = nullptr;
    CueLine* lineNode = nullptr;
};
