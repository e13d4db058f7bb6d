// 9-ball: the ball the cue ball must touch first, as a line in the HUD panel
// of the player on turn ("Hit first" and the ball's icon, centred on the
// node). Main thread only.
#pragma once

#include "engine/Node.h"

namespace engine {
class Label;
}

class TiledSprite;

class FirstBallSign : public engine::Node
{
public:
    static constexpr int FIRST = 1;
    static constexpr int LAST = 9;
    static constexpr float FONT_SIZE = 17.0f;
    static constexpr float GAP = 8.0f; // between the words and the ball, px

    // `words`: the text before the ball, in the player's language.
    static FirstBallSign* create(const std::string& words);

    // Shows ball 1-9; any other number shows nothing.
    void setBall(int ball);
    // The ball shown, or 0.
    int getBall() const { return m_ball; }
    engine::Label* getLabel() const { return m_label; }
    TiledSprite* getIcon() const { return m_icon; }

private:
    FirstBallSign() = default;
    bool initWith(const std::string& words);

    engine::Label* m_label = nullptr; // child
    TiledSprite* m_icon = nullptr;    // child; frame n - 1 is ball n
    int m_ball = 0;
};
