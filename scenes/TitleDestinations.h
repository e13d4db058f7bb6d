#pragma once

#include "app/MatchChoice.h"

#include <functional>

namespace engine {
class Scene;
}

// The screens the title leaves for, as replaceable factories so the title
// does not depend on how each is built: the stage map and the game on this
// device (which sets the play scene's mode, kind and opponent before building
// it). Main thread only.
class TitleDestinations
{
public:
    using Factory = std::function<engine::Scene*()>;
    using MatchFactory = std::function<engine::Scene*(const MatchChoice&)>;

    // Defaults to StageScene::scene.
    static Factory& stageMap();
    // The game the chooser behind 2 PLAYERS picked; defaults to a PlayScene
    // between two players on this device with that game kind and second
    // player. A factory that is empty or gives no scene leaves the title as it is.
    static MatchFactory& twoPlayerGame();
    // Defaults to an 8-ball online PlayScene.
    static Factory& onlineGame();
    // Empty: no cross-promotion screens in this build.
    static Factory& crossPromotion();
    // Back to the defaults.
    static void reset();
};
