// Shows the frame just drawn: swaps the window's buffers. Under SDL's
// offscreen driver the swap of its pbuffer surface does nothing, not even the
// flush a swap implies, so the GL driver queues frame after frame (and a
// copy of each streamed vertex buffer) and memory grows by about half a
// megabyte a frame; there the frame is flushed first.
#pragma once

struct SDL_Window;

namespace engine {

void presentFrame(SDL_Window* window);

} // namespace engine
