// What the rules made of a finished shot: the value of
// GameEngine::checkTurnResult. Match records keep these values, so they never
// change.
#pragma once

enum TurnResult : int
{
    TURN_PASSES = 0,     // no foul, nothing legally pocketed: the turn passes (quest: play on)
    TURN_AGAIN = 1,      // a ball the shooter may pocket went down: the shooter plays again
    TURN_FOUL = -1,      // the turn passes and the opponent has the cue ball in hand
    TURN_FOUL_NINE = -2, // 9-ball: a foul that pocketed the 9, which is back on the table
    TURN_RERACK = -3,    // the balls are racked again (the 8 on the break; 9 and cue on the break)
    TURN_WIN = 10,       // the shooter wins the game (quest: stage cleared)
    TURN_LOSS = 20,      // the shooter loses the game (quest: stage failed)
    TURN_NO_GAME = -100, // a game kind without rules
};

// The shot ended the game, one way or the other.
inline bool turnEndsGame(int result)
{
    return result == TURN_WIN || result == TURN_LOSS;
}
