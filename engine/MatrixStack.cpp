/*
 * Keeps one matrix stack per mode in a single shared instance made on first use. The constructor
 * and reset leave one identity matrix in each stack and pop refuses to remove the last, so back()
 * has an element to work on in every method.
 */
#include "engine/MatrixStack.h"

namespace engine {

namespace {

// Deep enough for any scene; pushes beyond it still work, at the cost of one allocation.
constexpr std::size_t RESERVED_DEPTH = 32;

} // namespace

MatrixStack* MatrixStack::getInstance()
{
    static MatrixStack stack;
    return &stack;
}

MatrixStack::MatrixStack()
{
    for (auto& stack : m_stacks)
        stack.reserve(RESERVED_DEPTH);
    reset();
}

void MatrixStack::push(Mode mode)
{
    std::vector<Mat4>& stack = m_stacks[mode];
    Mat4 top = stack.back();
    stack.push_back(top);
}

void MatrixStack::pop(Mode mode)
{
    if (m_stacks[mode].size() > 1)
        m_stacks[mode].pop_back();
}

void MatrixStack::loadIdentity(Mode mode)
{
    m_stacks[mode].back() = Mat4::IDENTITY();
}

void MatrixStack::load(Mode mode, const Mat4& matrix)
{
    m_stacks[mode].back() = matrix;
}

void MatrixStack::multiply(Mode mode, const Mat4& matrix)
{
    Mat4& top = m_stacks[mode].back();
    top = top * matrix;
}

void MatrixStack::reset()
{
    for (auto& stack : m_stacks) {
        // clear leaves the vector's capacity alone, so the push that follows needs no allocation.
        stack.clear();
        stack.push_back(Mat4::IDENTITY());
    }
}

} // namespace engine
