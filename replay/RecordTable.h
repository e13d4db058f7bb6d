#pragma once

#include "replay/MatchRecord.h"

class GameEngine;

// Table px as a match record keeps them: the body's metres x PX_PER_METRE in
// double precision, which is exact for any float.
double recordPx(float metres);
// A recorded table px value back to the metres the body stood at; exact for a
// value recordPx wrote.
float recordMetres(double px);
// The sixteen balls of a table as a record keeps them (a missing ball at
// (0, 0), not in play).
RecordTable recordTableOf(const GameEngine& table);
