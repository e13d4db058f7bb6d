// Per-frame CPU time of the play scene during a full-power break, headless:
// match step, HUD refresh and the scene tree's visit, at a fixed 1/60 s step.
// Usage: pocketpool-playbench [RESOURCE_DIR] [BREAKS]
#include "scenes/PlayScene.h"

#include "match/GameManager.h"

#include "app/AppManager.h"
#include "app/VarList.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Each round opens a fresh two-player scene, lets it reach aiming untimed, strikes at power 100
// and times every director step until the shot state ends. Samples from all rounds share one
// vector, which is sorted at the end and printed as one JSON line. A round whose scene is missing
// or not aiming ends the run with exit code 1.
int main(int argc, char** argv)
{
    const std::string resources = argc > 1 ? argv[1] : "res";
    const int breaks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name that
    // the final removal needs.
    std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-playbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(pattern);
    files->setResourceRoot(resources);
    files->setSearchPaths({"gfx/pocket/en/", "gfx/pocket/small/", ""});
    AppManager::sharedAppManager()->setSoundOn(false);

    engine::Director* director = engine::Director::getInstance();
    std::vector<double> frameMs;
    for (int round = 0; round < breaks; ++round) {
        engine::Scene* scene = PlayScene::scene(MatchSetup::twoPlayer());
        if (!scene)
            return 1;
        if (round == 0)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        // 120 steps of 1/60 s are 2 s of play, enough to outlast the 1.8 s start banner.
        for (int i = 0; i < 120; ++i)
            director->mainLoop(1.0f / 60.0f);
        auto* play = dynamic_cast<PlayScene*>(director->getRunningScene()->getChildren().front());
        if (!play || !play->getManager() || play->getManager()->state != GST_AIM)
            return 1;
        play->getManager()->setPower(100);
        // The cap is 1800 frames, or 30 s of play, per break.
        for (int i = 0; i < 60 * 30 && play->getManager()->state == GST_SHOT; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            director->mainLoop(1.0f / 60.0f);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    // Takes the nearest lower index without interpolating: of 250 samples, 0.5 reads index 125 and
    // 0.99 reads 247.
    auto at = [&](double q) {
        return frameMs[std::min(frameMs.size() - 1, static_cast<std::size_t>(q * frameMs.size()))];
    };
    std::printf("{\"frames\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f}\n", frameMs.size(), at(0.5),
                at(0.99), frameMs.back());
    AppManager::purgeSharedAppManager();
    VarList::purgeSharedVarLIst();
    engine::Director::purge();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
