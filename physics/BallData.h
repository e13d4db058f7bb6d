#pragma once

#include <cstdint>

// Per-ball state, owned by GameEngine and set as the ball body's user data.
struct BallData
{
    int32_t index = 0;          // ball number 0-15
    bool removePending = false; // captured during this step; taken off after the step
    bool followPending = false; // a follow force is applied after this step
    bool onTable = true;        // in play on the table
    bool touchedPocket = false; // began contact with a pocket sensor
    bool captured = false;      // captured by a pocket
    int32_t pocket = 0;         // pocket sensor last touched (0 until one is)
    bool contactBegan = false;  // a contact began for this ball during this step
    float savedSpin = 0.0f;     // angular velocity (rad/s) before a cushion contact is solved
    // At the strike: tip side and vertical offsets in table px.
    // After the first contact: the follow force in newtons.
    float followX = 0.0f;
    float followY = 0.0f;
};
