// Scripted input: a text of steps, one a line, that play touches and app
// events frame by frame. Coordinates are design units (origin lower left).
//
//   wait N               let N frames pass
//   down X Y             finger down
//   move X Y             finger moves
//   up X Y               finger up
//   tap X Y              down, one frame later up
//   drag X1 Y1 X2 Y2 N   down at the start, N frames of moves to the end, up
//   wheel X Y N          the mouse wheel turned N notches at X Y (N > 0: away
//                        from the player, up; fractions allowed)
//   back                 the back key
//   background           the app goes to the background
//   foreground           the app comes back
//   shot FILE            PNG of this frame
//   quit                 end the game
//
// Blank lines and lines starting with '#' are skipped. Words are separated by
// spaces or tabs; FILE is the rest of the line.
#pragma once

#include "engine/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class InputScript
{
public:
    enum class Kind
    {
        WAIT,
        DOWN,
        MOVE,
        UP,
        TAP,
        DRAG,
        WHEEL,
        BACK,
        BACKGROUND,
        FOREGROUND,
        SHOT,
        QUIT
    };

    struct Step
    {
        Kind kind = Kind::WAIT;
        Vec2 from;            // down, move, up, tap, wheel; drag start
        Vec2 to;              // drag end
        uint64_t frames = 0;  // wait, drag
        float notches = 0.0f; // wheel
        std::string file;     // shot
        int line = 0;         // 1-based line of the text
    };

    // Longest wait or drag, in frames (about 46 hours at 60 frames a second).
    static constexpr uint64_t MAX_FRAMES = 10'000'000;
    // Largest coordinate, either sign (design units): far off the screen, and
    // a drag between two of them stays a finite number.
    static constexpr float MAX_COORDINATE = 100'000.0f;
    // Largest script, in bytes (about 100,000 steps).
    static constexpr std::size_t MAX_BYTES = 1 << 20;

    // Parses the whole text (a leading UTF-8 byte-order mark is skipped); on
    // the first bad line returns false with `error` "line N: ..." and leaves
    // `steps` empty. A text over MAX_BYTES is refused whole.
    bool parse(const std::string& text, std::string& error);
    // Reads and parses a file; the error names the file or the line.
    bool loadFile(const std::string& path, std::string& error);

    const std::vector<Step>& getSteps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

} // namespace engine
