// The screens over the table: the start and foul banner, the quest's game
// over and stage clear, the player result. Each is a node of its own that
// starts with a black dimmer at half opacity over the 480 x 800 design area,
// centred on the visible area; its pictures and buttons come on top. Main
// thread only.
#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

class EffectScreen : public engine::Node
{
public:
    // A screen with its dimmer only; the owner adds the rest.
    static EffectScreen* create();
    bool init() override;

    // A centred picture at (x, y); a missing file leaves an empty sprite.
    engine::Sprite* addPicture(const char* file, float x, float y);
    // A centred line for the reason of the shot just judged, empty until set.
    engine::Label* addWhyLabel(float x, float y);
};

// The banner: "start" before the first shot, "foul" with its reason after a
// foul; any other variant shows the dimmer alone.
class BannerScreen : public EffectScreen
{
public:
    static BannerScreen* create();
    bool init() override;

    // A BannerVariant; `why` is shown under the foul banner only.
    void showVariant(int variant, const std::string& why);

    engine::Sprite* getStartText() const { return m_startText; }
    engine::Sprite* getFoulText() const { return m_foulText; }
    engine::Label* getWhy() const { return m_why; }

private:
    engine::Sprite* m_startText = nullptr;
    engine::Sprite* m_foulText = nullptr;
    engine::Label* m_why = nullptr;
};
