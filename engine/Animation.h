// A frame animation: a list of sprite frames shown one after another, each
// for `delayPerUnit` seconds, the whole list `loops` times. Run it on a
// sprite with Animate (RepeatForever around it for an endless loop).
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <string>
#include <vector>

namespace engine {

class SpriteFrame;
class Texture2D;

class Animation : public Ref
{
public:
    // Autoreleased; `delayPerUnit` in seconds per frame. Frames are retained; nulls skipped.
    static Animation* create(float delayPerUnit = 0.0f, unsigned int loops = 1);
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture of `filename` through the texture cache; false when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& filename);
    // `rect` in texture pixels; the whole texture when `rect` is empty. False for a null texture.
    bool addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect = Rect());

    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setDelayPerUnit(float delay) { m_delayPerUnit = delay > 0.0f ? delay : 0.0f; }
    unsigned int getLoops() const { return m_loops; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    // Seconds of one pass through the frames.
    float getDuration() const { return m_delayPerUnit * float(m_frames.size()); }
    // When set, Animate puts the sprite's frame from before back when it stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }

    // A copy sharing the frames.
    Animation* clone() const;

private:
    Animation() = default;
    ~Animation() override;

    std::vector<SpriteFrame*> m_frames;
    float m_delayPerUnit = 0.0f;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

} // namespace engine
