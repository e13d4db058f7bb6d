/*
 * Puts downloaded pictures into their nodes when their notification is posted. addObserver hands
 * out a fresh name, the downloader posts the placement under it, and imageLoaded builds the
 * sprite, places it and drops the name, so a name serves one delivery. The single instance is made
 * on first use and holds the counter behind the names.
 */
#include "ui/ImageNotificationCenter.h"

#include "ui/imgstruct.h"

#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <cstdio>

namespace {

ImageNotificationCenter* s_instance = nullptr;

} // namespace

imgstruct* imgstruct::create()
{
    auto* placement = new imgstruct();
    // The caller owns no reference and must retain the placement to keep it.
    placement->autorelease();
    return placement;
}

ImageNotificationCenter* ImageNotificationCenter::getInstance()
{
    if (!s_instance)
        s_instance = new ImageNotificationCenter();
    return s_instance;
}

void ImageNotificationCenter::purgeInstance()
{
    if (s_instance)
        s_instance->release();
    // The next getInstance() makes a new centre, whose names start at "0" again.
    s_instance = nullptr;
}

std::string ImageNotificationCenter::addObserver()
{
    // Large enough for any 32-bit int: the longest, "-2147483648", needs 12 bytes with its
    // terminator.
    char name[16] = {};
    std::snprintf(name, sizeof name, "%d", m_counter);
    ++m_counter;
    // An object of another type turns into null in the cast, which imageLoaded ignores.
    NotificationCenter::addObserver(this, name,
                                    [this](engine::Ref* object) { imageLoaded(dynamic_cast<imgstruct*>(object)); });
    return name;
}

void ImageNotificationCenter::removeObserver(const std::string& name)
{
    NotificationCenter::removeObserver(this, name);
}

void ImageNotificationCenter::postNotification(const std::string& name, engine::Ref* object)
{
    NotificationCenter::postNotification(name, object);
}

void ImageNotificationCenter::postNotification(const std::string& name)
{
    NotificationCenter::postNotification(name);
}

engine::Sprite* ImageNotificationCenter::getSpriteFromWriteablePath(const char* fileName)
{
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    if (!fileName || !*fileName || dir.empty())
        return nullptr;
    std::string path = dir + fileName;
    if (!engine::FileUtils::getInstance()->isFileExist(path))
        return nullptr;
    return engine::Sprite::create(path);
}

void ImageNotificationCenter::place(engine::Sprite* sprite, const imgstruct& placement)
{
    const engine::Size& size = sprite->getContentSize();
    // A width of 100 for a picture 200 wide gives 0.5. A negative width leaves the scale at 1, and
    // the test of size.width avoids dividing by zero for an empty picture.
    float scaleX = placement.width >= 0.0f && size.width > 0.0f ? placement.width / size.width : 1.0f;
    float scaleY = placement.height >= 0.0f && size.height > 0.0f ? placement.height / size.height : 1.0f;
    if (placement.hasPosition) {
        sprite->setPosition(placement.x, placement.y);
        sprite->setAnchorPoint(engine::Vec2(placement.anchorX, placement.anchorY));
    } else {
        sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    }
    sprite->setScale(scaleX, scaleY);
    if (placement.target)
        placement.target->addChild(sprite);
}

void ImageNotificationCenter::imageLoaded(imgstruct* placement)
{
    if (!placement)
        return;
    // Kept past removeObserver, which may drop the last other holder.
    placement->retain();
    if (placement->target) {
        // A picture that cannot be read places nothing, but its observer is still removed below.
        if (engine::Sprite* sprite = getSpriteFromWriteablePath(placement->fileName.c_str()))
            place(sprite, *placement);
    }
    removeObserver(placement->notificationName);
    placement->release();
}
