// Short on-screen messages drawn above every scene: one at a time, in the
// order they were asked for, each fading out at the end of its time. Driven
// by a director frame hook; while a toast shows, its node is the topmost
// child of the running scene and follows scene changes. Main thread.
#pragma once

#include <deque>
#include <string>

namespace engine {
class LayerColor;
class Label;
class Node;
} // namespace engine

namespace host {

class ToastOverlay
{
public:
    // Seconds on screen.
    static constexpr float SHORT_DURATION = 2.0f;
    static constexpr float LONG_DURATION = 3.5f;
    // The last seconds of a toast, over which it fades out.
    static constexpr float FADE_DURATION = 0.5f;
    // Height of the message's lower edge above the bottom of the design area.
    static constexpr float BOTTOM_MARGIN = 110.0f;

    static ToastOverlay* getInstance();
    // Drops every toast and removes the frame hook.
    static void destroyInstance();

    // Queues `text` for `seconds`; empty text is ignored.
    void show(const std::string& text, float seconds);
    // Advances the current toast by `dt` seconds (the frame hook calls it).
    void step(float dt);

    // The text on screen now; "" when none.
    const std::string& getCurrentText() const { return m_currentText; }
    // Toasts waiting behind the current one.
    std::size_t getQueuedCount() const { return m_queue.size(); }
    // The node on screen, or null; owned by the overlay.
    engine::Node* getNode() const { return m_node; }
    // 0..255 opacity of the current toast.
    int getCurrentOpacity() const { return m_opacity; }

private:
    struct Entry
    {
        std::string text;
        float seconds = 0.0f;
    };

    ToastOverlay();
    ~ToastOverlay();

    void startNext();
    void finishCurrent();
    void applyOpacity();

    std::deque<Entry> m_queue;
    std::string m_currentText;
    float m_currentSeconds = 0.0f;
    float m_elapsed = 0.0f;
    int m_opacity = 0;
    engine::Node* m_node = nullptr;             // retained
    engine::LayerColor* m_background = nullptr; // child of m_node
    engine::Label* m_label = nullptr;           // child of m_node
};

} // namespace host
