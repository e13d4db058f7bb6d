/*
 * Two mirrored recursive walks pause or resume the nodes below the given one, each child before
 * its own children; null is ignored.
 */
#include "ui/NodeTreeActions.h"

#include "engine/Node.h"

void childAllPauseActionScheduler(engine::Node* node)
{
    if (!node)
        return;
    for (engine::Node* child : node->getChildren()) {
        child->pause();
        childAllPauseActionScheduler(child);
    }
}

void childAllResumeActionScheduler(engine::Node* node)
{
    if (!node)
        return;
    for (engine::Node* child : node->getChildren()) {
        child->resume();
        childAllResumeActionScheduler(child);
    }
}
