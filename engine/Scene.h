// The root of a screen's node tree; covers the design area.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node
{
public:
    // A new autoreleased scene the size of the design area, or null.
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

} // namespace engine
