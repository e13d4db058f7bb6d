#include "engine/PresentFrame.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstring>

namespace engine {

void presentFrame(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0)
        glFlush();
    SDL_GL_SwapWindow(window);
}

} // namespace engine
