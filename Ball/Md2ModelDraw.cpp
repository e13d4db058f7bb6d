// Drawing of Md2Model through the GL backend: its own model-view-projection
// matrix and depth test, one draw call from client-memory arrays.
#include "Ball/Md2Model.h"

#include "engine/GLProgram.h"
#include "engine/GLRenderBackend.h"
#include "engine/MatrixStack.h"
#include "engine/ShaderCache.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>

void Md2Model::draw(engine::RenderBackend& backend, const engine::AffineTransform& nodeToWorld)
{
    // The base node's own drawing runs first and happens even when one of the checks below ends
    // this method early.
    Node::draw(backend, nodeToWorld);
    engine::GLRenderBackend* gl = engine::GLRenderBackend::fromBackend(backend);
    if (!gl || !m_model)
        return;
    // Looked up every time (the cache may be rebuilt with a new context); the
    // key is made once so that drawing allocates nothing.
    static const std::string programKey = engine::ShaderCache::SHADER_POSITION_TEXTURE;
    m_program = engine::ShaderCache::getInstance()->getProgram(programKey);
    if (!m_program) {
        std::fprintf(stderr, "No shader program set for this node\n");
        return;
    }
    const unsigned int textureName = gl->textureName(getTexture());
    // GL reserves texture name 0 for no texture. Each early return comes before the GL state below
    // is touched, and endCustomDraw runs only after beginCustomDraw returned true.
    if (textureName == 0 || !gl->beginCustomDraw(nodeToWorld))
        return;

    glEnable(GL_DEPTH_TEST);
    // Fragments at the depth already stored still pass, so triangles that share a surface or an
    // edge are drawn.
    glDepthFunc(GL_LEQUAL);
    glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_TEX_COORDS);
    // drawBuffers supplies no colour array, so this attribute must be off or GL would read through
    // a pointer it was not given here.
    glDisableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_COLOR);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    m_program->use();
    m_program->setUniformsForBuiltins();

    const engine::MatrixStack* stack = engine::MatrixStack::getInstance();
    engine::Mat4 model;
    const std::array<float, 16> values = getModelMatrix();
    std::memcpy(model.m, values.data(), sizeof model.m);
    // Applied right to left: the mesh's rotation, then the model-view matrix, then the projection.
    const engine::Mat4 mvp =
        stack->get(engine::MatrixStack::PROJECTION) * stack->get(engine::MatrixStack::MODELVIEW) * model;
    m_program->setUniformLocationWithMatrix4(m_program->getUniformLocation(engine::GLProgram::UNIFORM_NAME_MVP_MATRIX),
                                             mvp);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);

    drawLights();
    // Render also works outside a draw, when it only fills the buffers; this flag lets drawBuffers
    // issue GL calls.
    m_drawing = true;
    Render();
    m_drawing = false;
    clearLights();

    // Left on, the depth test could reject flat nodes drawn later.
    glDisable(GL_DEPTH_TEST);
    gl->endCustomDraw();
}

void Md2Model::drawBuffers()
{
    if (!m_drawing)
        return;
    // GL keeps these addresses and reads them in glDrawArrays, so the vectors must not be resized
    // in between.
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, m_positionBuffer.data());
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, 0,
                          m_texCoordBuffer.data());
    // One triangle has 9 position floats, which gives 3 vertices.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_positionBuffer.size() / 3));
}
