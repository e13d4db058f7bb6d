#pragma once

#include "physics/TargetBallKind.h"

class b2Body;
class b2Contact;
class b2Joint;
struct b2ContactImpulse;
struct b2Manifold;

// What the table reports to its owner. Every operation has an empty default.
// Called on the main thread; contact events arrive inside the world step.
class GameEngineListener
{
public:
    virtual void Step(float dt) {}                 // after every physics step, dt = 1/60 s
    virtual void StepEnd(float dt) {}              // once at the end of every tick
    virtual void JointDestroyed(b2Joint* joint) {} // never raised
    virtual void BeginContact(b2Contact* contact) {}
    virtual void EndContact(b2Contact* contact) {}
    virtual void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {}          // never raised
    virtual void PostSolve(const b2Contact* contact, const b2ContactImpulse* impulse) {} // never raised
    virtual void Turn_Run_start() {}                                                     // a shot was struck
    virtual void Turn_Run_end() {}                                   // every ball on the table has stopped
    virtual void Hole_TurnEvent(int pocket, int ball) {}             // the moment a ball is captured
    virtual void Hole_Event(int pocket, int ball, bool respotted) {} // per captured ball, at evaluation
    virtual void Hole_EventEnd() {}
    virtual void OnTargetBallDetermined(TargetBallKind current, TargetBallKind other) {}
    virtual void OnBallDie(int ball) {}                               // never raised
    virtual void OnFirstBallCollide(int ball, float, float, float) {} // never raised
    virtual void OnDestroyPenaltyBody(b2Body* body, bool byHit) {}    // just before the body is destroyed
    virtual void onBlockBodyCollide(b2Body* body) {}                  // a ball stopped touching a breakable obstacle

protected:
    // Not deleted through this interface.
    ~GameEngineListener() = default;
};
