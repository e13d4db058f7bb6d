/*
 * Opens an SDL window with an OpenGL ES context and drives the director from it until the game
 * ends or the frame limit is reached. Each pass of run() takes in events, plays the script,
 * advances the director, and then captures and presents the picture if one was drawn. Touch
 * positions are handed on in drawable pixels, using the sizes and scales that updateFrameSize()
 * keeps. Background changes from window events and from direct calls share one flag, so repeated
 * notices act once. closeWindow() undoes a complete or a partial openWindow().
 */
#include "engine/Application.h"

#include "engine/ApplicationDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/FramePacer.h"
#include "engine/GLRenderBackend.h"
#include "engine/InputScript.h"
#include "engine/PresentFrame.h"
#include "engine/ScriptRunner.h"
#include "engine/Screenshot.h"
#include "engine/SdlMixerAudioBackend.h"
#include "engine/TouchDispatcher.h"
#include "engine/WheelDispatcher.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace engine {

// Holds the SDL handles so that the header needs no SDL types. The drawable size is in pixels and
// is the last one that was not empty.
struct Application::Window
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True only if openWindow() started SDL video itself; closeWindow() then shuts it down, and
    // otherwise leaves it to whoever started it.
    bool startedVideo = false;
    int drawableWidth = 0;
    int drawableHeight = 0;
};

namespace {

// Finger ids from SDL are 64-bit; ours start after the mouse's id 0.
int fingerTouchId(SDL_FingerID finger)
{
    // Keeps the low 30 bits and adds 1, so finger 0 becomes 1 and finger 5 becomes 6. The largest
    // result, 0x40000000, still fits a positive int.
    return 1 + int(uint64_t(finger) & 0x3FFFFFFF);
}

} // namespace

// Opens nothing yet, but m_window exists from here on, so closeWindow() can use it without a null
// check.
Application::Application(const Config& config) : m_config(config), m_window(std::make_unique<Window>()) {}

Application::~Application()
{
    closeWindow();
}

void Application::setScript(const InputScript& script)
{
    // Keeps its own copy. run() builds a new runner from it, so each run plays the script from its
    // start.
    m_script = std::make_unique<InputScript>(script);
}

// On failure this returns with whatever it has made so far; run() then calls closeWindow() to take
// that down.
bool Application::openWindow()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr,
                         "pocketpool: cannot start the video system: %s\n"
                         "pocketpool: run with --headless to play without a window\n",
                         SDL_GetError());
            return false;
        }
        m_window->startedVideo = true;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    m_window->window = SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, m_config.windowWidth), std::max(1, m_config.windowHeight),
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_window->window)
        m_window->context = SDL_GL_CreateContext(m_window->window);
    // Covers both failures: without a window no context is tried, and the pointer stays null.
    if (!m_window->context) {
        std::fprintf(stderr,
                     "pocketpool: cannot create an OpenGL ES 2 window: %s\n"
                     "pocketpool: run with --headless to play without a window\n",
                     SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window->window, m_window->context);
    // Adaptive vsync when the driver has it, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    m_backend = std::make_unique<GLRenderBackend>();
    if (!m_backend->init()) {
        std::fputs("pocketpool: the OpenGL ES 2 context cannot draw the game\n"
                   "pocketpool: run with --headless to play without a window\n",
                   stderr);
        return false;
    }
    // Must follow the creation of m_backend, which is given the size. It also gives the director
    // its frame size before the game launches.
    updateFrameSize();
    return true;
}

// Works on a half-opened window and may run twice, as it does when the destructor follows run():
// each handle is checked first, and the holder is reset at the end.
void Application::closeWindow()
{
    // Asks for an existing director so that teardown does not create one. The backend is detached
    // before it is destroyed, and one set by someone else is left in place.
    if (Director* director = Director::getInstanceIfExists()) {
        if (director->getRenderBackend() == m_backend.get())
            director->setRenderBackend(nullptr);
    }
    // GL objects go while their context is still current.
    if (m_backend)
        m_backend->shutdown();
    m_backend.reset();
    if (m_window->context)
        SDL_GL_DeleteContext(m_window->context);
    if (m_window->window)
        SDL_DestroyWindow(m_window->window);
    if (m_window->startedVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *m_window = Window();
}

void Application::updateFrameSize()
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window->window, &width, &height);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window->window, &windowWidth, &windowHeight);
    // An empty drawable keeps the previous sizes and scales, so the mouse scale never becomes 0
    // through it.
    if (width <= 0 || height <= 0)
        return;
    m_window->drawableWidth = width;
    m_window->drawableHeight = height;
    // Mouse events come in screen coordinates, which differ from pixels on high-density screens.
    m_mouseScaleX = windowWidth > 0 ? float(width) / float(windowWidth) : 1.0f;
    // A window 800 high with a drawable of 1600 gives scale 2, so a click at y 50 lands on pixel
    // 100.
    m_mouseScaleY = windowHeight > 0 ? float(height) / float(windowHeight) : 1.0f;
    m_backend->setWindowSize(width, height);
    Director::getInstance()->setFrameSize(float(width), float(height));
}

int Application::run(ApplicationDelegate& delegate)
{
    m_framesRun = 0;
    m_background = false;
    m_pendingShots.clear();
    if (!openWindow()) {
        closeWindow();
        return 1;
    }
    Director* director = Director::getInstance();
    director->setRenderBackend(m_backend.get());
    if (m_config.sound) {
        // If no audio device can be opened, the player keeps the backend it already has and the
        // game still runs.
        if (auto audio = SdlMixerAudioBackend::open())
            AudioEngine::getInstance()->setBackend(std::move(audio));
    }
    // The delegate is borrowed for the length of this call and cleared again before returning.
    m_delegate = &delegate;
    m_runner.reset();
    if (m_script)
        m_runner = std::make_unique<ScriptRunner>(*m_script, *this);

    int code = 0;
    if (!delegate.applicationDidFinishLaunching()) {
        code = 1;
    } else {
        FramePacer pacer;
        const bool swapWaits = swapWaitsForDisplay();
        // The limit counts passes, drawn or not, so time in the background uses it up as well. The
        // condition is tested between passes: a quit event still lets the current pass finish.
        while (!director->isEnded() && (m_config.maxFrames == 0 || m_framesRun < m_config.maxFrames)) {
            pollEvents();
            // Runs before mainLoop(), so scripted input and screenshot requests take effect in
            // this same pass.
            if (m_runner)
                m_runner->runFrame();
            float dt = FIXED_STEP;
            if (!m_config.fixedStep) {
                // With vsync the swap has already waited; without it (or when the swap
                // returns at once, as offscreen) the pacer waits out the frame interval.
                dt = pacer.next(director->getAnimationInterval(), swapWaits);
                // The pacer is still called in this pass, but its result is replaced, so the game
                // moves on by 1/60 s however long it was away.
                if (m_clockReset)
                    dt = FIXED_STEP;
                m_clockReset = false;
            }
            waitForPresentedFrame();
            // mainLoop() may return without drawing. Comparing the count tells whether there is a
            // new picture; if not, nothing is captured or swapped and pending shots wait for the
            // next drawn frame.
            uint64_t drawnBefore = director->getTotalFrames();
            director->mainLoop(dt);
            ++m_framesRun;
            if (director->getTotalFrames() != drawnBefore) {
                captureFrame();
                presentFrame(m_window->window);
            }
            if (m_quitAfterFrame) {
                m_quitAfterFrame = false;
                director->end();
            }
        }
        // A shot asked for after the last frame was drawn (the app in the
        // background, the game ended first) has no picture to save.
        for (const std::string& file : m_pendingShots)
            std::fprintf(stderr, "pocketpool: no frame was drawn after 'shot %s'; it is not written\n", file.c_str());
        m_pendingShots.clear();
        // Reached only after a successful launch. A failed save makes the exit code 1, while
        // having no picture only prints a message.
        if (!m_config.screenshotFile.empty()) {
            if (m_lastFrame.empty())
                std::fprintf(stderr, "pocketpool: no frame was drawn; %s not written\n",
                             m_config.screenshotFile.c_str());
            else if (!Screenshot::savePng(m_config.screenshotFile, m_lastFrame, m_lastFrameWidth, m_lastFrameHeight))
                code = 1;
        }
    }
    // The runner was built on this object and its script, so it goes first. The window goes last,
    // after the audio backend is detached.
    m_runner.reset();
    m_delegate = nullptr;
    AudioEngine::getInstance()->setBackend(nullptr);
    closeWindow();
    return code;
}

void Application::captureFrame()
{
    // Read before the swap: afterwards the back buffer's content is undefined.
    bool keepLast = !m_config.screenshotFile.empty();
    // Reading pixels back is costly, so it is skipped when nobody wants them. With a screenshot
    // file configured each drawn frame is read, since any of them may turn out to be the last.
    if (!keepLast && m_pendingShots.empty())
        return;
    m_lastFrameWidth = m_window->drawableWidth;
    m_lastFrameHeight = m_window->drawableHeight;
    Screenshot::readFramebuffer(m_lastFrameWidth, m_lastFrameHeight, m_lastFrame);
    // All pending shots share one read, so two requests in the same pass save the same picture
    // under both names.
    for (const std::string& file : m_pendingShots)
        Screenshot::savePng(file, m_lastFrame, m_lastFrameWidth, m_lastFrameHeight);
    m_pendingShots.clear();
}

void Application::pollEvents()
{
    Director* director = Director::getInstance();
    TouchDispatcher* touches = director->getTouchDispatcher();
    SDL_Event event;
    // Empties the queue, so all input that has arrived is handled before the script and the update
    // of this pass.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            director->end();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateFrameSize();
                break;
            // Minimising can report more than one of these events; enterBackground() ignores the
            // repeats.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                enterBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                enterForeground();
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; they are handled as fingers below.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                m_mouseDown = true;
                touches->handleTouchBegin(TOUCH_ID, float(event.button.x) * m_mouseScaleX,
                                          float(event.button.y) * m_mouseScaleY);
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the button is held, because the mouse stands for a finger
            // and a finger has no hover.
            if (m_mouseDown && event.motion.which != SDL_TOUCH_MOUSEID)
                touches->handleTouchMove(TOUCH_ID, float(event.motion.x) * m_mouseScaleX,
                                         float(event.motion.y) * m_mouseScaleY);
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a recorded press there is no touch to end, for example when the app went to
            // the background with the button held.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && m_mouseDown) {
                m_mouseDown = false;
                touches->handleTouchEnd(TOUCH_ID, float(event.button.x) * m_mouseScaleX,
                                        float(event.button.y) * m_mouseScaleY);
            }
            break;
        case SDL_MOUSEWHEEL:
            // Turns as the desktop reports them, so its natural-scrolling setting holds.
            if (event.wheel.which != SDL_TOUCH_MOUSEID)
                director->getWheelDispatcher()->handleWheel(float(event.wheel.mouseX) * m_mouseScaleX,
                                                            float(event.wheel.mouseY) * m_mouseScaleY,
                                                            event.wheel.preciseX, event.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = fingerTouchId(event.tfinger.fingerId);
            // SDL reports finger positions as fractions of the window: x 0.5 on a drawable 960
            // wide is pixel 480. The mouse scales do not apply here.
            float x = event.tfinger.x * float(m_window->drawableWidth);
            float y = event.tfinger.y * float(m_window->drawableHeight);
            if (event.type == SDL_FINGERDOWN)
                touches->handleTouchBegin(id, x, y);
            else if (event.type == SDL_FINGERMOTION)
                touches->handleTouchMove(id, x, y);
            else
                touches->handleTouchEnd(id, x, y);
            break;
        }
        case SDL_KEYDOWN:
            // A held key sends repeats; only the first press counts, so holding Escape goes back
            // one step.
            if (event.key.repeat == 0 && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                director->getBackKeyDispatcher()->dispatchBackKey();
            else if (event.key.repeat == 0 && event.key.keysym.sym == SDLK_SPACE)
                director->dispatchKey("space");
            else if (event.key.repeat == 0 && event.key.keysym.sym == SDLK_RETURN)
                director->dispatchKey("return");
            break;
        default:
            break;
        }
    }
}

void Application::enterBackground()
{
    if (m_background)
        return;
    // Set before anything is called, so a nested or repeated call returns at once.
    m_background = true;
    // The touch is cancelled below, so the later button release must not end it a second time.
    m_mouseDown = false;
    Director* director = Director::getInstance();
    director->getTouchDispatcher()->cancelAllTouches();
    director->stopAnimation();
    if (m_delegate)
        m_delegate->applicationDidEnterBackground();
}

void Application::enterForeground()
{
    if (!m_background)
        return;
    // Mirrors enterBackground(): the flag changes first, and the delegate is told last, when the
    // animation is already running again.
    m_background = false;
    // The time spent away is not a frame step.
    m_clockReset = true;
    Director::getInstance()->startAnimation();
    if (m_delegate)
        m_delegate->applicationWillEnterForeground();
}

void Application::screenshot(const std::string& file)
{
    // Only queues the name; captureFrame() writes the file after the next drawn frame, which may
    // be several passes later if the app is in the background.
    m_pendingShots.push_back(file);
}

void Application::quit()
{
    // run() reads this flag after drawing and capturing, and only then ends the director.
    m_quitAfterFrame = true;
}

} // namespace engine
