// The input script: parsed, then played for a while against a target that
// checks every point it is handed.
#include "FuzzTarget.h"

#include "engine/InputScript.h"
#include "engine/ScriptRunner.h"
#include "engine/ScriptTarget.h"

#include <cmath>

namespace {

// The three touch events share one check; the back key and quit carry no point, so they do nothing
// and playing goes on.
class CheckingTarget : public engine::ScriptTarget
{
public:
    void touchDown(const engine::Vec2& p) override { check(p); }
    void touchMove(const engine::Vec2& p) override { check(p); }
    void touchUp(const engine::Vec2& p) override { check(p); }
    void backKey() override {}
    void quit() override {}

private:
    static void check(const engine::Vec2& p)
    {
        const float limit = engine::InputScript::MAX_COORDINATE;
        // A NaN fails this too, since comparing it with `<=` is false.
        fuzz::require(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit, "script points are finite and in range");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::InputScript script;
    std::string error;
    if (!script.parse(fuzz::text(data, size), error)) {
        // Refusing a script is a valid outcome, but it must come with an error text of 1 to 399
        // characters.
        fuzz::require(!error.empty() && error.size() < 400, "a refusal has a short message");
        return 0;
    }
    CheckingTarget target;
    engine::ScriptRunner runner(script, target);
    // The cap of 2000 frames ends the run even when the script would wait much longer.
    for (int frame = 0; frame < 2000 && !runner.isFinished(); ++frame)
        runner.runFrame();
    return 0;
}
