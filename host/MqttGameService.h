// The game service over an MQTT broker and our game-service daemon.
//
// Commands are answered at once and never wait for the network: connecting,
// sign-in and all I/O run on the service's own thread, which hands every
// event to `eventSink`. Peer messages ("sendmessage") go straight to the
// opponent's inbox with a per-room sequence number; the receiving side
// delivers each once, in order, and only from its current opponent; what
// the broker has not acknowledged is sent again after a reconnect.
#pragma once

#include "host/GameService.h"

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace host {

struct MqttServiceSettings
{
    std::string address; // mqtt://HOST:PORT or mqtts://HOST:PORT
    std::string caFile;  // mqtts://: the CA that signs the broker; empty: the system's
    std::string dataDir; // the player's token is kept here (mode 0600)
    // The broker counts a connection dead after 1.5 times this without a packet.
    // Over a lossy link TCP's retransmission back-off alone stalls a stream for
    // seconds (about 5 s after four losses in a row, 9 s after five), so this
    // stays well above that: a stall is not a lost room. A silent peer is seen
    // gone after about twice this; a closed one at once.
    int keepAliveS = 15;
    int signInTimeoutMs = 10000;
    // Receives every event text, on the service's thread.
    std::function<void(const std::string& event)> eventSink;
    // A message the player must see (a long toast); on the service's thread.
    // Unset: shown as a toast on the main thread.
    std::function<void(const std::string& text)> notice;
    // Puts a text on the clipboard; on the service's thread. Unset: the
    // desktop's clipboard, from the main thread.
    std::function<void(const std::string& text)> clipboard;
    // The string table, for the boards; called on the main thread.
    std::function<std::string(const std::string& key)> text;
    // An invitation to accept at sign-in (the friend's --invite CODE).
    std::string inviteCode;
};

class MqttGameService : public GameService
{
public:
    explicit MqttGameService(MqttServiceSettings settings);
    // Disconnects and waits for the service's thread.
    ~MqttGameService() override;

    std::string vxPlayGameMessage(const std::string& command) override;

    // The last lists the daemon sent for "googleachivement" and
    // "googleleaderboard" (null until then).
    Json::Value achievements() const;
    Json::Value leaderboard() const;
    // The signed-in player's id, or empty.
    std::string playerId() const;
    // Texts from the network dropped so far (malformed, unknown, not from the opponent, repeated).
    uint64_t droppedTexts() const { return m_dropped; }

    // The file that keeps the player's id and token.
    static constexpr const char* TOKEN_FILE = "service_token.json";
    static std::string tokenPath(const std::string& dataDir);

private:
    enum class State
    {
        IDLE,
        SIGNING_IN,
        SIGNED_IN
    };
    struct Outgoing
    {
        std::string topic;
        std::string payload;
    };
    struct Early
    {
        std::string sender, room, text;
        uint64_t seq;
    };

    void run();
    bool signIn();
    bool fetchToken(const std::string& renew);
    bool connectPlayer();
    void serve();
    void waitFor(int ms);

    void emit(const std::string& command, const std::string& code, const std::string& message);
    void drop(const std::string& why);
    void notify(const std::string& text);
    void copyToClipboard(const std::string& text);
    // Opens the achievements or the leaderboard board on the main thread.
    void showBoard(bool achievements, const Json::Value& list);

    // Network thread callbacks.
    static void onConnect(mosquitto*, void* self, int code, int flags, const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* self, int code, const mosquitto_property*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*);
    static void onPublish(mosquitto*, void* self, int mid, int code, const mosquitto_property*);
    void handleEvent(const std::string& text);
    void handlePeer(const std::string& sender, const std::string& text);
    void deliverPeer(const std::string& text, uint64_t seq);

    // With m_mutex held.
    void publishLocked(const std::string& topic, const std::string& payload);
    void sendCommandLocked(const Json::Value& command);
    std::string topicForLocked(const Json::Value& command) const;
    void sendPeerLocked(const std::string& text);
    void flushLocked();

    MqttServiceSettings m_settings;
    std::atomic<uint64_t> m_dropped{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closing{false};
    State m_state = State::IDLE;
    mosquitto* m_mosq = nullptr;
    bool m_connected = false; // CONNACK accepted, subscribed
    bool m_connackSeen = false;
    int m_connackCode = 0;
    bool m_signInAnswered = false;
    std::string m_id, m_token;
    std::string m_guestReply;

    std::deque<Json::Value> m_pendingCommands; // while disconnected
    std::string m_room, m_opponent;
    std::string m_endedRoom; // the room that ended last; its repeated end is not news
    uint64_t m_nextSeq = 1;
    uint64_t m_lastSeqIn = 0;
    std::map<uint64_t, Outgoing> m_unacked; // seq -> message
    std::map<int, uint64_t> m_inFlight;     // mid -> seq
    std::vector<Early> m_early;             // peer messages that beat their room's setopp
    std::string m_offeredInvite;            // told to the game as "googleinviteed", not yet accepted
    Json::Value m_achievements, m_leaderboard;
};

} // namespace host
