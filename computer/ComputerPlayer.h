#pragma once

#include "computer/ComputerLevel.h"

#include "physics/TableState.h"
#include "search/TurnSearch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class GameManager;
class TaskPool;

// The computer at one seat of a match. It plays through the match manager's
// operations a person's touches reach (the cue ball placed, the pocket
// called, the aim turned, the spin point, the power) and nothing else. Its
// search runs on worker threads with a time budget while the frames go on;
// then it shows its aim turning and the cue drawing back before it strikes.
// A given seed plays the same game. Main thread only, apart from the search.
class ComputerPlayer
{
public:
    struct Settings
    {
        ComputerLevel level = ComputerLevel::EASY;
        uint32_t seed = 1;
        int threads = 0;            // search threads; 0: all cores but one (at least one)
        double seconds = -1.0;      // time budget per decision; below 0 the level's
        bool showMoves = true;      // the aim turning and the cue drawing back, about 1.5 s
        bool waitForSearch = false; // update() waits for the search (headless programs)
    };

    // One decision, for the benchmark and tests.
    struct Decision
    {
        int shotIndex = 0;    // the match record's shot this decision struck
        TurnPlan plan;        // as searched, before the hand's noise
        double seconds = 0.0; // the search's wall time
    };

    // Takes the seat (0 or 1) of the manager's match, which must outlive the player.
    ComputerPlayer(GameManager& match, int seat, const Settings& settings);
    ~ComputerPlayer();
    ComputerPlayer(const ComputerPlayer&) = delete;
    ComputerPlayer& operator=(const ComputerPlayer&) = delete;

    // Once a frame, after the manager's update.
    void update(float dt);

    bool isThinking() const { return phase == Phase::THINKING; }
    int seat() const { return mySeat; }
    const Settings& settings() const { return config; }
    int searchThreads() const;
    const std::vector<Decision>& decisions() const { return log; }

    // The threads of a search when the settings leave it open: all cores but one, at least one.
    static int defaultThreads();

private:
    enum class Phase
    {
        IDLE,     // not our turn, or waiting for one of our states
        THINKING, // the search runs
        PLACING,  // the cue ball slides to its place
        CALLING,  // a pause before the pocket is called
        TURNING,  // the aim turns towards the shot
        DRAWING,  // the cue draws back
    };

    bool ourMove() const;
    void startSearch();
    void finishSearch();
    void act(float dt);
    void applyNoise(TurnPlan& plan);
    void strike();

    GameManager& match;
    int mySeat;
    Settings config;
    LevelTraits traits;
    std::unique_ptr<TaskPool> pool;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> searchDone{false};
    TurnPlan result; // written by the search thread until searchDone
    double resultSeconds = 0.0;
    TableState searched; // the table the search was given

    Phase phase = Phase::IDLE;
    TurnPlan plan;
    bool havePlan = false;
    float clock = 0.0f;                 // s into the current phase
    float fromAngle = 0.0f;             // rad, the aim when turning began
    float startX = 0.0f, startY = 0.0f; // table px, the cue ball when placing began
    int decisionsMade = 0;
    std::vector<Decision> log;
};
