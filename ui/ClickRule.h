#pragma once

#include "ui/ClickEvent.h"

// The rule every button callback follows. A touch that begins on a button
// able to act is the button's (the callback returns claims() at CLICK_BEGAN,
// which keeps the touch); the button acts once, when that touch ends inside
// it (due()). Moves never act. What a callback returns after CLICK_BEGAN is
// not read by the button.
//
//     const ClickRule click(touchesOn() && manager, phase, inside);
//     if (click.due())
//         act();
//     return click.claims();
class ClickRule
{
public:
    ClickRule(bool able, tagCLICK_EVENT_ID phase, bool inside)
        : m_claims(able && inside), m_due(m_claims && phase == CLICK_ENDED)
    {
    }

    bool claims() const { return m_claims; }
    bool due() const { return m_due; }

private:
    bool m_claims;
    bool m_due;
};
