/*
 * Builds frame lists that own one reference per entry: each way of adding a frame ends in
 * addSpriteFrame(), which retains it, and the destructor gives the references back.
 */
#include "engine/Animation.h"

#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {

Animation* Animation::create(float delayPerUnit, unsigned int loops)
{
    auto* animation = new Animation();
    // The setter turns a negative delay into 0.
    animation->setDelayPerUnit(delayPerUnit);
    animation->m_loops = loops;
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops)
{
    Animation* animation = create(delayPerUnit, loops);
    for (SpriteFrame* frame : frames)
        animation->addSpriteFrame(frame);
    return animation;
}

Animation::~Animation()
{
    // A frame listed twice was retained twice, so it is released once per entry.
    for (SpriteFrame* frame : m_frames)
        frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    // Stopping null here keeps the list free of null pointers and lets callers pass on the result
    // of a failed load.
    if (!frame)
        return;
    frame->retain();
    m_frames.push_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& filename)
{
    SpriteFrame* frame = SpriteFrame::createWithFile(filename);
    addSpriteFrame(frame);
    return frame != nullptr;
}

bool Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect)
{
    if (!texture)
        return false;
    // One empty side is enough: a rect of 32 x 0 also takes the whole texture.
    bool whole = rect.size.width <= 0.0f || rect.size.height <= 0.0f;
    addSpriteFrame(whole ? SpriteFrame::createWithTexture(texture) : SpriteFrame::create(texture, rect));
    return true;
}

Animation* Animation::clone() const
{
    Animation* copy = createWithSpriteFrames(m_frames, m_delayPerUnit, m_loops);
    copy->m_restoreOriginalFrame = m_restoreOriginalFrame;
    return copy;
}

} // namespace engine
