#pragma once

#include <functional>

namespace engine {
class Scene;
}

// The screens the application shell starts without knowing their classes:
// the scenes library fills these in (registerGameScenes) before launch.
class AppScenes
{
public:
    using Factory = std::function<engine::Scene*()>;

    static Factory& logo();
    static Factory& agree();
    static Factory& title();

    // The factory's scene, or null when none is set or it fails.
    static engine::Scene* make(const Factory& factory);
};
