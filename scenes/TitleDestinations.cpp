#include "scenes/TitleDestinations.h"

#include "scenes/StageScene.h"

namespace {

TitleDestinations::Factory defaultStageMap()
{
	return [] { return StageScene::scene(); };
}

} // namespace

TitleDestinations::Factory& TitleDestinations::stageMap()
{
	static Factory factory = defaultStageMap();
	return factory;
}

TitleDestinations::Factory& TitleDestinations::twoPlayerGame()
{
	static Factory factory;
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
	twoPlayerGame() = nullptr;
	crossPromotion() = nullptr;
}
