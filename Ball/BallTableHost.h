// The least a match needs to run with ball nodes: the three table layers
// (shadows, balls, cue, in drawing order) and a GameBall for every ball.
// For the programs and tests that run a table without the play scene.
#pragma once

#include "match/MatchHost.h"

namespace engine {
class Node;
}

class BallTableHost : public MatchHost
{
public:
    // The layers are kept by the host; with a parent they are also its children, in drawing order.
    explicit BallTableHost(engine::Node* parent = nullptr);
    ~BallTableHost() override;
    BallTableHost(const BallTableHost&) = delete;
    BallTableHost& operator=(const BallTableHost&) = delete;

    engine::Node* getCueLayer() override { return cueLayer; }
    engine::Node* getShadowLayer() override { return shadowLayer; }
    engine::Node* getBallLayer() override { return ballLayer; }
    MatchBall* createBall(GameManager& owner, int index) override;

    engine::Node* shadowLayer = nullptr;
    engine::Node* ballLayer = nullptr;
    engine::Node* cueLayer = nullptr;
};
