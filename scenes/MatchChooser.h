// The popup behind the title's 2 PLAYERS: who plays the second player (a
// friend on this device, or the computer at Easy, Medium or Hard) and which
// game (8-ball or 9-ball), then PLAY. A dimmed PopLayer like the game's other
// dialogs; the close button and the back key leave without playing. Panel
// coordinates, origin lower left. Main thread only.
#pragma once

#include "ui/PopLayer.h"

#include "app/MatchChoice.h"

#include <functional>

namespace engine {
class Label;
}

class MatchChooser : public PopLayer
{
public:
    // Tags of the choice buttons.
    enum OptionTag : int
    {
        TAG_FRIEND = 1,
        TAG_COMPUTER,
        TAG_EASY,
        TAG_MEDIUM,
        TAG_HARD,
        TAG_8_BALL,
        TAG_9_BALL,
        TAG_PLAY,
        TAG_COUNT
    };

    static constexpr float WIDTH = 420.0f;
    static constexpr float HEIGHT = 430.0f;
    static constexpr float HEADING_FONT_SIZE = 20.0f;
    // The level buttons while a friend is picked: still a tap away, but quiet.
    static constexpr int QUIET_OPACITY = 150;

    // Called once PLAY has closed the popup, with what was picked.
    using PlayFunc = std::function<void(const MatchChoice&)>;

    // Starts from `choice` (the last one remembered); null when the panel's picture is missing.
    static MatchChooser* create(const MatchChoice& choice, PlayFunc onPlay);

    const MatchChoice& getChoice() const { return m_choice; }
    // The button of a tag, or null.
    TouchSprite* getButton(int tag) const;
    // The button shows its picked form.
    bool isPicked(int tag) const;
    engine::Label* getHeading(int index) const { return (index == 0 || index == 1) ? m_headings[index] : nullptr; }

    // What a tap on the button of `tag` does: a level also picks the computer.
    void pick(int tag);
    // Closes the popup, then hands the choice to the owner.
    void play();

    bool onClick_Option(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);

private:
    MatchChooser() = default;
    bool initWith(const MatchChoice& choice, PlayFunc onPlay);
    TouchSprite* addOption(int tag, float x, float y);
    // Every button in the form the choice gives it.
    void refresh();

    MatchChoice m_choice;
    // The level the COMPUTER button picks: the last one chosen.
    int m_level = 0;
    PlayFunc m_onPlay;
    TouchSprite* m_buttons[TAG_COUNT] = {}; // children of the panel
    bool m_picked[TAG_COUNT] = {};
    engine::Label* m_headings[2] = {}; // children of the panel
};
