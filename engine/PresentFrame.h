// Shows the frame just drawn: swaps the window's buffers. Under SDL's
// offscreen driver the swap of its pbuffer surface does nothing, not even the
// flush a swap implies, so the GL driver queues frame after frame (and a
// copy of each streamed vertex buffer) and memory grows by about half a
// megabyte a frame; there the frame is flushed first.
#pragma once

struct SDL_Window;

namespace engine {

void presentFrame(SDL_Window* window);

// Before the next frame is drawn: under the offscreen driver, waits until the
// frame presented last is done. The flush hands a frame to the software
// rasterizer's threads without waiting; when they fall behind (a busy
// machine) the driver makes a new frame store for every frame queued and
// keeps them all, hundreds of megabytes never given back. They work while the
// loop sleeps, so the wait is mostly none.
void waitForPresentedFrame();

// The swap waits for the display (vsync); never under the offscreen driver.
bool swapWaitsForDisplay();

} // namespace engine
