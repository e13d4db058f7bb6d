#pragma once

#include "engine/Node.h"

class GameCue;

// A plain node whose drawing pass draws its cue's aiming line.
class CueLine : public engine::Node
{
public:
    // Autoreleased; the cue is not owned.
    static CueLine* create(GameCue* cue);
    void draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld) override;

protected:
    CueLine() = default;
    GameCue* cue = nullptr;
};
