// What a match is: the one set of choices the title, the stage map, the
// online flow and the tools hand the play scene (PlayScene::scene(setup)).
// A new choice is a new field here, with the default the game had before it.
#pragma once

#include "app/MatchChoice.h"
#include "match/GameSt.h"

#include <cstdint>

struct MatchSetup
{
    int32_t mode = MODE_TWO_PLAYER;     // a GameModeKind
    int32_t gameKind = 0;               // 0 8-ball, 1 9-ball
    int32_t stage = 0;                  // quest: the 0-based stage index
    int32_t opponent = OPPONENT_FRIEND; // two players: who plays player 2 (MatchOpponent)

    static MatchSetup quest(int32_t stage)
    {
        MatchSetup setup;
        setup.mode = MODE_QUEST;
        setup.stage = stage;
        return setup;
    }
    // On this device: a friend or the computer, 8-ball or 9-ball, as the chooser picked.
    static MatchSetup twoPlayer(const MatchChoice& choice = MatchChoice())
    {
        MatchSetup setup;
        setup.mode = MODE_TWO_PLAYER;
        setup.gameKind = choice.gameKind;
        setup.opponent = choice.opponent;
        return setup;
    }
    static MatchSetup online()
    {
        MatchSetup setup;
        setup.mode = MODE_ONLINE;
        return setup;
    }
};
