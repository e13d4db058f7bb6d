// One line of text set in several fonts: runs of characters, each in the
// first font that has them (the given font first, then FontCache's
// fallbacks), measured and rendered side by side on one baseline. Lets a
// line mix scripts no single packaged font covers (Thai or Hindi with Latin
// letters, digits and punctuation). Main thread only.
#pragma once

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

class TextRuns
{
public:
    struct Run
    {
        TTF_Font* font = nullptr; // owned by FontCache
        std::string text;         // UTF-8
    };

    // Splits `text` (UTF-8, one line) for `font`, a font of FontCache (the
    // fallbacks are opened at its size). A character
    // stays in the current run while its font has it, so spaces and marks join
    // the characters around them and are shaped with them.
    static std::vector<Run> split(TTF_Font* font, const std::string& text);
    // Width in pixels of the line set in runs.
    static int measure(TTF_Font* font, const std::string& text);
    // The line in white on transparent (RGBA32), or null for empty text or
    // failure; the caller frees it. `top` is where the picture's top row sits
    // relative to the top of a line of `font` (negative: above it, when a
    // fallback font reaches higher).
    static SDL_Surface* render(TTF_Font* font, const std::string& text, int& top);
};

} // namespace engine
