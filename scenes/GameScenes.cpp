#include "scenes/GameScenes.h"

#include "scenes/AgreeScene.h"
#include "scenes/Logo.h"
#include "scenes/TitleScene.h"

#include "app/AppScenes.h"

void registerGameScenes()
{
    AppScenes::logo() = [] { return Logo::scene(); };
    AppScenes::agree() = [] { return AgreeScene::scene(); };
    if (!AppScenes::title())
        AppScenes::title() = [] { return TitleScene::scene(); };
}
