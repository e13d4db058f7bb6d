/*
 * Shows the game's name on a green background as a plain title scene and asks before quitting.
 * scene wraps a new layer and registers it as the main layer, while onEnter and onExit keep the
 * manager's titleShowing flag in step with the layer. The back key opens a yes/no popup, and yes
 * ends the director.
 */
#include "scenes/PlaceholderTitleScene.h"

#include "ui/PopLayer.h"

#include "app/AppManager.h"
#include "app/utils.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

#include "host/HostBridge.h"

namespace {

constexpr int POPUP_Z = 100;

} // namespace

engine::Scene* PlaceholderTitleScene::scene()
{
    engine::Scene* scene = engine::Scene::create();
    PlaceholderTitleScene* layer = create();
    if (!scene || !layer)
        return nullptr;
    scene->addChild(layer);
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->setMainLayer(layer);
    return scene;
}

PlaceholderTitleScene* PlaceholderTitleScene::create()
{
    PlaceholderTitleScene* layer = new PlaceholderTitleScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // After a failed init the layer was not handed to the autorelease pool, so it is deleted here
    // directly.
    delete layer;
    return nullptr;
}

bool PlaceholderTitleScene::init()
{
    if (!VxLayer::initWithColor(engine::Color4B(0, 70, 30, 255)))
        return false;
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    std::string name = manager ? manager->getstringData("appname") : "";
    // Covers both a missing AppManager and an empty table entry.
    if (name.empty())
        name = "Pocket Pool";
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Label* title = engine::Label::create(name, "", 40.0f, 0.0f, engine::TextHAlignment::CENTER)) {
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        title->setPosition(visible.width / 2, visible.height / 2);
        addChild(title);
    }
    sendTrackerScreenInfo("TITLE");
    return true;
}

void PlaceholderTitleScene::onEnter()
{
    VxLayer::onEnter();
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->titleShowing = true;
}

void PlaceholderTitleScene::onExit()
{
    // Cleared before the base class leaves, the reverse of onEnter, so the flag is true only while
    // the layer is entered.
    if (AppManager* manager = AppManager::sharedAppManagerIfExists())
        manager->titleShowing = false;
    VxLayer::onExit();
}

bool PlaceholderTitleScene::onBackKey()
{
    // The key is taken only while the layer is on stage and accepts touches.
    if (!isTouchEnabled() || !isEntered())
        return false;
    PopLayer* popup = PopLayer::create();
    // Without a popup the key still counts as handled, and the game does not quit unasked.
    if (!popup)
        return true;
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    std::string message = manager ? manager->getstringData("quitMessage") : "";
    // The table's bars become line breaks in the popup.
    utils::ReplaceString(message, "|", "\n");
    popup->setMessage(message.c_str());
    popup->hide_Back_Btn();
    popup->addYesBtn("common/small_yes.png", 120.0f, 65.0f, this, callfunc_selector(PlaceholderTitleScene::onQuitYes));
    popup->addNoBtn("common/small_no.png", 280.0f, 65.0f, this, callfunc_selector(PlaceholderTitleScene::onQuitNo));
    if (manager)
        manager->playSoundEffect("POP_WARN");
    addLayer(popup, true, POPUP_Z);
    return true;
}

void PlaceholderTitleScene::onQuitYes()
{
    engine::Director::getInstance()->end();
}

// Staying on the title needs no action; this is just the callback given to the No button.
void PlaceholderTitleScene::onQuitNo() {}
