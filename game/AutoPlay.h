// Plays the game by itself, for end-to-end runs without a person: on the
// title it presses 2 PLAYERS or ONLINE (signing in first), then plays every
// turn that is the local player's through the operations a player's touches
// reach (the aim, the power gauge's strike, the ball-in-hand button, the pocket
// buttons, the result screen's retry and menu buttons), and quits at the title
// once its games are decided. Its choices follow the launch seed.
//
// Everything it does and sees goes to stderr as one line each, starting
// "autoplay: ", for the tests and the latency measurement to read:
//   autoplay: strike game=G shot=K by=local|peer us=T ...   (T: the system's
//                                                            monotonic clock, µs)
//   autoplay: rest game=G shot=K balls=X,Y;X,Y;-;...      (table px, 16 balls,
//                                                            '-' off the table)
//   autoplay: result game=G won=0|1 wins=W losses=L   (the saved online record)
//   autoplay: title wins=W losses=L                    (each time the title shows)
//   autoplay: popup MESSAGE                            (then OK, else Yes, is pressed)
//   autoplay: fault background|pause game=G shot=K
//   autoplay: done games=N
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace engine {
class Node;
class ScriptTarget;
} // namespace engine
class PopLayer;
class GameManager;
class PlayScene;
class TitleScene;

class AutoPlay
{
public:
    enum class Mode
    {
        TWO_PLAYER,
        ONLINE
    };
    // A fault the driver makes in the first game, right after the local
    // player's shot number `atShot` (1-based) is struck.
    enum class Fault
    {
        NONE,
        BACKGROUND,
        PAUSE
    };

    struct Options
    {
        Mode mode = Mode::TWO_PLAYER;
        int games = 1; // decided games before it leaves for the title and quits
        Fault fault = Fault::NONE;
        int faultAtShot = 0;
        unsigned seed = 1; // the shots' choices
    };

    // Parses "two-player" or "online"; false for anything else.
    static bool parseMode(const std::string& text, Mode& mode);
    // Parses "background@K" or "pause@K" (K ≥ 1); false for anything else.
    static bool parseFault(const std::string& text, Fault& fault, int& atShot);

    // `app` receives quit and background (not owned; outlives the driver).
    AutoPlay(const Options& options, engine::ScriptTarget& app);
    ~AutoPlay();
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    // Runs every frame from now on (on the director's scheduler).
    void start();

private:
    void tick();
    void onTitle(TitleScene& title);
    void onPlay(PlayScene& play, GameManager& match);
    void watchState(GameManager& match);
    void playTurn(PlayScene& play, GameManager& match);
    void aimAndStrike(GameManager& match);
    int choosePocketForEight(GameManager& match) const;
    void logRest(GameManager& match) const;
    bool isLocalTurn(const GameManager& match) const;
    // Answers an open popup under `scene` (OK, else Yes); true while one is open.
    bool answerPopup(engine::Node* scene);

    Options m_options;
    engine::ScriptTarget& m_app;
    std::mt19937 m_random;
    uint64_t m_frame = 0;
    uint64_t m_stateSince = 0; // frame the match state last changed
    int m_lastState = -1;
    const GameManager* m_lastMatch = nullptr;
    bool m_signInSent = false;
    uint64_t m_titlePressedAt = 0; // 0: not pressed on this title
    const TitleScene* m_lastTitle = nullptr;
    int m_game = 0; // games set up so far (1-based while one runs)
    int m_decided = 0;
    int m_shot = 0;         // strikes in this game, either player's
    int m_localShots = 0;   // strikes of the local player in this game
    bool m_aimSent = false; // the aim of this turn went out
    bool m_resultHandled = false;
    bool m_betweenGames = false; // a game was decided on this play scene; the next not yet begun
    bool m_faultDone = false;
    bool m_quitting = false;
    const PopLayer* m_popup = nullptr;
    uint64_t m_popupSince = 0;
};
