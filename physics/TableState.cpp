/*
 * Copies a table's rule records and ball placement into plain values and writes them back into
 * another table. Balls are kept by number, because a body pointer means nothing outside its own
 * engine. To restore, build() makes a new engine of the stored game kind and hands it to
 * applyTo(), which places the balls, refills the rails and then writes the rule fields.
 */
#include "physics/TableState.h"

#include <box2d/b2_body.h>

TableState TableState::of(const GameEngine& table)
{
    TableState s;
    s.gameKind = table.gameKind;
    s.gameMode = table.getGameMode();
    s.questRuleKind = table.getQuestRuleKind();
    s.currentPlayer = table.currentPlayer;
    s.breakShot = table.breakShot;
    s.rules[0] = table.ruleStates[0];
    s.rules[1] = table.ruleStates[1];
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const b2Body* body = table.getBallBody(i);
        const BallData* data = table.getBallData(i);
        // A ball without a body or data keeps the defaults of Ball, so it counts as off the table.
        if (body == nullptr || data == nullptr)
            continue;
        Ball& b = s.balls[size_t(i)];
        b.x = body->GetPosition().x;
        b.y = body->GetPosition().y;
        b.angle = body->GetAngle();
        b.onTable = data->onTable;
    }
    // Turns each parked body into its ball number, keeping the rail's order.
    for (int p = 0; p < 2; ++p)
        for (const b2Body* body : table.railBalls[p])
            for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
                if (table.getBallBody(i) == body)
                    s.rail[size_t(p)].push_back(i);
    return s;
}

std::unique_ptr<GameEngine> TableState::build(GameEngineListener* listener) const
{
    auto table = std::make_unique<GameEngine>(gameKind, listener);
    applyTo(*table);
    return table;
}

void TableState::applyTo(GameEngine& table) const
{
    table.setGameMode(gameMode);
    table.setQuestRuleKind(questRuleKind);
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        b2Body* body = table.getBallBody(i);
        if (body == nullptr)
            continue;
        const Ball& b = balls[size_t(i)];
        body->SetTransform(b2Vec2(b.x, b.y), b.angle);
        if (b.onTable)
            table.ballAlive(i);
        else
            table.ballRemove(i);
    }
    for (int p = 0; p < 2; ++p) {
        table.turnPocketed[p].clear();
        table.railBalls[p].clear();
        for (int i : rail[size_t(p)])
            if (b2Body* body = table.getBallBody(i))
                table.railBalls[p].push_back(body);
    }
    // Written after the calls above, so the stored values win over whatever those calls set.
    table.ruleStates[0] = rules[0];
    table.ruleStates[1] = rules[1];
    table.currentPlayer = currentPlayer;
    table.breakShot = breakShot;
    table.shotRunning = false;
    table.ballsMoving = false;
}
