#pragma once

#include "engine/Sprite.h"

#include <string>
#include <vector>

namespace engine {
class SpriteFrame;
}

// A sprite that shows one picture of a numbered list. Main thread only.
class TiledSprite : public engine::Sprite
{
public:
    // A null-terminated list of picture paths, each a frame; shows frame 0.
    // Autoreleased, or null when a picture cannot be loaded.
    static TiledSprite* create(const char* first, ...);
    static TiledSprite* createWithFiles(const std::vector<std::string>& files);

    // Appends frame (retained); null is ignored.
    void addFrame(engine::SpriteFrame* frame);
    // Shows frame i; an index out of range shows frame 0; nothing without frames.
    void setTileIndex(int i);
    int getTileIndex() const { return m_index; }
    int getFrameCount() const { return m_count; }
    engine::SpriteFrame* getFrame(int i) const;
    // The content box centred on the node.
    engine::Rect rect() const;

protected:
    TiledSprite() = default;
    ~TiledSprite() override;

    std::vector<engine::SpriteFrame*> m_frames; // retained
    int m_index = 0;
    int m_count = 0;
};
