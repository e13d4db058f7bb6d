#include "scenes/TitleDestinations.h"

#include "scenes/PlayScene.h"
#include "scenes/StageScene.h"

#include "match/GameSt.h"

namespace {

TitleDestinations::Factory defaultStageMap()
{
    return [] { return StageScene::scene(); };
}

TitleDestinations::MatchFactory defaultTwoPlayerGame()
{
    return [](const MatchChoice& choice) {
        PlayScene::m_gamemode = MODE_TWO_PLAYER;
        PlayScene::m_gamekind = choice.gameKind;
        PlayScene::m_opponent = choice.opponent;
        return PlayScene::scene();
    };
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
