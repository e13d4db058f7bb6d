// What the player picks before a game on this device: who plays the second
// player (a friend beside them, or the computer at one of three levels) and
// which game (8-ball or 9-ball). The title's chooser keeps the last pick in
// the settings (AppManager::getMatchChoice).
#pragma once

enum MatchOpponent : int
{
    OPPONENT_FRIEND = 0,
    OPPONENT_COMPUTER_EASY,
    OPPONENT_COMPUTER_MEDIUM,
    OPPONENT_COMPUTER_HARD,
    OPPONENT_COUNT
};

struct MatchChoice
{
    static constexpr int GAME_8_BALL = 0;
    static constexpr int GAME_9_BALL = 1;

    int opponent = OPPONENT_FRIEND; // MatchOpponent
    int gameKind = GAME_8_BALL;     // the match manager's game kind

    bool againstComputer() const { return opponent >= OPPONENT_COMPUTER_EASY && opponent < OPPONENT_COUNT; }
    // 0 Easy, 1 Medium, 2 Hard; -1 against a friend.
    int computerLevel() const { return againstComputer() ? opponent - OPPONENT_COMPUTER_EASY : -1; }
    static bool validOpponent(int value) { return value >= OPPONENT_FRIEND && value < OPPONENT_COUNT; }
    static bool validGameKind(int value) { return value == GAME_8_BALL || value == GAME_9_BALL; }
    bool operator==(const MatchChoice& other) const { return opponent == other.opponent && gameKind == other.gameKind; }
};
