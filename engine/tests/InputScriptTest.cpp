// Parsing scripted input and playing it frame by frame.
#include "testing/TempFolder.h"

#include "engine/InputScript.h"
#include "engine/ScriptRunner.h"
#include "engine/ScriptTarget.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace engine::test {
namespace {

// One bad script and the complete message expected for it, compared word for word.
struct ParseError
{
    const char* text;
    const char* error;
};

class InputScriptErrors : public ::testing::TestWithParam<ParseError>
{
};

TEST_P(InputScriptErrors, NameTheLineAndKeepNoSteps)
{
    InputScript script;
    std::string error;
    // A good script is parsed first so that there is a step to lose: the failing parse must clear
    // it, not just add nothing.
    ASSERT_TRUE(script.parse("tap 1 2\n", error));
    ASSERT_FALSE(script.parse(GetParam().text, error)) << GetParam().text;
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(script.getSteps().empty()) << "a bad script runs nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(
        ParseError{"tap 1 2\n\n# note\npress 3 4\n", "line 4: unknown step 'press'"},
        ParseError{"TAP 1 2", "line 1: unknown step 'TAP'"}, ParseError{"wait 2\ntap 1 x", "line 2: bad number 'x'"},
        ParseError{"tap 1 2y", "line 1: bad number '2y'"}, ParseError{"down nan 3", "line 1: bad number 'nan'"},
        ParseError{"move 1e39 3", "line 1: bad number '1e39'"},
        ParseError{"down -3e38 300", "line 1: coordinate '-3e38' out of range (-100000 to 100000)"},
        ParseError{"drag 0 0 100000.5 10 2", "line 1: coordinate '100000.5' out of range (-100000 to 100000)"},
        ParseError{"up 1", "line 1: up takes 2 values, not 1"},
        ParseError{"back now", "line 1: back takes 0 values, not 1"},
        ParseError{"wait -1", "line 1: bad frame count '-1' (a whole number up to 10000000)"},
        ParseError{"wait 1.5", "line 1: bad frame count '1.5' (a whole number up to 10000000)"},
        ParseError{"wait 99999999999", "line 1: bad frame count '99999999999' (a whole number up to 10000000)"},
        ParseError{"drag 0 0 10 10 0", "line 1: bad frame count '0' (a whole number from 1 up to 10000000)"},
        ParseError{"drag 0 0 10 10", "line 1: drag takes 5 values, not 4"},
        ParseError{"wheel 240 400", "line 1: wheel takes 3 values, not 2"},
        ParseError{"wheel 240 400 up", "line 1: bad number 'up'"},
        ParseError{"tap 1 2\r\nshot   \r\n", "line 2: shot needs a file name"}));

TEST(InputScript, ReadsEveryStepWithItsValues)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# comment\r\n  wait 3\n\ndown 1.5 -2\nmove 3 4\nup 5 6\ntap 7 8\n"
                             "drag 1 2 3 4 5\nback\nbackground\nforeground\nshot  out dir/a b.png \nquit\n"
                             "wheel 240 400 -1.5\n",
                             error))
        << error;
    const auto& steps = script.getSteps();
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].kind, InputScript::Kind::WAIT);
    EXPECT_EQ(steps[0].frames, 3u);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[1].kind, InputScript::Kind::DOWN);
    EXPECT_EQ(steps[1].from, Vec2(1.5f, -2.0f));
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_EQ(steps[5].kind, InputScript::Kind::DRAG);
    EXPECT_EQ(steps[5].from, Vec2(1, 2));
    EXPECT_EQ(steps[5].to, Vec2(3, 4));
    EXPECT_EQ(steps[5].frames, 5u);
    EXPECT_EQ(steps[9].kind, InputScript::Kind::SHOT);
    // Blanks around the name are dropped, but those inside it are kept, so the rest of the line is
    // one file name and not a list of words.
    EXPECT_EQ(steps[9].file, "out dir/a b.png");
    EXPECT_EQ(steps[10].kind, InputScript::Kind::QUIT);
    EXPECT_EQ(steps[11].kind, InputScript::Kind::WHEEL);
    EXPECT_EQ(steps[11].from, Vec2(240, 400));
    // Exact comparison is fine because -1.5 has an exact float value.
    EXPECT_EQ(steps[11].notches, -1.5f);
}

TEST(InputScript, FileErrorsNameTheFile)
{
    TempFolder folder;
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.loadFile(folder.file("missing.txt"), error));
    EXPECT_EQ(error, "cannot read " + folder.file("missing.txt"));
    // Only the refusal is checked here; the message for a folder is left open.
    EXPECT_FALSE(script.loadFile(folder.path(), error)) << "a folder is not a script";
    std::string path = folder.write("bad.txt", "wait 1\nfly\n");
    EXPECT_FALSE(script.loadFile(path, error));
    // Parse errors from a file carry its path in front of the same text that parse gives for a
    // string.
    EXPECT_EQ(error, path + ": line 2: unknown step 'fly'");
}

TEST(InputScript, LargeScriptsAndLongWordsAreRefusedBriefly)
{
    TempFolder folder;
    InputScript script;
    std::string error;
    // Over the limit: refused before anything is parsed, the file unread past it.
    std::string big(InputScript::MAX_BYTES + 1, '\n');
    // One byte over the limit: 1048576 + 1 = 1048577, the number quoted in the message.
    EXPECT_FALSE(script.parse(big, error));
    EXPECT_EQ(error, "too large (1048577 bytes; a script has at most 1048576)");
    std::string path = folder.write("big.txt", std::string(3 * InputScript::MAX_BYTES, '\n'));
    EXPECT_FALSE(script.loadFile(path, error));
    // The message gives the file's whole size, 3 times 1048576, not the amount that was read.
    EXPECT_EQ(error, path + ": too large (3145728 bytes; a script has at most 1048576)");
    // At the limit it is read.
    EXPECT_TRUE(script.parse(std::string(InputScript::MAX_BYTES, '\n'), error)) << error;

    // A long word is cut in the message.
    struct Case
    {
        std::string text;
        std::string error;
    };
    // Long, but still below the size limit, so it gets as far as the word checks.
    const std::string word(500000, 'x');
    // The first 40 characters, the closing quote and the true length. The opening quote belongs to
    // each message below.
    const std::string cut = std::string(40, 'x') + "...' (500000 characters)";
    const Case cases[] = {
        {word, "line 1: unknown step '" + cut},
        {"tap 1 " + word, "line 1: bad number '" + cut},
        {"wait " + word, "line 1: bad frame count '" + cut + " (a whole number up to 10000000)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(script.parse(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScript, AByteOrderMarkIsSkipped)
{
    InputScript script;
    std::string error;
    // The last escape ends at 't' because that is no hex digit. A step starting with a letter from
    // a to f, such as 'back', would be swallowed by the escape and need a split literal.
    ASSERT_TRUE(script.parse("\xEF\xBB\xBFtap 1 2\n", error)) << error;
    ASSERT_EQ(script.getSteps().size(), 1u);
    EXPECT_EQ(script.getSteps()[0].kind, InputScript::Kind::TAP);
    // Only at the very start.
    EXPECT_FALSE(script.parse("tap 1 2\n\xEF\xBB\xBFtap 1 2\n", error));
}

// Writes "frame:event" for every step the runner plays.
class RecordingTarget : public ScriptTarget
{
public:
    void touchDown(const Vec2& p) override { write("down", p); }
    void touchMove(const Vec2& p) override { write("move", p); }
    void touchUp(const Vec2& p) override { write("up", p); }
    // The cast cuts towards zero, so -1.5 would be logged as -1; use whole notches in scripts
    // played through this target.
    void wheel(const Vec2& p, float notches) override { write("wheel " + std::to_string(int(notches)), p); }
    void backKey() override { write("back"); }
    void enterBackground() override { write("background"); }
    void enterForeground() override { write("foreground"); }
    void screenshot(const std::string& file) override { write("shot " + file); }
    void quit() override { write("quit"); }

    // The target does not count frames itself: whoever drives the runner sets this before each
    // frame, or entries stay marked with 0.
    uint64_t frame = 0;
    std::vector<std::string> log;

private:
    void write(const std::string& event) { log.push_back(std::to_string(frame) + ":" + event); }
    void write(const std::string& event, const Vec2& p)
    {
        // A stream prints 10 as "10", where std::to_string would give "10.000000" for a float and
        // make the expected logs clumsy.
        std::ostringstream text;
        text << event << " " << p.x << "," << p.y;
        write(text.str());
    }
};

std::vector<std::string> play(const std::string& text, int frames)
{
    InputScript script;
    std::string error;
    // EXPECT and not ASSERT, since an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(script.parse(text, error)) << error;
    RecordingTarget target;
    ScriptRunner runner(script, target);
    for (int i = 0; i < frames; ++i) {
        // Set before the frame runs, so that events are logged under the frame that plays them.
        target.frame = uint64_t(i);
        runner.runFrame();
    }
    return target.log;
}

TEST(ScriptRunner, StepsRunOnTheirFrames)
{
    struct Case
    {
        const char* script;
        std::vector<std::string> log;
    };
    // Steps share a frame until one of them takes time. A tap goes down on one frame and up on the
    // next, and the following step joins that second frame. The drag covers 30,60 in 3 frames, so
    // it moves by 10,20 a frame and lifts on the last one, together with the screenshot. In the
    // last row a wait of 5 begun on frame 1 leads to frame 6, well within the 12 frames played.
    const Case cases[] = {
        {"back\nback\nwait 0\nback", {"0:back", "0:back", "0:back"}},
        {"wait 2\nback\nwait 1\nquit", {"2:back", "3:quit"}},
        {"tap 10 20\nback", {"0:down 10,20", "1:up 10,20", "1:back"}},
        {"wait 1\nwheel 5 6 -3\nback", {"1:wheel -3 5,6", "1:back"}},
        {"drag 0 0 30 60 3\nshot a.png",
         {"0:down 0,0", "1:move 10,20", "2:move 20,40", "3:move 30,60", "3:up 30,60", "3:shot a.png"}},
        {"down 1 2\nwait 1\nmove 3 4\nup 3 4\nbackground\nwait 5\nforeground",
         {"0:down 1,2", "1:move 3,4", "1:up 3,4", "1:background", "6:foreground"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.script, 12), c.log) << c.script;
}

TEST(ScriptRunner, FinishesAfterTheLastStep)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("tap 1 1\nwait 3", error));
    RecordingTarget target;
    ScriptRunner runner(script, target);
    runner.runFrame();
    EXPECT_FALSE(runner.isFinished());
    // The second frame lifts the tap and also reaches the wait; with no step behind it there is
    // nothing to wait for.
    runner.runFrame();
    EXPECT_TRUE(runner.isFinished()) << "a trailing wait is taken at once";
    runner.runFrame();
    // The press and the release only: running a finished script adds no events.
    EXPECT_EQ(target.log.size(), 2u);
}

} // namespace
} // namespace engine::test
