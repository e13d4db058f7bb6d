// Hands finished downloads to the placements waiting for them: each placement
// gets a notification name of its own ("0", "1", ...) observed by the centre,
// whose handler places the picture in the placement's node. Main thread only.
#pragma once

#include "engine/NotificationCenter.h"

#include <string>

namespace engine {
class Sprite;
}
class imgstruct;

class ImageNotificationCenter : public engine::NotificationCenter
{
public:
    static ImageNotificationCenter* getInstance();
    static void purgeInstance();

    // A new notification name, observed by the centre with imageLoaded.
    std::string addObserver();
    void removeObserver(const std::string& name);
    void postNotification(const std::string& name, engine::Ref* object);
    void postNotification(const std::string& name);

    // A sprite of the file in the writable path, or null when it cannot be read.
    static engine::Sprite* getSpriteFromWriteablePath(const char* fileName);
    // Places the picture of `placement` (unless cancelled), then forgets its name.
    void imageLoaded(imgstruct* placement);

    // Scales and anchors `sprite` as `placement` says and adds it to its
    // node, if it still has one.
    static void place(engine::Sprite* sprite, const imgstruct& placement);

private:
    ImageNotificationCenter() = default;
    ~ImageNotificationCenter() override = default;

    int m_counter = 0;
};
