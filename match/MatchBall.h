// The presentation of one ball as the match manager sees it: a node on the
// ball layer that follows the body, a shadow on the shadow layer, a target
// marker and (cue ball) a move marker. The ball node of the ball
// presentation derives from it; this plain form draws nothing and is used
// where no pictures are wanted.
#pragma once

#include "engine/Node.h"

class GameManager;
struct BallData;

class MatchBall : public engine::Node
{
public:
    // Autoreleased, or null.
    static MatchBall* create(GameManager* manager, int ballNumber);
    virtual bool initBall(GameManager* manager, int ballNumber);

    int getBallNumber() const { return ballNumber; }
    // The node that goes on the ball layer (or the table picture once captured).
    virtual engine::Node* getBallNode() { return ballButton; }
    // The shadow on the shadow layer.
    virtual engine::Node* getShadow() { return shadow; }
    // Follows the body; once per physics tick.
    virtual void step(float dt);
    // Orientation for a ball put back on the table.
    virtual void resetState() {}
    // The target marker enlarged (can be potted) or normal.
    virtual void setTargetMarkerBig(bool big) { targetBig = big; }
    bool isTargetMarkerBig() const { return targetBig; }
    // Cue ball: the move marker while the ball may be placed by hand.
    virtual void setMoveMarkerVisible(bool visible) { moveMarker = visible; }
    bool isMoveMarkerVisible() const { return moveMarker; }
    // The body's record, or null.
    BallData* getBallData() const;

protected:
    MatchBall() = default;
    ~MatchBall() override;

    GameManager* manager = nullptr; // not owned
    int ballNumber = 0;
    engine::Node* ballButton = nullptr; // retained
    engine::Node* shadow = nullptr;     // retained
    bool targetBig = false;
    bool moveMarker = false;
};
