/*
 * Creates autoreleased scenes, each sized from the director during init().
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene* Scene::create()
{
    return autoreleaseIfInit(new Scene());
}

bool Scene::init()
{
    if (!Node::init())
        return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Read once here, so the director needs its window size beforehand.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace engine
