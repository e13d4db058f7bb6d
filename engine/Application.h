// The platform loop with a window: an SDL2 window showing the design area
// (show-all: uniform scale, black borders, kept whole when the window is
// resized), an OpenGL ES 2 context with vsync, SDL_mixer sound, and input.
//
// Input: the left mouse button is one finger (touch id 0), real touches get
// ids from 1; the mouse wheel goes to the director's WheelDispatcher; Escape
// and the Android back key are the back key; minimising or hiding the window
// sends the app to the background, restoring it brings it back. A script
// (setScript) plays its steps before each frame's update.
#pragma once

#include "engine/ScriptTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ApplicationDelegate;
class GLRenderBackend;
class InputScript;
class ScriptRunner;

class Application : public ScriptTarget
{
public:
    struct Config
    {
        // Frames to run; 0 runs until Director::end() or the window closes.
        uint64_t maxFrames = 0;
        // Every frame advances exactly 1/60 s; otherwise frames follow the clock.
        bool fixedStep = false;
        // When set, the last frame drawn before quitting is saved here as a PNG.
        std::string screenshotFile;
        // Window size in screen pixels.
        int windowWidth = 480;
        int windowHeight = 800;
        std::string title = "pocketpool";
        // Plays sound through SDL_mixer; otherwise the audio player stays silent.
        bool sound = true;
    };

    explicit Application(const Config& config);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Steps played from the first frame on.
    void setScript(const InputScript& script);

    // Opens the window, launches `delegate` and runs the loop; returns the exit
    // code: 0, or 1 when the window or GL context cannot be made (with a hint to
    // use --headless) or the launch failed. Everything the window holds is gone
    // when it returns.
    int run(ApplicationDelegate& delegate);

    // Entry points of the app going to the background and coming back: touches
    // are cancelled and the frame loop stops, then the delegate is told.
    void enterBackground() override;
    void enterForeground() override;
    bool isInBackground() const { return m_background; }
    // Saves the frame now being run once it is drawn.
    void screenshot(const std::string& file) override;
    void quit() override;

    // Frames run by the last run().
    uint64_t getFramesRun() const { return m_framesRun; }
    // The pixels (RGBA8, top row first) and size of the last frame drawn while
    // a screenshot was pending or the config names a file; kept after run().
    const std::vector<uint8_t>& getLastFramePixels() const { return m_lastFrame; }
    int getLastFrameWidth() const { return m_lastFrameWidth; }
    int getLastFrameHeight() const { return m_lastFrameHeight; }

    static constexpr float FIXED_STEP = 1.0f / 60.0f;

private:
    bool openWindow();
    void closeWindow();
    void updateFrameSize();
    void pollEvents();
    void captureFrame();

    Config m_config;
    struct Window;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<GLRenderBackend> m_backend;
    std::unique_ptr<InputScript> m_script;
    std::unique_ptr<ScriptRunner> m_runner;
    ApplicationDelegate* m_delegate = nullptr;
    bool m_background = false;
    bool m_clockReset = false;
    // A scripted quit waits until the frame of its step is drawn, so a `shot` just before it is kept.
    bool m_quitAfterFrame = false;
    uint64_t m_framesRun = 0;
    std::vector<std::string> m_pendingShots;
    std::vector<uint8_t> m_lastFrame;
    int m_lastFrameWidth = 0;
    int m_lastFrameHeight = 0;
    float m_mouseScaleX = 1.0f;
    float m_mouseScaleY = 1.0f;
    bool m_mouseDown = false;
};

} // namespace engine
