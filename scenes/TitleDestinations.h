#pragma once

#include <functional>

namespace engine {
class Scene;
}

// The screens the title leaves for, as replaceable factories so the title
// does not depend on how each is built: the stage map and the two-player
// game (which sets the play scene's mode and kind before building it). Main
// thread only.
class TitleDestinations
{
public:
    using Factory = std::function<engine::Scene*()>;

    // Defaults to StageScene::scene.
    static Factory& stageMap();
    // Defaults to an 8-ball two-player PlayScene. A factory that is empty or
    // gives no scene leaves the title as it is.
    static Factory& twoPlayerGame();
    // Empty: no cross-promotion screens in this build.
    static Factory& crossPromotion();
    // Back to the defaults.
    static void reset();
};
