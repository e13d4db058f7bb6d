// The overlay of a paused match: dims the play scene and offers sound on/off,
// menu (give up), retry and continue. Created once by the play scene and
// pushed as its modal child while the match is paused. Main thread only.
#pragma once

#include "ui/ClickEvent.h"
#include "ui/VxLayer.h"

class PlayScene;
class PopLayer;
class TouchSprite;

class PauseLayer : public VxLayer
{
public:
    static PauseLayer* create();
    bool init() override;

    // The owning play scene (not owned); null detaches the layer.
    void setPlayScene(PlayScene* scene) { m_playScene = scene; }
    PlayScene* getPlayScene() const { return m_playScene; }

    bool OnClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool OnClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool OnClick_Retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    bool OnClick_Continue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag, bool inside);
    // Resumes the match.
    void OnClick_Hide_End();
    // Yes of the retry question.
    void gameRetry();
    // Yes of the give-up question: leave for the title.
    void quitToTitle();

    // Seconds an online match may stay paused.
    static constexpr float PAUSE_WATCH_S = 40.0f;
    // The watch of an online pause: pauseCheckTimer once PAUSE_WATCH_S have passed.
    void startPauseWatch();
    void stopPauseWatch();
    bool isPauseWatchRunning() const;
    // The pause lasted too long: online, a toast, "leavematch" and back to the title.
    void pauseCheckTimer(float dt);
    bool onBackKey() override;

    TouchSprite* getSoundOnButton() const { return m_soundOn; }
    TouchSprite* getSoundOffButton() const { return m_soundOff; }
    TouchSprite* getMenuButton() const { return m_menu; }
    TouchSprite* getRetryButton() const { return m_retry; }
    TouchSprite* getContinueButton() const { return m_continue; }

protected:
    PauseLayer() = default;
    ~PauseLayer() override;

    TouchSprite* addButton(const char* picture, float y, SEL_ClickHandler handler);
    void ask(const char* key, SEL_CallFunc yes);

    TouchSprite* m_soundOn = nullptr;
    TouchSprite* m_soundOff = nullptr;
    TouchSprite* m_menu = nullptr;
    TouchSprite* m_retry = nullptr;
    TouchSprite* m_continue = nullptr;
    PlayScene* m_playScene = nullptr; // not owned
};
