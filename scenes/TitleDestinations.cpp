#include "scenes/TitleDestinations.h"

#include "scenes/PlayScene.h"
#include "scenes/StageScene.h"

#include "match/GameSt.h"

namespace {

TitleDestinations::Factory defaultStageMap()
{
    return [] { return StageScene::scene(); };
}

TitleDestinations::Factory defaultTwoPlayerGame()
{
    return [] {
        PlayScene::m_gamemode = MODE_TWO_PLAYER;
        PlayScene::m_gamekind = 0; // 8-ball
        return PlayScene::scene();
    };
}

} // namespace

TitleDestinations::Factory& TitleDestinations::stageMap()
{
    static Factory factory = defaultStageMap();
    return factory;
}

TitleDestinations::Factory& TitleDestinations::twoPlayerGame()
{
    static Factory factory = defaultTwoPlayerGame();
    return factory;
}

TitleDestinations::Factory& TitleDestinations::crossPromotion()
{
    static Factory factory;
    return factory;
}

void TitleDestinations::reset()
{
    stageMap() = defaultStageMap();
    twoPlayerGame() = defaultTwoPlayerGame();
    crossPromotion() = nullptr;
}
