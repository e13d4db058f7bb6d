// The projection and model-view matrices that shaders read, each a stack.
// The GL backend loads a 2D projection of the design area (design units,
// origin lower left, z from -1024 to 1024) and an identity model-view at the
// start of every frame, and the node's node-to-world transform while a node
// draws itself (GLRenderBackend::beginCustomDraw). Main thread only.
#pragma once

#include "engine/Mat4.h"

#include <vector>

namespace engine {

class MatrixStack
{
public:
    enum Mode
    {
        PROJECTION = 0,
        MODELVIEW = 1
    };

    static MatrixStack* getInstance();

    // Copies the top of `mode` onto the stack.
    void push(Mode mode);
    // Drops the top of `mode`; the last matrix is never popped.
    void pop(Mode mode);
    void loadIdentity(Mode mode);
    void load(Mode mode, const Mat4& matrix);
    // top = top * matrix (matrix applies first).
    void multiply(Mode mode, const Mat4& matrix);
    const Mat4& get(Mode mode) const { return m_stacks[mode].back(); }
    // Projection times model-view.
    Mat4 getMVP() const { return get(PROJECTION) * get(MODELVIEW); }
    std::size_t getDepth(Mode mode) const { return m_stacks[mode].size(); }
    // Back to one identity matrix in each stack.
    void reset();

private:
    MatrixStack();

    std::vector<Mat4> m_stacks[2];
};

} // namespace engine
