#pragma once

#include <cstdint>

// The table's constants, each with its unit. Table px are the coordinates of
// the table layer (x to the right, y up, origin at its lower-left corner); the
// Box2D world works in metres, and a length in metres is the table px value
// divided by PX_PER_METRE in single precision. GameEngine inherits these, so
// they read as GameEngine::BALL_RADIUS and so on.
struct PhysicsConstants
{
    static constexpr float PX_PER_METRE = 270.0f;           // table px per metre
    static constexpr float BALL_RADIUS = 14.625f / 270.0f;  // m
    static constexpr float POCKET_RADIUS = 15.75f / 270.0f; // m
    static constexpr float STOP_SPEED = 5.0f / 270.0f;      // m/s: a ball this slow is stopped
    static constexpr float STEP_LENGTH = 1.0f / 60.0f;      // s, one world step
    static constexpr int32_t MAX_STEPS_PER_TICK = 60;       // world steps; a longer stall is dropped
    static constexpr int32_t BALL_COUNT = 16;               // balls 0 (cue) to 15
    static constexpr int32_t POCKET_COUNT = 6;
    static constexpr float CUE_START_X = 240.0f; // table px
    static constexpr float CUE_START_Y = 220.0f; // table px
    // The spin point's offset (spin-control px, within 66 of its centre) to the
    // cue tip's offset on the ball (table px, within the ball's radius).
    static constexpr float SPIN_TO_TIP = 14.625f / 66.0f; // table px per spin-control px

    // The strike: impulse = force argument x IMPULSE_PER_UNIT / PX_PER_METRE, N*s.
    static constexpr float IMPULSE_PER_UNIT = 25.0f;
    static constexpr float RAD_TO_DEG = 57.29578f;    // degrees per radian
    static constexpr float DEG_TO_RAD = 0.017453292f; // radians per degree

    // Balls: Box2D's damping (1/s), density (kg/m^2), friction and restitution (ratios).
    static constexpr float BALL_LINEAR_DAMPING = 1.1f;
    static constexpr float BALL_ANGULAR_DAMPING = 0.01f;
    static constexpr float BALL_DENSITY = 101.0f;
    static constexpr float BALL_FRICTION = 0.06f;
    static constexpr float BALL_RESTITUTION = 1.0f;
    // Cushions: friction and restitution (ratios), density kg/m^2.
    static constexpr float CUSHION_FRICTION = 0.17f;
    static constexpr float CUSHION_RESTITUTION = 1.0f;
    static constexpr float CUSHION_DENSITY = 1.0f;
    // Share of the solver's spin change a ball keeps at a cushion (ratio).
    static constexpr float CUSHION_SPIN_SHARE = 0.17f;
    static constexpr float CUSHION_SOUND_SPEED = 0.1f; // m/s: slower cushion contacts make no sound
    // Pocket sensors: friction (ratio).
    static constexpr float POCKET_FRICTION = 0.2f;

    // Where a ball or an obstacle may be put, m.
    static constexpr float AREA_MIN_X = 49.0f / PX_PER_METRE;
    static constexpr float AREA_MIN_Y = 45.0f / PX_PER_METRE;
    static constexpr float AREA_MAX_X = 364.0f / PX_PER_METRE;
    static constexpr float AREA_MAX_Y = 683.0f / PX_PER_METRE;

    // Rail slots of captured balls: x of each player's rail, the first slot's
    // y and the distance between slots, table px.
    static constexpr float RAIL_X[2] = {21.625f, 466.625f};
    static constexpr float RAIL_Y0 = 1040.625f;
    static constexpr float RAIL_PITCH = 33.25f;
};
