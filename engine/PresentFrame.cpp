/*
 * Chooses the GL synchronisation around a buffer swap by SDL's current video driver; the GL
 * context must be current on the calling thread.
 */
#include "engine/PresentFrame.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstring>

namespace engine {

namespace {

bool offscreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

} // namespace

void presentFrame(SDL_Window* window)
{
    if (offscreen())
        glFlush();
    SDL_GL_SwapWindow(window);
}

void waitForPresentedFrame()
{
    if (offscreen())
        glFinish();
}

bool swapWaitsForDisplay()
{
    // Nonzero includes -1, adaptive vsync.
    return !offscreen() && SDL_GL_GetSwapInterval() != 0;
}

} // namespace engine
