/*
 * Holds the solver and drawing options of a tick as a plain record; by default all drawing is off,
 * warm starting and continuous collision are on, and sub-stepping is off.
 */
#pragma once

#include <box2d/b2_math.h>

#include <cstdint>

// Solver and debug-draw switches applied before every tick.
struct StepSettings
{
    b2Vec2 viewCenter = b2Vec2(0.0f, 0.0f);
    float hz = 60.0f; // informational; the step is always 1/60 s
    // Changing either iteration count can change where the balls end up.
    int32_t velocityIterations = 120;
    int32_t positionIterations = 120;
    int32_t drawShapes = 0;
    int32_t drawJoints = 0;
    int32_t drawAABBs = 0;
    int32_t drawContactPoints = 0;
    int32_t drawContactNormals = 0;
    int32_t drawContactImpulse = 0;
    int32_t drawFrictionImpulse = 0;
    int32_t drawCOMs = 0;
    int32_t drawStats = 0;
    int32_t drawProfile = 0;
    int32_t drawPairs = 0;
    int32_t enableWarmStarting = 1;
    int32_t enableContinuous = 1;
    int32_t enableSubStepping = 0;
    int32_t pause = 0;
    int32_t singleStep = 0;
};
