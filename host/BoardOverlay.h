// A full-screen panel over every scene for the game service's lists (the
// achievements, the leaderboard): a title and lines of text. A tap anywhere
// or the back key closes it; while it shows, it takes every touch. Driven by
// a director frame hook, like the toasts. Main thread.
#pragma once

#include "engine/BackKeyDelegate.h"
#include "engine/TargetedTouchDelegate.h"

#include <string>
#include <vector>

namespace engine {
class Node;
} // namespace engine

namespace host {

class BoardOverlay : public engine::TargetedTouchDelegate, public engine::BackKeyDelegate
{
public:
    static constexpr float FONT_SIZE = 18.0f;
    static constexpr float TITLE_FONT_SIZE = 26.0f;
    static constexpr float LINE_HEIGHT = 26.0f;
    // At most this many lines fit the panel; the rest are cut.
    static constexpr size_t MAX_LINES = 24;

    static BoardOverlay* getInstance();
    static void destroyInstance();

    // Replaces whatever shows with this board.
    void show(const std::string& title, const std::vector<std::string>& lines);
    void close();
    bool isShowing() const { return m_node != nullptr; }
    const std::string& getTitle() const { return m_title; }
    const std::vector<std::string>& getLines() const { return m_lines; }
    engine::Node* getNode() const { return m_node; }

    // Keeps the panel on top of the running scene (the frame hook calls it).
    void step(float dt);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    bool onBackKey() override;

private:
    BoardOverlay() = default;
    ~BoardOverlay() override;

    std::string m_title;
    std::vector<std::string> m_lines;
    engine::Node* m_node = nullptr; // retained
    bool m_closeWhenLifted = false;
};

} // namespace host
