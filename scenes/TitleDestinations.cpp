/*
 * Keeps each destination's factory in a function-local static, handed out by reference so that
 * callers can both call and replace it. The helpers above the accessors make the default lambdas,
 * used for the first initialisation and again by reset().
 */
#include "scenes/TitleDestinations.h"

#include "scenes/PlayScene.h"
#include "scenes/StageScene.h"

namespace {

TitleDestinations::Factory defaultStageMap()
{
    return [] { return StageScene::scene(); };
}

TitleDestinations::MatchFactory defaultTwoPlayerGame()
{
    return [](const MatchChoice& choice) { return PlayScene::scene(MatchSetup::twoPlayer(choice)); };
}

TitleDestinations::Factory defaultOnlineGame()
{
    return [] { return PlayScene::scene(MatchSetup::online()); };
}

} // namespace

TitleDestinations::Factory& TitleDestinations::stageMap()
{
    static Factory factory = defaultStageMap();
    return factory;
}

TitleDestinations::MatchFactory& TitleDestinations::twoPlayerGame()
{
    static MatchFactory factory = defaultTwoPlayerGame();
    return factory;
}

TitleDestinations::Factory& TitleDestinations::onlineGame()
{
    static Factory factory = defaultOnlineGame();
    return factory;
}

TitleDestinations::Factory& TitleDestinations::crossPromotion()
{
    static Factory factory;
    return factory;
}

// Assigns through the accessors' references, so references held elsewhere see the defaults too.
// crossPromotion() ends up empty; test it before calling, since an empty std::function throws.
void TitleDestinations::reset()
{
    stageMap() = defaultStageMap();
    twoPlayerGame() = defaultTwoPlayerGame();
    onlineGame() = defaultOnlineGame();
    crossPromotion() = nullptr;
}
