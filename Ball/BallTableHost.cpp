/*
 * Creates three layer nodes, holds a reference to each until the host is destroyed, and builds
 * balls on request.
 */
#include "Ball/BallTableHost.h"

#include "Ball/GameBall.h"

#include "engine/Node.h"
#include "engine/Ref.h"

BallTableHost::BallTableHost(engine::Node* parent)
{
    for (engine::Node** layer : {&shadowLayer, &ballLayer, &cueLayer}) {
        *layer = engine::Node::create();
        (*layer)->retain();
        if (parent)
            parent->addChild(*layer);
    }
}

BallTableHost::~BallTableHost()
{
    for (engine::Node** layer : {&shadowLayer, &ballLayer, &cueLayer})
        engine::releaseAndClear(*layer);
}

MatchBall* BallTableHost::createBall(GameManager& owner, int index)
{
    GameBall* ball = GameBall::create(&owner, index);
    // The ball comes autoreleased; this extra reference is left to the caller, as the destructor
    // releases only layers.
    if (ball)
        ball->retain();
    return ball;
}
