// The play scene built headless on a fresh application shell, with the
// pictures, strings and sounds it looks up, and helpers for its touches.
#pragma once

#include "app/tests/ShellFixture.h"

#include "scenes/PauseLayer.h"
#include "scenes/PlayScene.h"

#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/GamePlayer.h"
#include "physics/GameEngine.h"

#include "ui/PopLayer.h"
#include "ui/TiledSprite.h"
#include "ui/TouchSprite.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/SilentAudioBackend.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <memory>

namespace {

// Keeps the file of every effect played.
class RecordingAudio : public engine::SilentAudioBackend
{
public:
    // The log is borrowed, so the vector must outlive this backend.
    explicit RecordingAudio(std::vector<std::string>* log) : m_log(log) {}
    bool playEffect(unsigned int id, const std::string& path, bool loop, float volume) override
    {
        // Logged before the base class is asked, so a request counts whatever the base returns.
        m_log->push_back(path);
        return SilentAudioBackend::playEffect(id, path, loop, volume);
    }

private:
    std::vector<std::string>* m_log;
};

// SetUp writes a sound file and a list entry for each of these keys, and soundsPlayed recognises
// no others. A sound missing here would be played unnoticed by the tests.
const std::vector<std::string> SOUND_KEYS = {"BTN_CLICK",     "TIME_WARN",        "WIN",         "POP_WARN",
                                             "HOLE_IN",       "CUE_COLLIDE_S",    "TURN_CHANGE", "POWER_CANCEL",
                                             "BLOCK_COLLIDE", "SND_normal_button"};

// Writes the resources first, then starts the shell, and leaves the scene to the test: start and
// startAiming for two players, runPlayScene for a given scene, startOnlineScene for a match
// against a peer. These set play and manager, which the touch helpers need, so no gauge or cue
// helper may be used before one of them.
class PlaySceneTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Reset here although the members have initial values, because several tests call TearDown
        // and SetUp in a loop on the same object.
        played.clear();
        titles = 0;
        play = nullptr;
        manager = nullptr;
        // The sizes are part of what the tests expect. The timer bar is 216 wide, for example, so
        // three tenths of the time left must show 64.8 of it, and a 58 wide ball picture gives the
        // scale of a falling ball.
        writePicture("game/ui_table.png", 480, 800);
        writePicture("game/ui_pause.png", 60, 60);
        writePicture("game/ui_detail.png", 60, 60);
        writePicture("game/ui_spin.png", 60, 60);
        writePicture("game/ui_move001.png", 60, 60);
        writePicture("game/ui_power000.png", 60, 360);
        writePicture("game/ui_power001.png", 56, 40);
        writePicture("game/spin_ball.png", 132, 170);
        writePicture("game/spin_point.png", 20, 20);
        writePicture("game/targetball8.png", 40, 40);
        writePicture("game/ui_info000.png", 230, 70);
        writePicture("game/ui_time000.png", 220, 12);
        writePicture("game/ui_time001.png", 216, 8);
        for (int i = 0; i < 5; ++i) {
            writePicture("game/button_effect00" + std::to_string(i) + ".png", 70, 70);
            writePicture("game/ping" + std::to_string(i) + ".png", 24, 16);
        }
        for (int i = 1; i <= 15; ++i)
            writePicture("game/ball" + std::to_string(i) + ".png", 58, 58);
        for (const char* file :
             {"game/small_menu.png", "game/small_retry.png", "game/small_world.png", "game/small_next.png",
              "common/small_yes.png", "common/small_no.png", "common/small_ok.png"})
            writePicture(file, 120, 60);
        for (const char* file : {"title/bar_soundon.png", "title/bar_soundoff.png", "common/bar_menu.png",
                                 "common/bar_retry.png", "common/bar_continue.png"})
            writePicture(file, 300, 60);
        for (const char* file : {"game/text_1p.png", "game/text_2p.png", "game/text_you.png", "game/text_win.png",
                                 "game/text_lose.png", "game/text_start.png", "game/text_foul.png"})
            writePicture(file, 100, 60);
        writePicture("common/popup.png", 48, 48);
        // A vertical bar in a text becomes a line break on screen: the first entry is shown as
        // "Give up?", then "Really" on the next line.
        writeStringPlist("raw/string_e.xml", {{"gamegiveup", "Give up?|Really"},
                                              {"gameretry", "Start again?"},
                                              {"playgameerror", "Service error"},
                                              {"turn", " turn"},
                                              {"freeball", "Ball in hand"},
                                              {"why_nohit", "No ball hit"},
                                              {"why_cuepotted", "Cue ball potted"},
                                              {"why_wrongfirst", "Wrong ball hit first"},
                                              {"why_eightearly", "The 8 went in too early"},
                                              {"why_eightpocket", "The 8 went in the wrong pocket"},
                                              {"why_timeout", "Time out"},
                                              {"why_nineback", "The 9 goes back on its spot"},
                                              {"why_ninewin", "The 9 went in on a legal shot"},
                                              {"hitfirst", "Hit first"},
                                              {"why_pocketchosen", "Time out: a pocket was chosen for you"},
                                              {"why_shotsout", "No shots left"},
                                              {"questloaderror", "No stage|here"},
                                              {"pingerror", "No answer|Wait?"},
                                              {"oppout", "Opponent left|the game"},
                                              {"roomdisconnected", "Room lost"},
                                              {"pausegametimeerror", "Paused too long"},
                                              {"stageclear_earned", "Stage {stage} cleared with {shots} shots left|"
                                                                    "Stage {next} is open"},
                                              {"stageclear_last", "Stage {stage} cleared with {shots} shots left|"
                                                                  "Every stage is cleared"}});
        std::vector<std::pair<std::string, std::string>> sounds;
        // The key names the file: BTN_CLICK is listed as BTN_CLICK.wav and written to
        // mfx/BTN_CLICK.wav. Four letters are content enough, as the backend set below is a silent
        // one.
        for (const std::string& key : SOUND_KEYS) {
            sounds.emplace_back(key, key + ".wav");
            writeFile(resPath("mfx/" + key + ".wav"), "RIFF");
        }
        writeStringPlist("raw/SoundEffects.plist", sounds);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&played));
        app = AppManager::sharedAppManager();
        app->setSoundOn(true);
        // Stands in for the real title with an empty scene. titles counts how often the title was
        // asked for, which shows that the player left once and not twice.
        AppScenes::title() = [this] {
            ++titles;
            return engine::Scene::create();
        };
    }

    // Starts a two-player game and runs the first frame.
    void start() { runPlayScene(PlayScene::scene(MatchSetup::twoPlayer())); }

    // Runs a scene holding a play scene, and its first frame.
    void runPlayScene(engine::Scene* scene)
    {
        director()->runWithScene(scene);
        // One frame has to pass before the scene is asked for as the running one.
        frames(1);
        engine::Scene* running = director()->getRunningScene();
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with play and manager unset.
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        play = dynamic_cast<PlayScene*>(running->getChildren().front());
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }

    // An online play scene in place of whatever runs (the last one leaves as
    // it would); breaker: this device racks and breaks, its game runs at once.
    void startOnlineScene(bool breaker)
    {
        *AppManager::sharedAppManager()->firstBreak = breaker;
        // firstBreak is stored before the scene is made, so that the new match finds who breaks.
        director()->replaceScene(PlayScene::scene(MatchSetup::online()));
        frames(1);
        // The pointers of the last scene are replaced at once, as that scene has made way for the
        // new one.
        play = running<PlayScene>();
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }

    // Past the start banner into aiming.
    void startAiming()
    {
        start();
        // The banner still stands after 100 frames and is gone by 110, so 120 frames leave a small
        // margin.
        frames(120);
        ASSERT_EQ(manager->state, GST_AIM);
    }

    // Sound keys played so far, in order.
    std::vector<std::string> soundsPlayed() const
    {
        std::vector<std::string> keys;
        // A path matches when the key stands just before its last four characters. In
        // "mfx/WIN.wav", 11 long, the key WIN is compared at 11 - 3 - 4 = 4. The length is tested
        // first because the unsigned subtraction would wrap on a shorter path. A new key that is
        // the ending of another would be counted for both.
        for (const std::string& path : played)
            for (const std::string& key : SOUND_KEYS)
                if (path.size() >= key.size() + 4 && path.compare(path.size() - key.size() - 4, key.size(), key) == 0)
                    keys.push_back(key);
        return keys;
    }
    int countSound(const std::string& key) const
    {
        const std::vector<std::string> keys = soundsPlayed();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }

    static engine::Vec2 worldPos(engine::Node* node)
    {
        // A position is given in the parent's space, so the parent converts it. The node must have
        // one.
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // A point given in the power gauge's own space, as a scene point.
    engine::Vec2 gaugeToScene(float x, float y)
    {
        return play->getPowerGauge()->convertToWorldSpace(engine::Vec2(x, y));
    }
    // x 30 is the middle of the 60 wide gauge.
    void gaugeBegin(float y) { touchBeginAt(gaugeToScene(30.0f, y)); }
    void touchBeginAt(engine::Vec2 p) { touchBegin(p.x, p.y); }
    void gaugeMove(float y, float sceneX = -1.0f)
    {
        // A sceneX of zero or more replaces the x alone, while the height still follows the gauge.
        // gaugeMove(100, 200) holds the finger at gauge height 100 but at x 200 on the scene,
        // which is how a drag off the gauge is made.
        engine::Vec2 p = gaugeToScene(30.0f, y);
        touchMove(sceneX < 0.0f ? p.x : sceneX, p.y);
    }
    void gaugeEnd(float y, float sceneX = -1.0f)
    {
        engine::Vec2 p = gaugeToScene(30.0f, y);
        touchEnd(sceneX < 0.0f ? p.x : sceneX, p.y);
    }
    void tapNode(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        // The tap goes to the point where the node lies, not to the node itself. Whatever is on
        // top there receives it, so tests also use this to show that a covered or idle button does
        // not react.
        engine::Vec2 p = worldPos(node);
        tap(p.x, p.y);
    }
    // Asked from the manager on each call, so it follows the turn.
    GameCue* cue() { return manager->getCurrentCue(); }
    GamePlayer* shooter() { return manager->getCurrentTurnPlayer(); }
    PopLayer* topPopup(VxLayer* layer)
    {
        const auto& layers = layer->getChildLayers();
        // Null both when no layer is open and when the topmost one is not a popup. Tests compare
        // with null to see that a question has closed.
        return layers.empty() ? nullptr : dynamic_cast<PopLayer*>(layers.back()->layer);
    }
    TouchSprite* popupButton(PopLayer* popup, int z)
    {
        // Popup buttons are told apart by their z order, as PopLayer::Z_YES and its like. The
        // first child with that order is taken.
        for (engine::Node* child : popup->getPanel()->getChildren())
            if (child->getLocalZOrder() == z)
                return dynamic_cast<TouchSprite*>(child);
        return nullptr;
    }

    // Borrowed pointers: play and manager belong to the running scene and are not to be used once
    // it has gone.
    AppManager* app = nullptr;
    PlayScene* play = nullptr;
    GameManager* manager = nullptr;
    std::vector<std::string> played;
    int titles = 0;
};

} // namespace
