/*
 * Keeps a ball's two nodes, the button and its shadow, at the position of its physics body. The
 * nodes are built and retained at creation, then moved by each step, which looks the body up again
 * by ball number through the manager's engine.
 */
#include "match/MatchBall.h"

#include "match/GameManager.h"

#include "physics/GameEngine.h"

#include <box2d/b2_body.h>

MatchBall* MatchBall::create(GameManager* manager, int ballNumber)
{
    auto* ball = new MatchBall();
    return engine::autoreleaseIf(ball, ball->initBall(manager, ballNumber));
}

bool MatchBall::initBall(GameManager* owner, int number)
{
    if (!Node::init())
        return false;
    manager = owner;
    ballNumber = number;
    engine::Node* button = engine::Node::create();
    engine::Node* shade = engine::Node::create();
    if (button == nullptr || shade == nullptr)
        return false;
    engine::assignRetained(ballButton, button);
    engine::assignRetained(shadow, shade);
    ballButton->setContentSize(engine::Size(29.25f, 29.25f));
    ballButton->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE());
    // Places the nodes at once instead of at the first tick; manager, ballNumber and both nodes
    // must be set by now.
    step(0.0f);
    return true;
}

MatchBall::~MatchBall()
{
    // The nodes may hang on layers that outlive this ball, so they are detached while the
    // references still keep them valid.
    for (engine::Node* node : {ballButton, shadow})
        if (node != nullptr && node->getParent() != nullptr)
            node->removeFromParentAndCleanup(true);
    engine::releaseAndClear(ballButton);
    engine::releaseAndClear(shadow);
}

BallData* MatchBall::getBallData() const
{
    if (manager == nullptr || manager->getEngine() == nullptr)
        return nullptr;
    return manager->getEngine()->getBallData(ballNumber);
}

void MatchBall::step(float)
{
    if (manager == nullptr || manager->getEngine() == nullptr)
        return;
    b2Body* body = manager->getEngine()->getBallBody(ballNumber);
    // With no body the nodes keep their last position.
    if (body == nullptr)
        return;
    const b2Vec2 p = GameEngine::tablePx(body->GetPosition());
    const engine::Vec2 pos(p.x, p.y);
    ballButton->setPosition(pos);
    // A ball at (100, 50) puts its shadow at (104, 46).
    shadow->setPosition(pos + engine::Vec2(4.0f, -4.0f));
}
