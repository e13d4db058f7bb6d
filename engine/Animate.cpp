/*
 * Turns the elapsed share of an interval into a frame index and sets that frame on the sprite when
 * the index changes. create() fixes the duration, startWithTarget() finds the sprite and may save
 * its current look, update() picks the frames, and stop() puts the saved look back.
 */
#include "engine/Animate.h"

#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

Animate* Animate::create(Animation* animation)
{
    if (!animation)
        return nullptr;
    auto* action = new Animate();
    assignRetained(action->m_animation, animation);
    // Four frames of 0.1 s played twice give 0.8 s. Later changes to the animation's delay or
    // loops do not reach this duration.
    action->initWithDuration(animation->getDuration() * float(animation->getLoops()));
    action->autorelease();
    return action;
}

Animate::~Animate()
{
    releaseAndClear(m_originalFrame);
    releaseAndClear(m_animation);
}

Animate* Animate::clone() const
{
    // The animation is copied too, so changing the delay of one leaves the other action alone.
    return create(m_animation->clone());
}

Animate* Animate::reverse() const
{
    std::vector<SpriteFrame*> frames(m_animation->getFrames().rbegin(), m_animation->getFrames().rend());
    Animation* reversed =
        Animation::createWithSpriteFrames(frames, m_animation->getDelayPerUnit(), m_animation->getLoops());
    reversed->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_sprite = dynamic_cast<Sprite*>(target);
    // -1 matches no index, so the first update with a frame to show sets it.
    m_shownIndex = -1;
    releaseAndClear(m_originalFrame);
    if (m_sprite && m_animation->getRestoreOriginalFrame())
        assignRetained(m_originalFrame, SpriteFrame::create(m_sprite->getTexture(), m_sprite->getTextureRect()));
}

void Animate::stop()
{
    if (m_sprite && m_originalFrame)
        m_sprite->setSpriteFrame(m_originalFrame);
    releaseAndClear(m_originalFrame);
    m_sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float time)
{
    const std::vector<SpriteFrame*>& frames = m_animation->getFrames();
    if (!m_sprite || frames.empty())
        return;
    long count = long(frames.size());
    long index = count - 1;
    float delay = m_animation->getDelayPerUnit();
    // With four frames of 0.1 s and two loops, time 0.6 gives 4.8 units and index 4 % 4 = 0. At
    // time 1 the remainder would wrap to 0, so the last frame stays chosen; a zero delay does the
    // same and avoids the division.
    if (time < 1.0f && delay > 0.0f) {
        // Frame steps summed in floats land a hair short of a frame boundary;
        // the small allowance keeps the switch on the frame it belongs to.
        double units = double(time) * double(m_duration) / double(delay) + 1e-4;
        index = long(std::floor(units)) % count;
    }
    if (index == m_shownIndex)
        return;
    m_shownIndex = index;
    m_sprite->setSpriteFrame(frames[std::size_t(index)]);
}

} // namespace engine
