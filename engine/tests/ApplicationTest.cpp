// The windowed platform loop: scripted and SDL input, show-all view, app
// background and foreground, screenshots, pictures that fail to load.
#include "testing/TempFolder.h"
#include "WindowTestSupport.h"

#include "engine/BackKeyDelegate.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/GLRenderBackend.h"
#include "engine/HeadlessApplication.h"
#include "engine/InputScript.h"
#include "engine/LayerColor.h"
#include "engine/ScriptRunner.h"
#include "engine/Sprite.h"
#include "engine/TargetedTouchDelegate.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/WheelDelegate.h"
#include "engine/WheelDispatcher.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine::test {
namespace {

// Logs "frame:phase x,y" in design units for every touch it gets.
class TouchLog : public TargetedTouchDelegate
{
public:
    // The claim is what onTouchBegan returns, so a log can also stand for a receiver that lets a
    // touch pass.
    explicit TouchLog(bool claim = true) : m_claim(claim) {}

    bool onTouchBegan(Touch* touch) override
    {
        write("began", touch);
        return m_claim;
    }
    void onTouchMoved(Touch* touch) override { write("moved", touch); }
    void onTouchEnded(Touch* touch) override { write("ended", touch); }
    void onTouchCancelled(Touch* touch) override { write("cancelled", touch); }

    std::vector<std::string> log;

private:
    void write(const char* phase, const Touch* touch)
    {
        // The frame number is read when the touch arrives, so an entry shows the moment of
        // delivery as well as the place. Rounding keeps small float errors of the window-to-design
        // conversion out of the string comparison.
        Vec2 p = touch->getLocation();
        std::ostringstream text;
        text << Director::getInstance()->getTotalFrames() << ":" << phase << " " << std::lround(p.x) << ","
             << std::lround(p.y);
        log.push_back(text.str());
    }
    bool m_claim;
};

class BackLog : public BackKeyDelegate
{
public:
    // Returns true to report the key as handled; the count tells how many keys were taken for a
    // back key.
    bool onBackKey() override
    {
        ++count;
        return true;
    }
    int count = 0;
};

// Runs `hook(frame)` before the drawing of every frame.
class FrameHook
{
public:
    explicit FrameHook(std::function<void(uint64_t)> hook)
    {
        // The hook is stored under a fixed name, and the destructor removes it by that same name.
        // Hooks in the tests capture locals by reference, so declare a FrameHook after the
        // variables it uses: it is then destroyed before them.
        Director::addFrameHook("application-test", [hook](float) { hook(Director::getInstance()->getTotalFrames()); });
    }
    ~FrameHook() { Director::removeFrameHook("application-test"); }
};

// Registers the two receivers: `first` claims and swallows, `second` would see anything left over.
bool addReceivers(TouchLog& first, TouchLog& second)
{
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    // Both logs would claim a touch, so an empty second log shows that the swallow flag of the
    // first one, which has the lower priority number, kept the touch from going further.
    touches->addTargetedDelegate(&first, 0, true);
    touches->addTargetedDelegate(&second, 1, false);
    return true;
}

void removeReceivers(TouchLog& first, TouchLog& second)
{
    // The receivers live on the test's stack, so they must leave the dispatcher before they go out
    // of scope.
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    touches->removeDelegate(&first);
    touches->removeDelegate(&second);
}

class ApplicationTest : public WindowTest
{
protected:
    TempFolder folder;
};

TEST_F(ApplicationTest, ScriptedTouchesReachReceiversAsInHeadlessMode)
{
    const std::string text = "wait 1\ntap 100 200\ndrag 50 60 150 260 4\nquit\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text, error)) << error;
    // The tap begins in one frame and ends in the next, and the drag may begin in the frame in
    // which the tap ended. Its 4 steps split the way from (50,60) to (150,260) into moves of
    // (25,50), one a frame: 75,110, then 100,160, and so on. The finger lifts in the frame of the
    // last move.
    const std::vector<std::string> expected = {"1:began 100,200", "2:ended 100,200", "2:began 50,60",
                                               "3:moved 75,110",  "4:moved 100,160", "5:moved 125,210",
                                               "6:moved 150,260", "6:ended 150,260"};

    // Headless: the same script straight into the director's dispatcher.
    TouchLog headlessFirst, headlessSecond;
    {
        ScriptTarget target;
        ScriptRunner runner(script, target);
        SceneGame game([&](Scene*) { return addReceivers(headlessFirst, headlessSecond); });
        ASSERT_TRUE(game.applicationDidFinishLaunching());
        Director* director = Director::getInstance();
        // The limit of 30 frames stops the loop if quit has no effect; the check after it tells
        // the two endings apart.
        for (int frame = 0; frame < 30 && !director->isEnded(); ++frame) {
            // The script's input for a frame is delivered before the director runs that frame.
            // Swapping the two calls would shift the frame numbers in the log.
            runner.runFrame();
            director->mainLoop(HeadlessApplication::FIXED_STEP);
        }
        EXPECT_TRUE(director->isEnded()) << "quit ends the game";
        removeReceivers(headlessFirst, headlessSecond);
    }
    // Starts the engine afresh, so the windowed run counts its frames from the same point and both
    // logs can be compared with one expected list.
    tearDownEngine();

    // Windowed, in a square window: the design area sits between borders.
    TouchLog first, second;
    SceneGame game([&](Scene*) { return addReceivers(first, second); });
    // The 480 x 800 design area is shown at scale 1 with 160 pixels of border on either side. The
    // script speaks in design units, so its coordinates must come through without that offset.
    Application app(fixedConfig(30, 800, 800));
    app.setScript(script);
    ASSERT_EQ(app.run(game), 0);
    EXPECT_LT(app.getFramesRun(), 30u) << "quit ends the loop";
    removeReceivers(first, second);

    EXPECT_EQ(headlessFirst.log, expected);
    EXPECT_EQ(first.log, expected);
    EXPECT_TRUE(second.log.empty()) << "the swallowed touches reach nobody else";
    EXPECT_TRUE(headlessSecond.log.empty());
}

TEST_F(ApplicationTest, ScriptedTapShowsInTheScreenshots)
{
    // A receiver that turns the layer green when the finger lifts.
    class Switch : public TargetedTouchDelegate
    {
    public:
        bool onTouchBegan(Touch*) override { return true; }
        // The colour changes on the lift and not on the press, so the second picture is green just
        // when the tap has been completed.
        void onTouchEnded(Touch*) override { layer->setColor(Color3B(0, 255, 0)); }
        LayerColor* layer = nullptr;
    } button;
    SceneGame game([&](Scene* scene) {
        // The scene owns the layer; the receiver keeps a plain pointer to it that is used while
        // the game runs.
        button.layer = LayerColor::create(Color4B(255, 0, 0, 255));
        scene->addChild(button.layer);
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&button, 0, true);
        return true;
    });
    InputScript script;
    std::string error;
    std::string before = folder.file("before.png");
    // The space in the folder name checks that a shot command takes the rest of its line as the
    // path. The folder is made beforehand, so saving the picture doesn't depend on creating it.
    std::string after = folder.file("after dir/after.png");
    std::filesystem::create_directories(folder.file("after dir"));
    ASSERT_TRUE(
        script.parse("wait 2\nshot " + before + "\ntap 240 400\nwait 1\nshot " + after + "\nwait 1\nquit\n", error));
    // The script quits long before 100 frames; the limit just bounds the run if it does not.
    Application::Config config = fixedConfig(100);
    // This picture is asked for by the configuration and not by the script. It shows the state in
    // which the loop ended, so it is green like the second shot.
    config.screenshotFile = folder.file("last.png");
    Application app(config);
    app.setScript(script);
    ASSERT_EQ(app.run(game), 0);
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&button);

    Rgba red = readPng(before).atDesign({240, 400});
    EXPECT_TRUE(near(red, 255, 0, 0)) << red;
    Rgba green = readPng(after).atDesign({240, 400});
    EXPECT_TRUE(near(green, 0, 255, 0)) << green;
    Rgba last = readPng(config.screenshotFile).atDesign({240, 400});
    EXPECT_TRUE(near(last, 0, 255, 0)) << "the last frame before quitting: " << last;
}

TEST_F(ApplicationTest, AShotWithNoFrameAfterItIsReportedNotLost)
{
    SceneGame game([](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        return true;
    });
    std::string drawn = folder.file("drawn.png"), never = folder.file("never.png");
    InputScript script;
    std::string error;
    // No wait stands between the shot and quit, so the picture has to be saved although the game
    // is already told to end.
    ASSERT_TRUE(script.parse("wait 1\nshot " + drawn + "\nquit\n", error));
    Application app(fixedConfig(10));
    app.setScript(script);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(app.run(game), 0);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(drawn)) << "a shot right before quit is written: " << log;
    EXPECT_TRUE(near(readPng(drawn).atDesign({240, 400}), 255, 0, 0));

    // In the background no frame is drawn, so a shot there has nothing to save.
    ASSERT_TRUE(script.parse("wait 1\nbackground\nshot " + never + "\nquit\n", error));
    // The same game object is launched a second time, which needs the engine state of the first
    // run cleared.
    tearDownEngine();
    Application later(fixedConfig(10));
    later.setScript(script);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(later.run(game), 0);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(never));
    // The message must name the complete script command; the quote after the path makes sure the
    // path was not cut short.
    EXPECT_NE(log.find("shot " + never + "'; it is not written"), std::string::npos) << log;
}

TEST_F(ApplicationTest, MouseKeysAndWindowEventsReachTheGame)
{
    TouchLog first, second;
    BackLog back;
    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        Director::getInstance()->getBackKeyDispatcher()->addDelegate(&back);
        return addReceivers(first, second);
    });
    // SDL copies the event into its queue, so passing a local one is fine.
    auto push = [](SDL_Event event) { SDL_PushEvent(&event); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // Marks the left button as held during the motion, which makes it a drag and not a
            // mere hover.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            // Presses and releases share these fields and differ in the event type alone.
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    };
    auto key = [&](SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        push(e);
    };
    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };
    // What is pushed in the hook of frame 1 is logged with number 2, so the expected numbers are
    // one higher than the case labels.
    FrameHook hook([&](uint64_t frame) {
        // Events pushed now are handled before the next frame.
        switch (frame) {
        case 1:
            mouse(SDL_MOUSEBUTTONDOWN, 400, 400);
            break; // window 800 x 800: design (240, 400)
        case 2:
            // Subtract the 160-pixel border from x and flip y, as design y points up: (410,380)
            // becomes (250,420).
            mouse(SDL_MOUSEMOTION, 410, 380);
            break;
        case 3:
            // (420,360) becomes (260,440) by the same rule.
            mouse(SDL_MOUSEBUTTONUP, 420, 360);
            break;
        case 4:
            // The letter key is the counter-example: three keys are pressed and two may reach the
            // back key receiver.
            key(SDLK_ESCAPE);
            key(SDLK_AC_BACK);
            key(SDLK_a);
            break;
        case 5:
            // The button is still down when the window is minimised. The touch can't end normally
            // then, so the receiver must get a cancel, in the same frame as the press.
            mouse(SDL_MOUSEBUTTONDOWN, 400, 400);
            window(SDL_WINDOWEVENT_MINIMIZED);
            break;
        default:
            break;
        }
    });
    // The application is in the background from the minimise event on, and the run must still come
    // to an end and return 0.
    Application::Config config = fixedConfig(12, 800, 800);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ASSERT_EQ(app.run(game), 0);
    removeReceivers(first, second);
    Director::getInstance()->getBackKeyDispatcher()->removeDelegate(&back);

    EXPECT_EQ(first.log, (std::vector<std::string>{"2:began 240,400", "3:moved 250,420", "4:ended 260,440",
                                                   "6:began 240,400", "6:cancelled 240,400"}));
    EXPECT_EQ(back.count, 2) << "Escape and the back key";
    EXPECT_EQ(game.backgrounds, 1);
    EXPECT_TRUE(app.isInBackground());
    EXPECT_FALSE(Director::getInstance()->isAnimating());

    // Show-all in a square window: black borders left and right, the scene between.
    Picture frame = readPng(config.screenshotFile);
    ASSERT_EQ(frame.width, 800);
    // The borders cover x below 160 and from 640 on, so 80 and 720 lie in their middles and 400 in
    // the middle of the red layer.
    EXPECT_TRUE(near(frame.at(80, 400), 0, 0, 0)) << frame.at(80, 400);
    EXPECT_TRUE(near(frame.at(720, 400), 0, 0, 0)) << frame.at(720, 400);
    EXPECT_TRUE(near(frame.at(400, 400), 255, 0, 0)) << frame.at(400, 400);
}

TEST_F(ApplicationTest, TheMouseWheelReachesTheWheelDispatcherInDesignUnits)
{
    struct WheelLog : WheelDelegate
    {
        bool onWheel(const Vec2& point, const Vec2& steps) override
        {
            // The steps are printed unrounded, unlike the point, so that a fraction of a step
            // shows up in the log.
            std::ostringstream text;
            text << Director::getInstance()->getTotalFrames() << ": " << std::lround(point.x) << ","
                 << std::lround(point.y) << " " << steps.x << "," << steps.y;
            log.push_back(text.str());
            return true;
        }
        std::vector<std::string> log;
    } wheel;
    SceneGame game([&](Scene*) {
        Director::getInstance()->getWheelDispatcher()->addDelegate(&wheel);
        return true;
    });
    // Fills the precise and the whole-number step fields as SDL does. They differ for -2.5, where
    // the integer is -2, so the expected log proves that the precise value is the one passed on.
    auto turn = [](Uint32 which, int x, int y, float stepsX, float stepsY) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        e.wheel.preciseX = stepsX;
        e.wheel.preciseY = stepsY;
        e.wheel.x = int(stepsX);
        e.wheel.y = int(stepsY);
        SDL_PushEvent(&e);
    };
    FrameHook hook([&](uint64_t frame) {
        switch (frame) {
        case 1:
            turn(0, 400, 400, 0.0f, 1.0f);
            break; // window 800 x 800: design (240, 400)
        case 2:
            // (200,700) in the window is (40,100) in design units: 200 - 160 and 800 - 700.
            turn(0, 200, 700, 0.0f, -2.5f);
            break;
        case 3:
            // SDL marks mouse events it makes from touches with this id. The event is dropped,
            // which is why the expected log goes from frame 3 straight to frame 5.
            turn(SDL_TOUCH_MOUSEID, 400, 400, 0.0f, 1.0f);
            break; // a touch screen's: not a wheel
        case 4:
            // A sideways step arrives in x, and y stays 0.
            turn(0, 400, 100, 1.0f, 0.0f);
            break;
        default:
            break;
        }
    });
    Application app(fixedConfig(8, 800, 800));
    ASSERT_EQ(app.run(game), 0);
    Director::getInstance()->getWheelDispatcher()->removeDelegate(&wheel);
    EXPECT_EQ(wheel.log, (std::vector<std::string>{"2: 240,400 0,1", "3: 40,100 0,-2.5", "5: 240,700 1,0"}));
}

// Needs a real window: the offscreen driver's GL surface keeps its first size.
// ctest runs it under xvfb-run.
// Resident memory of this process in kB, from /proc.
long residentKb()
{
    // If the file can't be opened the loop body never runs and the result is -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix test matches the start of the line. The number follows after blanks, which
        // stol skips, and it stops at the unit behind the digits.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

TEST_F(ApplicationTest, MemoryStaysFlatOverManyFastFrames)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine keeps freed blocks resident by the hundred megabytes.
    const char* options = std::getenv("ASAN_OPTIONS");
    if (!options || !std::strstr(options, "quarantine_size_mb"))
        GTEST_SKIP() << "needs ASAN_OPTIONS=quarantine_size_mb=1 (ctest's engine_window_memory_flat sets it)";
#endif
    // Enough quads for the streamed vertex buffer to be filled several times a frame.
    SceneGame game([&](Scene* scene) {
        // The red part wraps round after 255, so layer 256 starts again at 0; the colours don't
        // matter here, just the number of quads.
        for (int i = 0; i < 300; ++i)
            scene->addChild(LayerColor::create(Color4B(uint8_t(i), 80, 160, 255), 40, 40));
        return true;
    });
    // Both samples are taken in the same process, so what start-up allocated by frame 200 is in
    // both and cancels out. The allowed growth of 32 MB over 1200 frames is about 27 kB a frame.
    long early = 0, late = 0;
    FrameHook hook([&](uint64_t frame) {
        if (frame == 200)
            early = residentKb();
        if (frame == 1400)
            late = residentKb();
    });
    // The frame limit has to stay above 1400, or the second sample is never taken.
    Application app(fixedConfig(1401));
    ASSERT_EQ(app.run(game), 0);
    // Fails the test if resident memory could not be read, as residentKb then gives -1.
    ASSERT_GT(early, 0);
    // Unflushed frames queued in the GL driver grew by hundreds of megabytes here.
    EXPECT_LT(late - early, 32 * 1024) << "kB at frame 200: " << early << ", at frame 1400: " << late;
}

TEST_F(ApplicationTest, ResizedWindowKeepsTheWholePicture)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen")
        GTEST_SKIP() << "the offscreen video driver does not resize its surface";
    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        return true;
    });
    // Resizing in frame 2 of 6 leaves several frames to be drawn at the new size before the last
    // one is saved.
    FrameHook hook([&](uint64_t frame) {
        if (frame == 2)
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 960, 600);
    });
    Application::Config config = fixedConfig(6);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ASSERT_EQ(app.run(game), 0);

    // 960 x 600 shows the design area at 0.75: 360 x 600, centred between borders.
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(960, 600));
    Picture frame = readPng(config.screenshotFile);
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 600);
    struct Sample
    {
        int x, y;
        Rgba expected;
    };
    // The smaller of 960/480 and 600/800 is the scale, 0.75. The picture is 360 wide and begins at
    // (960 - 360) / 2 = 300, so it covers x from 300 to 660. The samples lie 5 pixels to either
    // side of both edges, and the inner ones also sit close to the top and bottom, where no border
    // may appear.
    const Sample samples[] = {{295, 300, {0, 0, 0, 255}},
                              {305, 5, {255, 0, 0, 255}},
                              {655, 595, {255, 0, 0, 255}},
                              {665, 300, {0, 0, 0, 255}},
                              {480, 300, {255, 0, 0, 255}}};
    for (const Sample& s : samples)
        EXPECT_TRUE(near(frame.at(s.x, s.y), s.expected.r, s.expected.g, s.expected.b))
            << s.x << "," << s.y << ": " << frame.at(s.x, s.y);
}

} // namespace
} // namespace engine::test
