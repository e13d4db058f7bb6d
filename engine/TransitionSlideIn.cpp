/*
 * Moves both scenes as one strip: each position comes from the same startOffset, so the scenes
 * stay exactly one window width or height apart throughout the slide.
 */
#include "engine/TransitionSlideIn.h"

#include "engine/Director.h"

namespace engine {

TransitionSlideIn* TransitionSlideIn::create(float duration, Scene* scene, From from)
{
    TransitionSlideIn* transition = new TransitionSlideIn();
    return autoreleaseIf(transition, transition->initWithDuration(duration, scene, from));
}

bool TransitionSlideIn::initWithDuration(float duration, Scene* scene, From from)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    m_from = from;
    return true;
}

Vec2 TransitionSlideIn::startOffset() const
{
    Size size = Director::getInstance()->getWinSize();
    switch (m_from) {
    case From::LEFT:
        return Vec2(-size.width, 0.0f);
    case From::RIGHT:
        return Vec2(size.width, 0.0f);
    case From::TOP:
        return Vec2(0.0f, size.height);
    case From::BOTTOM:
        return Vec2(0.0f, -size.height);
    }
    // Reached only by a value outside the enum; a zero offset then leaves both scenes in place.
    return Vec2();
}

void TransitionSlideIn::startTransition()
{
    m_inScene->setPosition(startOffset());
    m_outScene->setPosition(Vec2());
}

void TransitionSlideIn::updateTransition(float progress)
{
    Vec2 offset = startOffset();
    // From RIGHT with a width of 480, progress 0.25 puts the in scene at x 360 and the out scene
    // at x -120.
    m_inScene->setPosition(offset * (1.0f - progress));
    m_outScene->setPosition(-offset * progress);
}

} // namespace engine
