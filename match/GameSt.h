// Match states, time-out kinds and the kinds of match. The match manager keeps
// the state; the play scene reads and writes it too.
#pragma once

#include <cstdint>

enum GameSt : int32_t
{
    GST_NONE = 0,          // no game set up yet
    GST_READY = 1,         // set up, first turn chosen; start banner due
    GST_START_SHOWN = 2,   // start banner showing
    GST_PAUSED = 4,        // frozen by the pause layer
    GST_FOUL_SHOWN = 7,    // foul announced; next player gets ball in hand
    GST_MOVE_BALL = 8,     // the shooter places the cue ball
    GST_CHOOSE_POCKET = 9, // 8-ball: the shooter calls the pocket for the 8
    GST_AIM = 10,          // aiming, power and spin
    GST_SHOT = 11,         // a shot is running
    GST_WAIT_ACK = 12,     // turn ended; waiting for the acknowledgement
    GST_MATCH_OVER = 13,   // two-player or online game decided; result due
    GST_QUEST_OVER = 14,   // quest stage cleared or failed; result due
    GST_RESULT = 15,       // result on screen
};

// Which turn timer ran out.
enum TIMEOVERKIND : int32_t
{
    TIMEOVER_AIM = 0,
    TIMEOVER_BALL_IN_HAND = 1,
    TIMEOVER_POCKET = 2,
};

// Kinds of match (GameManager::gameMode).
enum GameModeKind : int32_t
{
    MODE_QUEST = 0,
    MODE_TWO_PLAYER = 1,
    MODE_ONLINE = 2,
};
