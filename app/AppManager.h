#pragma once

#include "app/MatchChoice.h"
#include "app/TimeData.h"
#include "app/VxPlayGameListener.h"

#include "engine/HttpRequest.h"
#include "engine/Ref.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

class LayerListener;
class PlayerDataInfo;
class SaveData;
class VxLayer;

// The application-wide services: settings in the engine's settings store,
// sound effects by key, the string table of the device language, the main
// layer, the application clock on server time, the save data, the download
// list, and the game-service listeners with their event queue. Main thread
// only, except NativeVxPlayGameMessageEnd's queue (any thread).
class AppManager : public engine::Ref, public VxPlayGameListener
{
public:
    // Settings keys.
    static constexpr const char* KEY_MUSIC_ON = "music_on";
    static constexpr const char* KEY_SOUND_ON = "snd_on";
    static constexpr const char* KEY_AGREE = "agree";
    static constexpr const char* KEY_CLOUD_RESET = "clorest";
    static constexpr const char* KEY_ACHIEVEMENT_FORMAT = "USERACHIV%d";
    static constexpr const char* KEY_PLAY_COUNT = "plcnt";
    static constexpr const char* KEY_REVIEW_CLICKED = "reviewclick";
    static constexpr const char* KEY_YOUTUBE_SHOWN = "ytbshwn";
    static constexpr const char* KEY_REVIEW_PLAY_COUNT = "reviewplay";
    // One flag per first-time hint of the play scene (FirstHints::Hint), set once it was shown.
    static constexpr const char* KEY_HINT_SEEN_FORMAT = "hint_seen%d";
    // The last pick of the title's chooser: the opponent (MatchOpponent) and the game kind.
    static constexpr const char* KEY_MATCH_OPPONENT = "match_opponent";
    static constexpr const char* KEY_MATCH_GAME = "match_game";
    static constexpr const char* KEY_APP_NAME = "CDN_CROSS_NOTION_KOAPPNAME";

    static constexpr const char* SOUND_LIST_FILE = "raw/SoundEffects.plist";
    static constexpr const char* SOUND_FOLDER = "mfx/";
    // The quiet loop under the title and the stage map.
    static constexpr const char* MENU_MUSIC = "mfx/menu_music.wav";
    // Pictures downloaded into the writable path, listed for removal at exit.
    static constexpr const char* DOWNLOAD_LIST_FILE = "kdownlist.lst";
    // Device UTC plus this many seconds is the clock until the server's time arrives.
    static constexpr int CLOCK_SHIFT_S = 32400;
    // Seconds between event deliveries of gameMessageTimer.
    static constexpr float GAME_MESSAGE_INTERVAL = 0.02f;

    // Created and initialised on the first call; null after purgeSharedAppManager.
    static AppManager* sharedAppManager();
    static void purgeSharedAppManager();
    // The manager if it exists; never creates one.
    static AppManager* sharedAppManagerIfExists();
    // Purges the manager and lets the next sharedAppManager create a new one
    // (tests; a process normally creates one manager).
    static void resetSingleton();

    // --- Settings (every setter writes the store at once) ---
    bool getMusicOn() const;
    void setMusicOn(bool on);
    bool getSoundOn() const;
    void setSoundOn(bool on);
    bool getAgree() const;
    void setAgree(bool agreed);
    bool getCloudRest() const;
    void setCloudRest(bool on);
    bool getAchivRegistered(int achievement) const;
    void setAchivRegistered(int achievement, bool registered);
    int getPlayCnt() const;
    void setPlayCnt(int count);
    bool getReviewClicked() const;
    void setReviewClicked(bool clicked);
    bool getYoutubeShowOn() const;
    void setYoutubeShowOn(bool on);
    int getReviewPlayCnt() const;
    void setReviewPlayCnt(int count);
    bool getHintSeen(int hint) const;
    void setHintSeen(int hint, bool seen);
    // Clears the seen flags of hints 0 .. count-1, so each shows once more.
    void resetHintsSeen(int count);
    // The last pick of the chooser; a value that is absent or out of range
    // (an edited or damaged settings file) reads as the default of its half.
    MatchChoice getMatchChoice() const;
    void setMatchChoice(const MatchChoice& choice);

    // --- Sound ---
    bool soundLoad();
    bool soundUnLoad();
    // The effect id, or 0 when nothing played (sound off, unknown key).
    unsigned int playSoundEffect(const char* key);
    void stopSoundEffect(unsigned int id);
    // Plays "mfx/" + name looping when music is on; the same track already
    // playing goes on without a restart (the title and the map share one).
    void playBackgroundTrack(const char* name);
    // The menu music, as playBackgroundTrack.
    void playMenuMusic();
    void stopBackgroundTrack();
    void soundResume();
    void vibrate(int64_t ms);

    // --- String table ---
    bool stringLoad();
    bool stringUnLoad() { return true; }
    // The localised string, or "" (never null); valid while the table lives.
    const char* getstringData(const char* key);
    // key's string in the dictionary file `file`, or ""; valid until the next call.
    const char* getstringData(const char* file, const char* key);
    // The string table file for a device language ("raw/string_e.xml" for any other).
    static const char* stringTableFileForLanguage(const std::string& language);

    // --- Main layer (not owned; a layer clears itself when destroyed) ---
    VxLayer* getMainLayer() const { return m_mainLayer; }
    // A screen is its own pause and resume face; a template, so that app/
    // needs no complete ui/ type (the call site has it).
    template <class Screen> void setMainLayer(Screen* layer) { setMainLayer(layer, layer); }
    void setMainLayer(VxLayer* layer, LayerListener* listener);
    // The main layer's pause and resume face, or null.
    LayerListener* getMainLayerListener() const { return m_mainLayerListener; }

    // --- Application clock (ms since 1970 of the server's local time) ---
    void setSvrTimeMs(int seconds);
    // Advances the clock by dt seconds, carrying the sub-millisecond rest.
    void tick(float dt);
    void refreshTime();
    _timeData getTime();
    int64_t getSvrTimeMs() const { return m_svrTimeMs; }

    // --- Download list ---
    // Records a plain file name of the writable path; other names are ignored.
    void addDownImgFiles(const char* name);
    // Deletes every listed file, then the list.
    void checkDownImgFiles();
    void removeDownImgFiles() {}
    // True for a name that may be deleted from the writable path.
    static bool isPlainFileName(const std::string& name);
    // A plain name that may be downloaded into, listed and deleted: never one
    // of the game's own files, never holding the list's separator.
    static bool isDownloadFileName(const std::string& name);

    // --- Save data ---
    void loadSaveData();
    void saveSaveData();
    void setMyWinLose();
    void sendMyWinLose();
    SaveData* getSaveData() const { return m_saveData; }
    PlayerDataInfo* getMyInfo() const { return m_myInfo; }
    PlayerDataInfo* getOppInfo() const { return m_oppInfo; }

    // --- Door server: one game-information exchange per launch, then at most
    // one gift request. Replies that fail, do not unwrap, do not parse or do
    // not answer "VD_0000" change nothing. ---
    // Sends the game-information request; the reply goes to connectDoorEnd.
    void connectDoor();
    // Sends the gift request; the reply goes to GiftEnd.
    void receiveGift(int giftIdx);
    // The envelope around request's styled JSON text ("" when it cannot be made).
    std::string makeJsonData(const Json::Value& request);
    // The JSON text inside an envelope, or "".
    std::string decriptJsonData(const std::string& body);
    // One POST of length bytes of body to url; callback runs on the main
    // thread with target retained until then.
    void conSvr(const std::string& url, const char* body, int length, engine::Ref* target,
                engine::HttpResponseCallback callback);
    void conSvrData(const std::string& url, const char* body, int length, engine::Ref* target,
                    engine::HttpResponseCallback callback, void* userData);
    void connectDoorEnd(engine::HttpClient* client, engine::HttpResponse* response);
    void GiftEnd(engine::HttpClient* client, engine::HttpResponse* response);

    // --- Start-up ---
    // Opens the agreement scene once the host asked for it.
    void checkAndroidAgree(float dt);

    // --- Game-service listeners and events ---
    void setVxPlayGameListener(const std::vector<VxPlayGameListener*>& listeners) { m_listeners = listeners; }
    const std::vector<VxPlayGameListener*>& getVxPlayGameListener() const { return m_listeners; }
    void addVxPlayGameListener(VxPlayGameListener* listener);
    // Removes every entry equal to listener.
    void removeVxPlayGameListener(VxPlayGameListener* listener);
    // Delivers the oldest queued event unless playPaused.
    void gameMessageTimer(float dt);
    // Parses and dispatches one event; text that is not a JSON object is dropped.
    void VxPlayGameMessageEnd(std::string event);
    // Appends an event; any thread.
    static void queueGameMessage(const std::string& event);
    // Events waiting; any thread.
    static std::size_t queuedGameMessageCount();

    void onLoginInvited() override;
    void onInvited() override;
    // Room events: the local record on "setmy"; on "setopp" while the title
    // is on stage a new opponent's record and this player's record sent to
    // it (elsewhere the room is left); the merge on "checksavedata".
    void onSetData(std::string data) override;
    // Raises every saved counter that the record (a JSON text with "win",
    // "lose", "qidx", "cqidx", "hlcnt", "shlcnt", "ahlcnt") holds higher, unless
    // the cloud-reset setting is on, then hands the record to the host. False,
    // with nothing changed or sent, when the text is not a JSON object.
    bool mergeSavedRecord(const std::string& value);
    // The peer's record messages, at any time: "sendmydata" (names) and
    // "sendsavedata" (online wins and losses) fill the opponent record.
    void onMessage(std::string message) override;

    bool playPaused = false;
    bool crossButtonOn = false;
    bool loginInvited = false;
    bool invited = false;
    bool titleShowing = false;
    bool playShowing = false;
    bool signedIn = false;
    // The service formed a room ("setopp" at the title) whose match has not
    // started and that has not ended; the title leaves it when it goes elsewhere.
    bool roomPending = false;
    bool* firstBreak = nullptr; // owned

private:
    AppManager();
    ~AppManager() override;
    void init();

    std::string writablePathOf(const std::string& name) const;
    // The reply's JSON object when it succeeded and answers ifid with "VD_0000".
    bool readDoorReply(engine::HttpResponse* response, const char* ifid, Json::Value& reply);
    void applyGift(const Json::Value& gift);
    void downloadCrossPictures();
    void dispatch(void (*call)(VxPlayGameListener*, const std::string&), const std::string& argument);

    _timeData m_currentTime{};
    int64_t m_svrTimeMs = 0;
    double m_clockRestMs = 0.0;          // fraction of a millisecond not yet added
    PlayerDataInfo* m_myInfo = nullptr;  // retained
    PlayerDataInfo* m_oppInfo = nullptr; // retained
    std::map<std::string, std::string> m_strings;
    bool m_stringsLoaded = false;
    std::string m_fileLookup;                    // result of the last getstringData(file, key)
    std::map<std::string, std::string> m_sounds; // key -> file name
    bool m_soundsLoaded = false;
    std::map<std::string, bool> m_soundLoaded;
    void playTrackFile(const std::string& path); // a path under the resource root
    VxLayer* m_mainLayer = nullptr;
    LayerListener* m_mainLayerListener = nullptr;
    std::vector<VxPlayGameListener*> m_listeners;
    SaveData* m_saveData = nullptr; // owned

    static std::deque<std::string> s_vxPlayGameMessageArr;
    static std::mutex s_queueMutex;
};
