/*
 * Cuts a line into runs that each keep to one font, then adds up their widths or draws them side
 * by side. Measuring and rendering start from the same split, so width and picture agree. Each run
 * is drawn to its own surface and merged by alpha into one white line, which the caller then owns.
 */
#include "engine/TextRuns.h"

#include "engine/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {

// Fallbacks are looked up only for a character the current font lacks, so runs are sticky: after a
// Thai run, a space or Latin letter stays in the Thai font if that font has it, even when the
// given font has it too.
std::vector<TextRuns::Run> TextRuns::split(TTF_Font* font, const std::string& text)
{
    std::vector<Run> runs;
    if (!font || text.empty())
        return runs;
    FontCache* cache = FontCache::getInstance();
    float pixelSize = float(cache->getPixelSize(font));
    std::u32string chars = FontCache::decodeUtf8(text);
    std::u32string current;
    TTF_Font* currentFont = nullptr;
    for (char32_t c : chars) {
        if (!currentFont || !TTF_GlyphIsProvided32(currentFont, uint32_t(c))) {
            // The given font when it has the character, else the first fallback that does.
            TTF_Font* next = cache->fontForText(font, pixelSize, std::u32string(1, c));
            // The first character has no run to close, and a lookup that gives back the font in
            // use just extends the current run.
            if (currentFont && next != currentFont) {
                runs.push_back({currentFont, FontCache::encodeUtf8(current)});
                current.clear();
            }
            if (!currentFont || next != currentFont)
                currentFont = next;
        }
        current.push_back(c);
    }
    if (!current.empty())
        runs.push_back({currentFont, FontCache::encodeUtf8(current)});
    return runs;
}

int TextRuns::measure(TTF_Font* font, const std::string& text)
{
    int total = 0;
    for (const Run& run : split(font, text)) {
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0)
            total += w;
    }
    return total;
}

SDL_Surface* TextRuns::render(TTF_Font* font, const std::string& text, int& top)
{
    top = 0;
    std::vector<Run> runs = split(font, text);
    if (runs.empty())
        return nullptr;
    SDL_Color white{255, 255, 255, 255};
    if (runs.size() == 1)
        return TTF_RenderUTF8_Blended(runs[0].font, runs[0].text.c_str(), white);

    // Every run hangs from the common baseline: the highest ascent sets the top.
    int ascent = TTF_FontAscent(font);
    int bottom = TTF_FontHeight(font);
    for (const Run& run : runs) {
        // With a given font of ascent 20 and height 26 and a fallback of 24 and 32, ascent becomes
        // 24, bottom 20 - 24 + 32 = 28 and top -4, so the surface is 32 rows high.
        ascent = std::max(ascent, TTF_FontAscent(run.font));
        bottom = std::max(bottom, TTF_FontAscent(font) - TTF_FontAscent(run.font) + TTF_FontHeight(run.font));
    }
    top = TTF_FontAscent(font) - ascent;
    int width = measure(font, text);
    int height = bottom - top;
    if (width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!line)
        return nullptr;
    // White with zero alpha: the loop below writes alpha alone, so the colour must already be in
    // place.
    SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, 255, 255, 255, 0));
    int x = 0;
    for (const Run& run : runs) {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
        // RGBA32 keeps the bytes in R, G, B, A order on any machine, which makes byte 3 the alpha
        // in both buffers.
        SDL_Surface* piece = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(rendered);
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h);
        if (piece) {
            int y0 = ascent - TTF_FontAscent(run.font);
            SDL_LockSurface(line);
            SDL_LockSurface(piece);
            for (int y = 0; y < piece->h; ++y) {
                int row = y0 + y;
                if (row < 0 || row >= height)
                    continue;
                const auto* src = static_cast<const uint8_t*>(piece->pixels) + std::size_t(y) * piece->pitch;
                auto* dst = static_cast<uint8_t*>(line->pixels) + std::size_t(row) * line->pitch;
                for (int px = 0; px < piece->w; ++px) {
                    int col = x + px;
                    if (col < 0 || col >= width)
                        continue;
                    uint8_t& alpha = dst[std::size_t(col) * 4 + 3];
                    // Where neighbouring pieces overlap, the maximum keeps ink already drawn
                    // instead of wiping it with transparent pixels.
                    alpha = std::max(alpha, src[std::size_t(px) * 4 + 3]);
                }
            }
            SDL_UnlockSurface(piece);
            SDL_UnlockSurface(line);
            SDL_FreeSurface(piece);
        }
        // Moves on by the width measure() counted, even if the run failed to draw, so later runs
        // keep their places.
        x += w;
    }
    return line;
}

} // namespace engine
