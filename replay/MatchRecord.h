#pragma once

#include "quest/QuestData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One ball of a recorded table: table px (the body's metres x 270, exact in a
// double) and whether it is in play.
struct RecordBall
{
    double x = 0.0;
    double y = 0.0;
    bool onTable = false;
};

using RecordTable = std::array<RecordBall, 16>;

// One shot as the table took it and what it left behind.
struct RecordShot
{
    int32_t shooter = 0;                // player index 0 or 1
    double cueX = 0.0, cueY = 0.0;      // cue ball at the strike, table px
    bool placed = false;                // the cue ball was put there by hand (ball in hand, move item)
    float forceX = 0.0f, forceY = 0.0f; // the strike: power x unit aim
    float side = 0.0f, vert = 0.0f;     // tip offsets, table px
    int32_t calledPocket = -1;          // pocket called for the black ball, -1 none
    int32_t result = 0;                 // the rule evaluation, a TurnResult
    RecordTable after;                  // the sixteen balls once the turn was settled
    // Online, the opponent's shot: this device adopted the shooter's positions
    // (as received, table px) after its own simulation; desync is the largest
    // distance between the two, table px.
    bool adopted = false;
    std::array<float, 16> peerX{}, peerY{};
    std::array<bool, 16> peerOnTable{};
    double desync = 0.0;

    // Power 0-100 and aim in degrees (counter-clockwise from +x), for display.
    int power() const;
    double aimDegrees() const;
};

// One game from its rack to its last shot: enough to strike every shot again.
struct MatchRecord
{
    static constexpr int32_t MAX_SHOTS = 1000;

    int32_t gameKind = 0;     // 0 8-ball, 1 9-ball
    int32_t gameMode = 1;     // 0 quest, 1 two players, 2 online
    int32_t firstTurn = 0;    // who breaks
    float cueStartX = 240.0f; // where the cue ball was racked, table px
    float cueStartY = 220.0f;
    RecordTable rack;        // the balls as racked
    int32_t stageIndex = -1; // quest: the stage number, -1 otherwise
    QuestData stage;         // quest: the stage as it was laid out
    std::string players[2];  // display names, may be empty
    std::string started;     // UTC time of the rack, "YYYY-MM-DDTHH:MM:SSZ"
    std::vector<RecordShot> shots;
};
