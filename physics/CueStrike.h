#pragma once

#include "physics/GameEngine.h"

// One strike of the cue ball as a player enters it.
struct CueStrike
{
    float dirX = 0.0f; // aim, table axes; any length but zero
    float dirY = 1.0f;
    int power = 0;      // power handle, 0-100 (clamped)
    float spinX = 0.0f; // spin point: offset from the spin control's centre, spin-control px
    float spinY = 0.0f;
};

// How an aim already of unit length is taken. A stored quest shot is struck as
// it stands, bit for bit as the solver struck it; the two-player and online
// game has always normalised its live aim once more, and keeps doing so that
// its shots do not move (a second normalisation changes about a third of live
// aims by a rounding step).
enum class UnitAim
{
    AS_GIVEN,
    RENORMALISED,
};

// The strike's applyForce arguments: force = power x unit aim, tip offset =
// spin point x GameEngine::SPIN_TO_TIP. An aim not of unit length is always
// normalised.
GameEngine::StrikeInputs cueStrikeInputs(const CueStrike& shot, UnitAim unitAim = UnitAim::AS_GIVEN);

// Strikes the cue ball with those arguments. The game, the stage tools and the
// solver all strike through here.
void strikeCue(GameEngine& table, const CueStrike& shot, UnitAim unitAim = UnitAim::AS_GIVEN);
