/*
 * Hides the change of scene behind one layer of colour whose opacity climbs to full at the halfway
 * point and then falls back, so the visible scene is swapped while the layer covers it. The base
 * class calls startTransition once the scenes are entered, then updateTransition from its update.
 */
#include "engine/TransitionFade.h"

#include "engine/LayerColor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    TransitionFade* transition = new TransitionFade();
    return autoreleaseIf(transition, transition->initWithDuration(duration, scene, color));
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    m_color = color;
    return true;
}

void TransitionFade::startTransition()
{
    if (!m_curtain) {
        // Alpha 0 keeps the layer invisible until the first update raises it.
        m_curtain = LayerColor::create(Color4B(m_color, 0));
        if (m_curtain)
            addChild(m_curtain, INT_MAX);
    }
    m_inScene->setVisible(false);
    m_outScene->setVisible(true);
}

void TransitionFade::updateTransition(float progress)
{
    // Out scene to the colour over the first half, colour to the in scene over the second.
    bool secondHalf = progress >= 0.5f;
    m_outScene->setVisible(!secondHalf);
    m_inScene->setVisible(secondHalf);
    // Progress 0.25 gives 0.5 and opacity 128, 0.5 gives 255, and 0.75 gives 128 again.
    float amount = secondHalf ? (1.0f - progress) * 2.0f : progress * 2.0f;
    if (m_curtain)
        m_curtain->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 255.0f)));
}

} // namespace engine
