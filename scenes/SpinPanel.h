// The spin panel over the table: the cue ball's face, half clear, and the
// point where the tip meets it. The match manager moves the point; the
// panel only shows it. Main thread only.
#pragma once

#include "engine/Sprite.h"

class SpinPanel : public engine::Sprite
{
public:
    // The point's place for a centred strike (ball space).
    static constexpr float CENTRE_X = 66.0f;
    static constexpr float CENTRE_Y = 85.0f;

    // A missing picture leaves an empty sprite.
    static SpinPanel* create();
    bool init() override;

    engine::Sprite* getPoint() const { return m_point; }
    // The point at (x, y), ball space.
    void setPoint(float x, float y);
    // The point for a spin offset from the centre.
    void showSpin(float spinX, float spinY) { setPoint(CENTRE_X + spinX, CENTRE_Y + spinY); }

private:
    engine::Sprite* m_point = nullptr;
};
