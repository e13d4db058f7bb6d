#pragma once

#include "computer/ComputerPlayer.h"

#include "match/MatchHost.h"

#include <cstdint>
#include <memory>

namespace engine {
class Node;
}

// A two-player match with no screen, played by two computers through the
// match manager, frame by frame on the fixed 1/60 s clock: for the
// benchmark and tests. The banners end as soon as they go up. Needs the
// engine's director (the manager is a node); main thread only.
class HeadlessMatch : public MatchHost
{
public:
    struct Result
    {
        bool finished = false; // the match was decided
        int winner = -1;       // seat 0 or 1; -1 when not finished
        int shots = 0;         // shots struck
        int fouls[2] = {0, 0}; // fouls by seat
        int frames = 0;
    };

    // gameKind 0 8-ball, 1 9-ball; seed fixes the rack's cue ball and who breaks.
    HeadlessMatch(int gameKind, uint32_t seed, const ComputerPlayer::Settings& seat0,
                  const ComputerPlayer::Settings& seat1);
    ~HeadlessMatch() override;
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    // Frames until the match is decided or maxShots shots were struck.
    Result play(int maxShots = 400);
    // One frame of dt seconds: the manager, the banners, then both players.
    void frame(float dt);

    GameManager& manager() const { return *match; }
    ComputerPlayer& player(int seat) const { return *players[seat == 1 ? 1 : 0]; }

    // --- Match host ---
    engine::Node* getCueLayer() override { return layers[0]; }
    engine::Node* getShadowLayer() override { return layers[1]; }
    engine::Node* getBallLayer() override { return layers[2]; }
    void attachManager(GameManager* m) override { match = m; }
    void detachManager(GameManager* m) override
    {
        if (match == m)
            match = nullptr;
    }

private:
    engine::Node* layers[3] = {};
    GameManager* match = nullptr;
    std::unique_ptr<ComputerPlayer> players[2];
};
