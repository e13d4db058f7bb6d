/*
 * Loads a list of pictures as retained sprite frames and shows one at a time, chosen by index.
 */
#include "ui/TiledSprite.h"

#include "engine/SpriteFrame.h"

#include <cstdarg>

TiledSprite* TiledSprite::create(const char* first, ...)
{
    std::vector<std::string> files;
    va_list args;
    va_start(args, first);
    // The list must end with a null char pointer, or va_arg reads past the arguments. A null first
    // gives a sprite without frames.
    for (const char* file = first; file; file = va_arg(args, const char*))
        files.push_back(file);
    va_end(args);
    return createWithFiles(files);
}

TiledSprite* TiledSprite::createWithFiles(const std::vector<std::string>& files)
{
    TiledSprite* sprite = new TiledSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    for (const std::string& file : files) {
        engine::SpriteFrame* frame = engine::SpriteFrame::createWithFile(file);
        if (!frame) {
            // Not autoreleased yet, so it is deleted directly; the destructor releases the frames
            // added so far.
            delete sprite;
            return nullptr;
        }
        sprite->addFrame(frame);
    }
    sprite->setTileIndex(0);
    sprite->autorelease();
    return sprite;
}

TiledSprite::~TiledSprite()
{
    for (engine::SpriteFrame* frame : m_frames)
        frame->release();
}

void TiledSprite::addFrame(engine::SpriteFrame* frame)
{
    if (!frame)
        return;
    frame->retain();
    m_frames.push_back(frame);
    ++m_count;
}

void TiledSprite::setTileIndex(int i)
{
    if (m_count == 0)
        return;
    // With 3 frames, both -1 and 3 show frame 0, and m_index records 0 rather than the index asked
    // for.
    if (i < 0 || i >= m_count)
        i = 0;
    setSpriteFrame(m_frames[i]);
    m_index = i;
}

engine::SpriteFrame* TiledSprite::getFrame(int i) const
{
    return i >= 0 && i < m_count ? m_frames[i] : nullptr;
}

engine::Rect TiledSprite::rect() const
{
    // A 40 x 20 sprite gives (-20, -10, 40, 20), whatever its anchor point.
    const engine::Size& size = getContentSize();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}
