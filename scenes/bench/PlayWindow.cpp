// The play scene's break in a real window (SDL offscreen works): frame times
// from one frame callback to the next (match step, HUD, drawing, swap) and a
// screenshot of the last frame.
// Usage: pocketpool-playwindow RESOURCE_DIR SCREENSHOT.png [FRAMES_AFTER_BREAK]
#include "scenes/PlayScene.h"

#include "match/GameManager.h"

#include "app/AppManager.h"

#include "engine/Application.h"
#include "engine/ApplicationDelegate.h"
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

namespace {

class PlayDelegate : public engine::ApplicationDelegate
{
public:
	PlayDelegate(std::string resources, std::string data) : m_resources(std::move(resources)), m_data(std::move(data)) {}

	bool applicationDidFinishLaunching() override
	{
		engine::FileUtils* files = engine::FileUtils::getInstance();
		files->setWritablePath(m_data);
		files->setResourceRoot(m_resources);
		files->setSearchPaths({"gfx/pocket/en/", "gfx/pocket/small/", ""});
		AppManager::sharedAppManager()->setSoundOn(false);
		engine::Scene* scene = PlayScene::twoPlayerScene();
		if (!scene)
			return false;
		engine::Director::getInstance()->runWithScene(scene);
		scene->schedule([this, scene](float) { tick(scene); }, 0.0f, "benchTick");
		return true;
	}

	void tick(engine::Scene* scene)
	{
		auto* play = scene->getChildren().empty() ? nullptr : dynamic_cast<PlayScene*>(scene->getChildren().front());
		GameManager* manager = play ? play->getManager() : nullptr;
		if (!manager)
			return;
		const auto now = std::chrono::steady_clock::now();
		if (m_timing && manager->state == GST_SHOT)
			frameMs.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
		m_last = now;
		if (!m_timing && manager->state == GST_AIM) {
			manager->setPower(100);
			m_timing = true;
		}
	}

	std::vector<double> frameMs;

private:
	std::string m_resources, m_data;
	bool m_timing = false;
	std::chrono::steady_clock::time_point m_last;
};

} // namespace

int main(int argc, char** argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: %s RESOURCE_DIR SCREENSHOT.png [FRAMES_AFTER_BREAK]\n", argv[0]);
		return 2;
	}
	std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-playwindow-XXXXXX").string();
	if (!::mkdtemp(pattern.data()))
		return 1;
	engine::Application::Config config;
	config.fixedStep = true;
	config.sound = false;
	config.maxFrames = 120 + static_cast<uint64_t>(argc > 3 ? std::max(1, std::atoi(argv[3])) : 90);
	config.screenshotFile = argv[2];
	PlayDelegate delegate(argv[1], pattern);
	engine::Application app(config);
	const int rc = app.run(delegate);
	std::vector<double>& ms = delegate.frameMs;
	if (!ms.empty()) {
		std::sort(ms.begin(), ms.end());
		auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
		std::printf("{\"frames\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f}\n", ms.size(), at(0.5),
		            at(0.99), ms.back());
	}
	std::error_code ec;
	std::filesystem::remove_all(pattern, ec);
	return rc;
}
