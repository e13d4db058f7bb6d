/*
 * Hooks a cue's aiming line into the scene's draw pass: the node keeps an unowned cue pointer and
 * forwards drawing to it.
 */
#include "match/CueLine.h"

#include "match/GameCue.h"

CueLine* CueLine::create(GameCue* cue)
{
    auto* line = new CueLine();
    if (!line->init()) {
        line->release();
        return nullptr;
    }
    line->cue = cue;
    line->autorelease();
    return line;
}

void CueLine::draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld)
{
    Node::draw(backend, nodeToWorld);
    if (cue != nullptr)
        cue->drawCueLine(&backend, nodeToWorld);
}
