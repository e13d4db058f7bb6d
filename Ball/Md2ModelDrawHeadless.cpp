// Md2Model without the GL backend in the build: nothing is drawn.
#include "Ball/Md2Model.h"

void Md2Model::draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld)
{
    Node::draw(backend, nodeToWorld);
}

void Md2Model::drawBuffers()
{
}
