#include "scenes/GameScenes.h"

#include "scenes/AgreeScene.h"
#include "scenes/Logo.h"
#include "scenes/TitleScene.h"

#include "ui/ImageDownloader.h"

#include "app/AppScenes.h"
#include "app/ServiceHooks.h"

void registerGameScenes()
{
    AppScenes::logo() = [] { return Logo::scene(); };
    AppScenes::agree() = [] { return AgreeScene::scene(); };
    // Pictures named by the door server are fetched as soon as it answers.
    ServiceHooks::get().downloadImage = [](const std::string& url, const std::string& fileName) {
        ImageDownloader::SendHttpRequestdown(url.c_str(), fileName.c_str());
    };
    if (!AppScenes::title())
        AppScenes::title() = [] { return TitleScene::scene(); };
}
