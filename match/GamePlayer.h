#pragma once

#include "engine/Node.h"

#include <cstdint>

class GameCue;
class GameManager;
class PlayerDataInfo;

// One player of a match: identity, cue and turn timer.
class GamePlayer : public engine::Node
{
public:
    // Autoreleased, or null. Neither argument is owned; the cue's pictures go
    // onto the manager's cue layer.
    static GamePlayer* create(GameManager* manager, PlayerDataInfo* data, int playerIndex, bool roomOwner);
    bool initPlayer(GameManager* manager, PlayerDataInfo* data);

    void showCue();
    void hideCue();
    void showTargetBallInfo();
    void hideTargetBallInfo();
    void initGameTime();
    void resetGameTime(float seconds);
    // Counts dt; false when the time is up (the timer then stops).
    bool checkGameTime(float dt);
    // Fraction of the time left; 1 when this player does not have the turn.
    float getRemainTimePercent() const;
    bool hasTurn() const;

    GameManager* manager = nullptr;
    PlayerDataInfo* data = nullptr;
    GameCue* cue = nullptr; // retained
    int32_t playerIndex = 0;
    bool roomOwner = false;
    bool timerRunning = false;
    float elapsed = 0.0f;   // s
    float timeLimit = 0.0f; // s

protected:
    GamePlayer() = default;
    ~GamePlayer() override;
};
