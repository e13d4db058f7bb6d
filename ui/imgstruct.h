// Where and how a downloaded picture is placed: the file, the notification
// that announces it, the node that receives it (not retained; null once the
// placement is cancelled), an optional position and anchor, and the size to
// scale to (a negative width or height keeps the picture's own).
#pragma once

#include "engine/Ref.h"

#include <string>

namespace engine {
class Node;
}

class imgstruct : public engine::Ref
{
public:
    // Autoreleased.
    static imgstruct* create();

    std::string fileName;
    std::string notificationName;
    engine::Node* target = nullptr;
    bool hasPosition = false;
    float x = 0.0f;
    float y = 0.0f;
    float anchorX = 0.0f;
    float anchorY = 0.0f;
    float width = -1.0f;
    float height = -1.0f;
};
