/*
 * Drives sprite frame animations by hand and through a running scene, and reads from the sprite's
 * size which picture is showing. The fixture holds its own references to five frames and a sprite,
 * since pool drains would otherwise free them, and releases them before the engine singletons go.
 * Two tests step an action in fixed slices to pin the switch moments and the final state, one lets
 * the scene's clock do it, and the last feeds null, empty and missing input.
 */
#include "testing/TempFolder.h"
#include "SceneTestSupport.h"

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Repeat.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine::test {
namespace {

// At 60 steps a second a frame delay of 0.15 s lasts 9 steps, which is where the step counts below
// come from.
constexpr float FRAME = 1.0f / 60.0f;

// Frames whose widths (10, 11, 12 ...) tell which one a sprite shows.
class AnimationTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            frames5.push_back(SpriteFrame::createWithTexture(Texture2D::createWithSize(10 + i, 10)));
            frames5.back()->retain(); // frames of the scene drain the pool
        }
        sprite = Sprite::createWithTexture(Texture2D::createWithSize(99, 99));
        sprite->retain();
    }
    void TearDown() override
    {
        // The references taken in SetUp are given back before the scene, the texture cache and the
        // pool are torn down.
        releaseAndClear(sprite);
        for (SpriteFrame* frame : frames5)
            frame->release();
        SceneTest::TearDown();
        TextureCache::destroyInstance();
        AutoreleasePool::getInstance()->drain();
        FileUtils::destroyInstance();
    }

    // Index into frames5 of the picture on show: width 12 gives 2. The untouched sprite is 99 wide
    // and gives 89, which matches no frame.
    int shown() const { return int(sprite->getContentSize().width) - 10; }

    std::vector<SpriteFrame*> frames5;
    Sprite* sprite = nullptr;
};

TEST_F(AnimationTest, FramesSwitchOnTheirDelayAndEndOnTheLast)
{
    struct Case
    {
        unsigned int loops;
        std::vector<std::pair<int, int>> expected; // (steps taken, frame shown)
        int totalSteps;
    };
    // Five frames of 9 steps make a 45-step round. Step 8 still shows frame 0 and step 9 shows
    // frame 1. With two loops, step 45 is the start of round two and shows frame 0 again, and step
    // 90 ends it.
    const Case cases[] = {
        {1, {{1, 0}, {8, 0}, {9, 1}, {17, 1}, {18, 2}, {27, 3}, {36, 4}, {44, 4}}, 45},
        {2, {{44, 4}, {45, 0}, {54, 1}, {89, 4}}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        Animation* animation = Animation::createWithSpriteFrames(frames5, 0.15f, c.loops);
        // The duration covers one round, 5 x 0.15 s, whatever the loop count.
        EXPECT_NEAR(animation->getDuration(), 0.75f, 1e-6f);
        Animate* animate = Animate::create(animation);
        animate->retain();
        animate->startWithTarget(sprite);
        int steps = 0;
        // The step count carries over between entries, so they must be in ascending order and lie
        // before totalSteps, as the action may not be done at any of them.
        for (const auto& [at, frame] : c.expected) {
            while (steps < at) {
                animate->step(FRAME);
                ++steps;
            }
            EXPECT_EQ(shown(), frame) << "after " << at << " steps";
            EXPECT_FALSE(animate->isDone());
        }
        while (!animate->isDone()) {
            animate->step(FRAME);
            ++steps;
        }
        EXPECT_EQ(steps, c.totalSteps);
        EXPECT_EQ(shown(), 4);
        animate->stop();
        EXPECT_EQ(shown(), 4); // stays on the last frame
        animate->release();
    }
}

TEST_F(AnimationTest, RestoresTheOriginalFrameWhenAsked)
{
    Animation* animation = Animation::createWithSpriteFrames(frames5, 0.1f);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    animate->retain();
    animate->startWithTarget(sprite);
    // 0.25 s at 0.1 s a frame is two and a half frames, so index 2 shows.
    animate->step(0.25f);
    EXPECT_EQ(shown(), 2);
    animate->stop(); // stopped early, as when the node is cleaned up
    EXPECT_EQ(sprite->getContentSize(), Size(99, 99));
    animate->release();
}

TEST_F(AnimationTest, ReverseAndEndlessLoopOnARunningSprite)
{
    runScene(Scene::create());
    director()->getRunningScene()->addChild(sprite);
    Animate* forward = Animate::create(Animation::createWithSpriteFrames(frames5, 0.15f));
    sprite->runAction(RepeatForever::create(forward->reverse()));
    // The reversed round begins with the last picture and is down to the first after 45 frames in
    // all.
    frames(1);
    EXPECT_EQ(shown(), 4);
    frames(44);
    EXPECT_EQ(shown(), 0);
    frames(1); // second round starts over
    EXPECT_EQ(shown(), 4);
    // Three whole rounds later the loop is at the same place, so the same picture shows.
    frames(45 * 3);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    sprite->stopAllActions();
}

TEST_F(AnimationTest, OddInputsDoNoHarm)
{
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    Animation* empty = Animation::create(0.1f);
    Animate* nothing = Animate::create(empty);
    nothing->startWithTarget(sprite);
    // With no frames there is no duration to wait for: one step finishes the action and the sprite
    // keeps its own picture.
    nothing->step(1.0f);
    EXPECT_TRUE(nothing->isDone());
    EXPECT_EQ(sprite->getContentSize(), Size(99, 99));

    // On a plain node time passes and nothing else happens.
    Node* plain = Node::create();
    Animate* onNode = Animate::create(Animation::createWithSpriteFrames(frames5, 0.1f));
    onNode->startWithTarget(plain);
    onNode->step(0.3f);
    onNode->step(1.0f);
    EXPECT_TRUE(onNode->isDone());
    onNode->stop();

    TempFolder folder;
    FileUtils::getInstance()->setResourceRoot(folder.path());
    Animation* fromFiles = Animation::create(0.15f);
    // The folder is empty, so the load fails; capturing stderr keeps its message out of the test
    // output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fromFiles->addSpriteFrameWithFile("game/button_effect000.png"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fromFiles->addSpriteFrameWithTexture(Texture2D::createWithSize(4, 4)));
    EXPECT_FALSE(fromFiles->addSpriteFrameWithTexture(nullptr));
    fromFiles->addSpriteFrame(nullptr);
    // Of the four attempts to add a frame just the 4 x 4 texture counts, and its frame covers the
    // whole texture.
    ASSERT_EQ(fromFiles->getFrames().size(), 1u);
    EXPECT_EQ(fromFiles->getFrames()[0]->getRect(), Rect(0, 0, 4, 4));
}

} // namespace
} // namespace engine::test
