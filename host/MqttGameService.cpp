/*
 * Runs a game service over MQTT: commands from the main thread go out as JSON texts, and a service
 * thread owns the network loop and turns incoming messages into events for the sink. A googlelogin
 * command starts the thread, which signs in, serves until m_stop is set, then clears the session.
 * Both threads share the state, the room, the queues and the client under m_mutex; methods ending
 * in Locked expect it to be held. Library callbacks run inside mosquitto_loop and take that mutex,
 * so the loop must be called without it.
 */
#include "host/MqttGameService.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonText.h"
#include "engine/Scheduler.h"
#include "host/BoardOverlay.h"
#include "host/HostBridge.h"
#include "host/ServiceBoards.h"
#include "host/ServiceAddress.h"
#include "host/ServiceText.h"
#include "host/ServiceTopics.h"

#include <SDL2/SDL.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace host {

namespace {

constexpr int SESSION_EXPIRY_S = 300; // queued messages wait this long for a reconnect
// Upper limit for the doubling pause between reconnect attempts in serve().
constexpr int MAX_BACKOFF_MS = 8000;
// These three limits bound memory while the connection or the room is missing: peer messages kept
// for resending, commands waiting for a connection, and peer messages that arrive before their
// room is known.
constexpr size_t MAX_UNACKED = 10000;
constexpr size_t MAX_PENDING_COMMANDS = 1000;
constexpr size_t MAX_EARLY = 64;
constexpr const char* UNREACHABLE = "The game service cannot be reached. Online play is not available now.";

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string randomHex(size_t digits)
{
    std::random_device device;
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The low four bits of each random value pick one digit, so 32 digits carry 128 bits.
    for (size_t i = 0; i < digits; ++i)
        out += hex[device() & 15];
    return out;
}

// The reply of vxPlayGameMessage.
std::string reply(const char* code)
{
    return std::string("{\"ret_code\": \"") + code + "\"}";
}

// Readable by the user alone; the temporary is created exclusively under a
// name no one can guess, so a planted link cannot take the token elsewhere.
bool writePrivateFile(const std::string& path, const std::string& text)
{
    return engine::FileUtils::writeFileAtomic(path, text.data(), text.size(), 0600);
}

// What a refused CONNACK means for the token.
bool refusesCredentials(int code)
{
    // 4 and 5 are the MQTT 3.1.1 return codes for the same two refusals that the named MQTT 5
    // codes express. Other refusals do not concern the token, so signIn does not ask for a new
    // one.
    return code == MQTT_RC_NOT_AUTHORIZED || code == MQTT_RC_BAD_USERNAME_OR_PASSWORD || code == 4 || code == 5;
}

} // namespace

MqttGameService::MqttGameService(MqttServiceSettings settings) : m_settings(std::move(settings))
{
    mosquitto_lib_init();
}

MqttGameService::~MqttGameService()
{
    // Whoever took the events may be gone by now.
    m_closing = true;
    // The stop flag is set before the wake-up, because waitFor checks it when it wakes. The join
    // must come before mosquitto_lib_cleanup: the thread still publishes, disconnects and destroys
    // its client on the way out. Destroying a joinable std::thread would also end the program.
    m_stop = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    mosquitto_lib_cleanup();
}

std::string MqttGameService::tokenPath(const std::string& dataDir)
{
    return (std::filesystem::path(dataDir) / TOKEN_FILE).string();
}

Json::Value MqttGameService::achievements() const
{
    // Returns a copy made under the lock, since the service thread may replace the list at any
    // moment.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_achievements;
}

Json::Value MqttGameService::leaderboard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leaderboard;
}

std::string MqttGameService::playerId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_id is already filled during sign-in, but it is given out only once the daemon has
    // confirmed it.
    return m_state == State::SIGNED_IN ? m_id : std::string();
}

// ---- main thread ----

std::string MqttGameService::vxPlayGameMessage(const std::string& text)
{
    // The reply only says whether a command was accepted: "0" for yes, "1" for malformed or not
    // possible in this state. Results come later as events through the sink. Before sign-in only
    // googlelogin gets past the state check.
    Json::Value command;
    std::string reason, name;
    if (!service::parseObject(text, command, reason) || !service::stringMember(command, "command", name))
        return reply("1");
    name = lower(name);

    std::unique_lock<std::mutex> lock(m_mutex);
    if (name == "googlelogin") {
        if (m_state == State::SIGNED_IN) {
            // The lock is released before emit because std::mutex is not recursive: a sink that
            // called back into this class would otherwise deadlock.
            lock.unlock();
            emit("googlelogin", "0", "");
            return reply("0");
        }
        // A sign-in is already running and its event will answer this request too, so no second
        // thread is started.
        if (m_state == State::SIGNING_IN)
            return reply("0");
        // run() takes m_mutex in its last steps, so joining with the lock held would deadlock.
        lock.unlock();
        // The previous session's thread has ended (or is ending) by now.
        m_stop = true;
        m_wake.notify_all();
        // Assigning to a thread object that is still joinable terminates the program, so the old
        // thread is joined first. m_stop goes back to false only after the join; otherwise the old
        // thread could miss the request and keep serving.
        if (m_thread.joinable())
            m_thread.join();
        m_stop = false;
        lock.lock();
        // Set before the thread starts, because onConnect tells a first login from a reconnect by
        // this state.
        m_state = State::SIGNING_IN;
        lock.unlock();
        m_thread = std::thread(&MqttGameService::run, this);
        return reply("0");
    }
    if (m_state != State::SIGNED_IN)
        return reply("1");
    if (name == "googlelogout") {
        // Queued before m_stop is set, so that serve() can still send it in its final write
        // rounds. The thread is not joined here; its end is reported by the googlelogout event
        // from run().
        sendCommandLocked(command);
        lock.unlock();
        m_stop = true;
        m_wake.notify_all();
        return reply("0");
    }
    if (name == "sendmessage") {
        std::string message;
        // Without an opponent there is no peer topic to address, so the message is rejected, not
        // stored.
        if (m_opponent.empty() || !service::stringMember(command, "ret_msg", message))
            return reply("1");
        sendPeerLocked(message);
        return reply("0");
    }
    if (name == "googleinviteedok" || name == "gcminviteedok") {
        if (m_offeredInvite.empty())
            return reply("1");
        Json::Value accept(Json::objectValue);
        accept["command"] = "acceptinvite";
        accept["code"] = m_offeredInvite;
        // The code is used up by accepting it: a second acceptance without a new invitation gets
        // "1". The daemon receives the command under the name "acceptinvite".
        m_offeredInvite.clear();
        sendCommandLocked(accept);
        return reply("0");
    }
    if (name == "leavematch") {
        // Whatever the old opponent still sends is not for this game any more.
        if (!m_room.empty())
            m_endedRoom = m_room;
        // Clearing the room locally takes effect before the daemon hears of it: handlePeer no
        // longer delivers the old opponent's messages, and unacknowledged ones are not sent again
        // after a reconnect. The command itself is then forwarded below.
        m_room.clear();
        m_opponent.clear();
        m_unacked.clear();
        m_inFlight.clear();
    }
    sendCommandLocked(command);
    return reply("0");
}

// The match and room commands keep their order on the player's partition;
// the rest may be served by any daemon.
std::string MqttGameService::topicForLocked(const Json::Value& command) const
{
    static const char* const ordered[] = {"startmatch",   "leavematch",   "gamestart", "resume",
                                          "acceptinvite", "googlelogout", "lwt"};
    // Only this comparison uses lower case; the command is forwarded as it was written.
    // "StartMatch" matches "startmatch" and takes the control topic, while "leaderboard" matches
    // nothing and takes the command topic.
    std::string name = lower(command.get("command", "").asString());
    for (const char* candidate : ordered)
        if (name == candidate)
            return service::controlTopic(m_id);
    return service::commandTopic(m_id);
}

void MqttGameService::sendCommandLocked(const Json::Value& command)
{
    // Without an accepted connection the command waits for flushLocked. Once MAX_PENDING_COMMANDS
    // are waiting, further ones are discarded.
    if (!m_connected) {
        if (m_pendingCommands.size() < MAX_PENDING_COMMANDS)
            m_pendingCommands.push_back(command);
        return;
    }
    publishLocked(topicForLocked(command), service::compactJson(command));
}

void MqttGameService::sendPeerLocked(const std::string& text)
{
    Json::Value envelope(Json::objectValue);
    // Numbers start at 1 for each new opponent (see "setopp" in handleEvent). The receiver uses
    // them to recognise repeats, so one message must keep its number through every resend.
    uint64_t seq = m_nextSeq++;
    envelope["room"] = m_room;
    envelope["seq"] = Json::UInt64(seq);
    envelope["text"] = text;
    // Keeps the store bounded: the entry at its front gives way to the new message and will not be
    // sent again by flushLocked.
    if (m_unacked.size() >= MAX_UNACKED)
        m_unacked.erase(m_unacked.begin());
    // Stored before the publish attempt, so a message that fails to go out, or is written while
    // offline, is still there for the next flushLocked.
    Outgoing& out = m_unacked[seq] = {service::peerTopic(m_opponent, m_id), service::compactJson(envelope)};
    if (!m_connected)
        return;
    int mid = 0;
    // Published at QoS 1, which makes the broker acknowledge it. The caller's lock covers both the
    // publish and the entry in m_inFlight, so onPublish on the other thread cannot look for the id
    // before it is recorded.
    if (mosquitto_publish_v5(m_mosq, &mid, out.topic.c_str(), int(out.payload.size()), out.payload.data(), 1, false,
                             nullptr) == MOSQ_ERR_SUCCESS)
        m_inFlight[mid] = seq;
}

void MqttGameService::publishLocked(const std::string& topic, const std::string& payload)
{
    mosquitto_publish_v5(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false, nullptr);
}

// After every (re)connect: what waited, and every peer message not acknowledged.
void MqttGameService::flushLocked()
{
    // Commands go out first, in the order they were given, and peer messages follow.
    while (!m_pendingCommands.empty()) {
        publishLocked(topicForLocked(m_pendingCommands.front()), service::compactJson(m_pendingCommands.front()));
        m_pendingCommands.pop_front();
    }
    // The old message ids belong to earlier publishes. Each message below gets a new id, and a
    // late acknowledgement of an old one finds no entry in onPublish. The opponent may see a
    // message twice; deliverPeer there discards the repeat.
    m_inFlight.clear();
    for (auto& [seq, out] : m_unacked) {
        int mid = 0;
        if (mosquitto_publish_v5(m_mosq, &mid, out.topic.c_str(), int(out.payload.size()), out.payload.data(), 1, false,
                                 nullptr) == MOSQ_ERR_SUCCESS)
            m_inFlight[mid] = seq;
    }
}

// ---- service thread ----

void MqttGameService::emit(const std::string& command, const std::string& code, const std::string& message)
{
    // Also called from the main thread, when googlelogin arrives while already signed in, so the
    // sink must cope with either thread. Call it without m_mutex held.
    Json::Value event(Json::objectValue);
    event["command"] = command;
    event["ret_code"] = code;
    event["ret_msg"] = message;
    if (m_settings.eventSink && !m_closing)
        m_settings.eventSink(service::compactJson(event));
}

void MqttGameService::drop(const std::string& why)
{
    // Takes no lock of its own, so it may be called with or without m_mutex held.
    uint64_t count = ++m_dropped;
    std::fprintf(stderr, "pocketpool: game service: dropped a text (%s); %llu dropped so far\n", why.c_str(),
                 static_cast<unsigned long long>(count));
}

void MqttGameService::notify(const std::string& text)
{
    // A notice function from the settings replaces the toast and is called directly on the current
    // thread. The toast is passed to the main thread, where the host has to be used; without a
    // Director it is skipped.
    if (m_settings.notice) {
        m_settings.notice(text);
        return;
    }
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->runOnMainThread([text] { toastLong(text.c_str()); });
}

void MqttGameService::copyToClipboard(const std::string& text)
{
    if (m_settings.clipboard) {
        m_settings.clipboard(text);
        return;
    }
    // The text is captured by value because the task runs later, when the caller's string may be
    // gone.
    if (engine::Director* director = engine::Director::getInstanceIfExists())
        director->getScheduler()->runOnMainThread([text] {
            if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
                SDL_SetClipboardText(text.c_str());
        });
}

void MqttGameService::showBoard(bool achievements, const Json::Value& list)
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    if (!director)
        return;
    // The task gets copies of the list and the lookup function and no pointer to this object, so
    // it does not depend on the service still existing when the main thread runs it.
    TextLookup text = m_settings.text;
    director->getScheduler()->runOnMainThread([achievements, list, text] {
        auto lookup = [&text](const std::string& key) {
            // A missing translation function or an empty result falls back to the key itself, so
            // the board still shows some text.
            std::string found = text ? text(key) : std::string();
            return found.empty() ? key : found;
        };
        std::vector<std::string> lines = achievements ? achievementLines(list, text) : leaderboardLines(list, text);
        lines.push_back("");
        lines.push_back(lookup("board_close"));
        BoardOverlay::getInstance()->show(lookup(achievements ? "board_achievements" : "board_ranking"), lines);
    });
}

void MqttGameService::waitFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A stop request cuts the pause short, and the predicate sends a spurious wake-up back to
    // waiting.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void MqttGameService::run()
{
    // The thread's whole life: sign in, serve, clean up. A failed sign-in ends with a googlelogin
    // event of code "1"; a completed session ends with googlelogout.
    if (!signIn()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state = State::IDLE;
            // The client is null when sign-in failed before connectPlayer created one, for
            // instance when no token could be fetched.
            if (m_mosq) {
                mosquitto_destroy(m_mosq);
                m_mosq = nullptr;
            }
        }
        // A sign-in that was cancelled by a stop request ends silently; only a real failure is
        // reported to the game and the player.
        if (!m_stop) {
            emit("googlelogin", "1", "");
            notify(UNREACHABLE);
        }
        return;
    }
    serve();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Everything tied to the session is cleared in one locked step. Senders check m_connected
        // under the same mutex before they touch m_mosq, so none can use the client once it is
        // destroyed.
        m_state = State::IDLE;
        m_connected = false;
        m_room.clear();
        m_opponent.clear();
        m_unacked.clear();
        m_inFlight.clear();
        m_pendingCommands.clear();
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
    emit("googlelogout", "0", "");
}

bool MqttGameService::signIn()
{
    // Tries the stored token first. If there is none, a new guest token is fetched; if the broker
    // refuses the stored one, it is renewed once. Timeouts and other errors do not trigger a
    // renewal.
    std::string path = tokenPath(m_settings.dataDir);
    std::string saved;
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        Json::Value stored;
        std::string reason;
        // Id and token are accepted only as a pair with a well-formed id. Otherwise both are
        // cleared, so half a record is never used.
        if (service::parseObject(text.str(), stored, reason) && service::stringMember(stored, "id", m_id) &&
            service::stringMember(stored, "token", m_token) && service::isPlayerId(m_id)) {
            ::chmod(path.c_str(), 0600);
            // A non-empty value marks a token that came from the file. Only such a token is worth
            // renewing; one fetched a moment ago is not.
            saved = m_token;
        } else {
            m_id.clear();
            m_token.clear();
        }
    }
    if (saved.empty() && !fetchToken(""))
        return false;
    if (connectPlayer())
        return true;
    // A refused token (expired, or a new secret): ask for a new one, keeping the id when it can be renewed.
    if (m_stop || saved.empty() || !m_connackSeen || !refusesCredentials(m_connackCode))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // connectPlayer stores a new client in m_mosq, so the refused one has to be destroyed
        // first or it would leak.
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
    return fetchToken(saved) && connectPlayer();
}

bool MqttGameService::fetchToken(const std::string& renew)
{
    service::ServiceAddress address;
    std::string error;
    if (!service::parseServiceAddress(m_settings.address, address, error)) {
        std::fprintf(stderr, "pocketpool: game service: %s\n", error.c_str());
        return false;
    }
    // The reply topic is derived from this id, so a random one keeps the answers to several guests
    // apart.
    std::string clientId = "guest-" + randomHex(32);
    // A short-lived connection with a clean session: nothing has to outlast the token request.
    // This thread alone drives it.
    mosquitto* guest = mosquitto_new(clientId.c_str(), true, this);
    if (!guest)
        return false;
    mosquitto_int_option(guest, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_username_pw_set(guest, std::string(service::GUEST_USER).c_str(), nullptr);
    // With no CA file configured, the certificates in /etc/ssl/certs are used to verify the
    // broker.
    if (address.tls)
        mosquitto_tls_set(guest, m_settings.caFile.empty() ? nullptr : m_settings.caFile.c_str(),
                          m_settings.caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    mosquitto_message_v5_callback_set(
        guest, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
            auto* service = static_cast<MqttGameService*>(self);
            // Runs inside mosquitto_loop below, on the same thread that reads m_guestReply, so no
            // lock is needed.
            service->m_guestReply.assign(static_cast<const char*>(message->payload), size_t(message->payloadlen));
        });
    m_guestReply.clear();
    bool ok = false;
    if (mosquitto_connect_bind_v5(guest, address.host.c_str(), address.port, m_settings.keepAliveS, nullptr, nullptr) ==
        MOSQ_ERR_SUCCESS) {
        mosquitto_subscribe_v5(guest, nullptr, service::guestReplyTopic(clientId).c_str(), 1, 0, nullptr);
        Json::Value request(Json::objectValue);
        request["command"] = "token";
        // Sending the old token along asks for a renewal; without it the request is for a new
        // guest.
        if (!renew.empty())
            request["renew"] = renew;
        std::string payload = service::compactJson(request);
        // The answer is only published after our subscription: it is sent once acknowledged.
        mosquitto_publish_v5(guest, nullptr, service::guestRequestTopic(clientId).c_str(), int(payload.size()),
                             payload.data(), 1, false, nullptr);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.signInTimeoutMs);
        // Each round waits at most about 50 ms for the network, so a stop request or the deadline
        // is noticed quickly.
        while (!m_stop && m_guestReply.empty() && std::chrono::steady_clock::now() < deadline)
            if (mosquitto_loop(guest, 50, 1) != MOSQ_ERR_SUCCESS)
                break;
        Json::Value answer;
        std::string reason, code, id, token;
        // All fields are checked before anything is stored, so a bad answer leaves the token file
        // and m_id untouched.
        if (service::parseObject(m_guestReply, answer, reason) && service::stringMember(answer, "ret_code", code) &&
            code == "0" && service::stringMember(answer, "id", id) && service::isPlayerId(id) &&
            service::stringMember(answer, "token", token)) {
            Json::Value stored(Json::objectValue);
            stored["id"] = id;
            stored["token"] = token;
            // The result is ignored because a folder that could not be made shows up as a failed
            // write just below.
            std::error_code ignored;
            std::filesystem::create_directories(m_settings.dataDir, ignored);
            // A failed write is only reported. This session goes on with the token in memory, and
            // the next start has to fetch another.
            if (!writePrivateFile(tokenPath(m_settings.dataDir), service::compactJson(stored)))
                std::fputs("pocketpool: game service: cannot keep the sign-in in the data folder\n", stderr);
            m_id = id;
            m_token = token;
            ok = true;
        } else if (!m_guestReply.empty()) {
            drop("bad token answer");
        }
        // The disconnect may only be queued, so one more loop round gives it a chance to leave.
        mosquitto_disconnect_v5(guest, 0, nullptr);
        mosquitto_loop(guest, 10, 1);
    }
    mosquitto_destroy(guest);
    return ok;
}

bool MqttGameService::connectPlayer()
{
    service::ServiceAddress address;
    std::string error;
    if (!service::parseServiceAddress(m_settings.address, address, error))
        return false;
    // The player id serves as the client id, and the session is not clean. Together with the
    // expiry interval set below, this lets the broker keep the subscription and queued messages
    // across a short loss of connection.
    mosquitto* mosq = mosquitto_new(m_id.c_str(), false, this);
    if (!mosq)
        return false;
    // The main thread publishes on this client while the service thread runs its loop; the library
    // has to be told that threads are in use.
    mosquitto_threaded_set(mosq, true);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Turns off the batching of small packets, which would delay short game messages.
    mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(mosq, m_id.c_str(), m_token.c_str());
    if (address.tls)
        mosquitto_tls_set(mosq, m_settings.caFile.empty() ? nullptr : m_settings.caFile.c_str(),
                          m_settings.caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    // Gone without a word: the broker tells the daemon.
    const std::string will = "{\"command\":\"lwt\"}";
    // Must be set before connecting, because the will travels in the CONNECT packet.
    mosquitto_will_set_v5(mosq, service::controlTopic(m_id).c_str(), int(will.size()), will.data(), 1, false, nullptr);
    mosquitto_connect_v5_callback_set(mosq, onConnect);
    mosquitto_disconnect_v5_callback_set(mosq, onDisconnect);
    mosquitto_message_v5_callback_set(mosq, onMessage);
    mosquitto_publish_v5_callback_set(mosq, onPublish);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // From here the client belongs to m_mosq: the failure returns below leave it for signIn or
        // run to destroy. Both flags are reset so that answers from an earlier attempt do not
        // count.
        m_mosq = mosq;
        m_connackSeen = false;
        m_signInAnswered = false;
    }
    mosquitto_property* properties = nullptr;
    mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, SESSION_EXPIRY_S);
    int code =
        mosquitto_connect_bind_v5(mosq, address.host.c_str(), address.port, m_settings.keepAliveS, nullptr, properties);
    // The connect call does not take ownership of the property list, so it is freed whether or not
    // connecting worked.
    mosquitto_property_free_all(&properties);
    if (code != MOSQ_ERR_SUCCESS)
        return false;
    // Signed in once the broker accepted us and the daemon answered.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.signInTimeoutMs);
    // Two answers are needed: the broker's CONNACK, recorded by onConnect, and the daemon's
    // googlelogin event, recorded by handleEvent. Both arrive inside mosquitto_loop, so the mutex
    // is taken only after it returns.
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        if (mosquitto_loop(mosq, 50, 1) != MOSQ_ERR_SUCCESS)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connackSeen && m_connackCode != 0)
            return false;
        if (m_signInAnswered)
            return true;
    }
    return false;
}

void MqttGameService::serve()
{
    // Waits between attempts grow as 250, 500, 1000, 2000, 4000 and then 8000 ms.
    int backoffMs = 250;
    // Tracks the socket alone. m_connected becomes true later, once the broker has accepted the
    // session in onConnect.
    bool socketOpen = true;
    while (!m_stop) {
        if (!socketOpen) {
            // Waiting on m_wake instead of sleeping lets logout and the destructor end a long
            // pause early.
            waitFor(backoffMs);
            if (m_stop)
                break;
            backoffMs = std::min(backoffMs * 2, MAX_BACKOFF_MS);
            if (mosquitto_reconnect(m_mosq) != MOSQ_ERR_SUCCESS)
                continue;
            socketOpen = true;
        }
        if (mosquitto_loop(m_mosq, 100, 1) != MOSQ_ERR_SUCCESS) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // From here on commands are queued and peer messages only stored, until onConnect
            // sends them.
            m_connected = false;
            socketOpen = false;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pause is reset only by an accepted connection. A broker that opens the socket but
        // refuses the session keeps the wait growing.
        if (m_connected)
            backoffMs = 250;
    }
    // A game that signs out or closes leaves its queue place or room, so its
    // opponent is told at once (a clean disconnect sends no will).
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connected)
            publishLocked(service::controlTopic(m_id), "{\"command\":\"leavematch\"}");
    }
    // At most ten rounds of about 20 ms push out the queued logout and leavematch before
    // disconnecting, so an unresponsive broker cannot hold up the shutdown for long.
    for (int i = 0; i < 10 && socketOpen && mosquitto_want_write(m_mosq); ++i)
        mosquitto_loop(m_mosq, 20, 1);
    mosquitto_disconnect_v5(m_mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    mosquitto_loop(m_mosq, 20, 1);
}

void MqttGameService::onConnect(mosquitto* mosq, void* self, int code, int, const mosquitto_property*)
{
    auto* service = static_cast<MqttGameService*>(self);
    // Held to the end of the callback, so no command from the main thread can slip in ahead of the
    // login or resume message.
    std::lock_guard<std::mutex> lock(service->m_mutex);
    service->m_connackSeen = true;
    service->m_connackCode = code;
    if (code != 0) {
        std::fprintf(stderr, "pocketpool: game service: the broker refused the sign-in: %s\n",
                     mosquitto_reason_string(code));
        return;
    }
    // The inbox is subscribed before the login or resume goes out, so that the daemon's answer has
    // somewhere to arrive.
    mosquitto_subscribe_v5(mosq, nullptr, service::inboxFilter(service->m_id).c_str(), 1, 0, nullptr);
    bool first = service->m_state == State::SIGNING_IN;
    if (first) {
        Json::Value login(Json::objectValue);
        login["command"] = "googlelogin";
        service->publishLocked(service::commandTopic(service->m_id), service::compactJson(login));
    } else {
        // Back: this cancels the will the broker may have sent meanwhile. Still
        // in that room? The daemon answers "disconroom" when it is gone.
        Json::Value resume(Json::objectValue);
        resume["command"] = "resume";
        if (!service->m_room.empty())
            resume["room"] = service->m_room;
        service->publishLocked(service::controlTopic(service->m_id), service::compactJson(resume));
    }
    // Set only after the login or resume has been published; the backlog then follows it.
    service->m_connected = true;
    service->flushLocked();
}

void MqttGameService::onDisconnect(mosquitto*, void* self, int code, const mosquitto_property*)
{
    auto* service = static_cast<MqttGameService*>(self);
    std::lock_guard<std::mutex> lock(service->m_mutex);
    // The message is for unexpected losses only: code 0 is a disconnect we asked for, and a stop
    // is already under way when m_stop is set.
    if (service->m_connected && code != 0 && !service->m_stop)
        std::fputs("pocketpool: game service: lost the broker; reconnecting\n", stderr);
    service->m_connected = false;
}

void MqttGameService::onPublish(mosquitto*, void* self, int mid, int code, const mosquitto_property*)
{
    auto* service = static_cast<MqttGameService*>(self);
    std::lock_guard<std::mutex> lock(service->m_mutex);
    // Commands are published without an entry in m_inFlight, so their acknowledgements, and those
    // for messages of a room already left, end here.
    auto flight = service->m_inFlight.find(mid);
    if (flight == service->m_inFlight.end())
        return;
    // Refused by the broker (code >= 0x80): sending it again would not help either.
    service->m_unacked.erase(flight->second);
    service->m_inFlight.erase(flight);
    (void)code;
}

void MqttGameService::onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*)
{
    auto* service = static_cast<MqttGameService*>(self);
    service::TopicParts topic = service::parseTopic(message->topic ? message->topic : "");
    std::string text(static_cast<const char*>(message->payload), size_t(std::max(message->payloadlen, 0)));
    std::string me;
    {
        // The id is copied and the lock released at once, because the handlers below take the same
        // mutex themselves.
        std::lock_guard<std::mutex> lock(service->m_mutex);
        me = service->m_id;
    }
    if (topic.owner != me)
        service->drop("not for this player");
    else if (topic.kind == service::TopicParts::EVENT)
        service->handleEvent(text);
    else if (topic.kind == service::TopicParts::PEER)
        service->handlePeer(topic.sender, text);
    else
        service->drop("unknown topic");
}

void MqttGameService::handleEvent(const std::string& text)
{
    // Every event carries command, ret_code and ret_msg as strings. For lists and room events
    // ret_msg is itself a JSON text and is parsed a second time further down.
    Json::Value event;
    std::string reason, command, code, message;
    if (!service::parseObject(text, event, reason)) {
        drop("event " + reason);
        return;
    }
    if (!service::stringMember(event, "command", command) || !service::stringMember(event, "ret_code", code) ||
        !service::stringMember(event, "ret_msg", message)) {
        drop("event with missing or wrong fields");
        return;
    }
    command = lower(command);
    if (command == "googlelogin") {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Accepts a single answer per sign-in. A repeat after the state has moved on is dropped,
        // so the game does not get a second googlelogin event.
        if (m_state != State::SIGNING_IN) {
            lock.unlock();
            drop("sign-in answer not asked for");
            return;
        }
        m_signInAnswered = code == "0";
        if (m_signInAnswered)
            m_state = State::SIGNED_IN;
        bool invited = m_signInAnswered && !m_settings.inviteCode.empty();
        // The invitation code from the settings is moved out and cleared, so a later sign-in of
        // the same object does not offer it again. The game hears of it after the login event and
        // accepts it with googleinviteedok.
        if (invited) {
            m_offeredInvite = m_settings.inviteCode;
            m_settings.inviteCode.clear();
        }
        lock.unlock();
        emit("googlelogin", code, "");
        if (invited)
            emit("googleinviteed", "0", "");
        return;
    }
    if (command == "achievements" || command == "leaderboard") {
        Json::Value list;
        // Size is checked before parsing, and the type after it: achievements must be an array,
        // the leaderboard an object. A bad list leaves the previous one in place.
        if (message.size() > service::MAX_TEXT_BYTES || !engine::JsonText::parse(message, list) ||
            (command == "achievements" ? !list.isArray() : !list.isObject())) {
            drop("bad " + command + " list");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            (command == "achievements" ? m_achievements : m_leaderboard) = list;
        }
        showBoard(command == "achievements", list);
        return;
    }
    if (command == "invitecode") {
        if (!service::isInviteCode(message)) {
            drop("bad invitation code");
            return;
        }
        copyToClipboard(message);
        notify("Invitation code " + message + " (copied). Your friend starts the game with --invite " + message +
               " within 10 minutes.");
        return;
    }
    if (command == "googleinviteed") {
        if (!service::isInviteCode(message)) {
            drop("bad invitation code");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Kept here until the game accepts; the event passed on has an empty message, so the
            // game never handles the code. A newer invitation replaces an older one.
            m_offeredInvite = message;
        }
        emit(command, code, "");
        return;
    }
    if (command == "onerror") {
        emit(command, code, message);
        return;
    }
    if (command != "onsetdata") {
        drop("unknown event '" + command.substr(0, 32) + "'");
        return;
    }
    Json::Value data;
    std::string kind;
    if (!service::parseObject(message, data, reason) || !service::stringMember(data, "setdatacom", kind)) {
        drop("room event " + (reason.empty() ? std::string("without setdatacom") : reason));
        return;
    }
    kind = lower(kind);
    std::string room, id;
    bool hasRoom = service::stringMember(data, "room", room);
    // Filled under the lock and delivered after it is released, because deliverPeer takes the
    // mutex itself.
    std::vector<Early> early;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (kind == "setopp") {
            if (!hasRoom || !service::stringMember(data, "id", id) || !service::isPlayerId(id)) {
                drop("setopp without room or opponent");
                return;
            }
            m_room = room;
            m_opponent = id;
            // A new opponent means new counters on both sides: our first message gets 1, and with
            // m_lastSeqIn at 0 the opponent's number 1 is accepted.
            m_nextSeq = 1;
            m_lastSeqIn = 0;
            m_unacked.clear();
            m_inFlight.clear();
            // Takes out the messages that arrived before this event and belong to exactly this
            // room and sender; others stay for a later setopp.
            for (auto it = m_early.begin(); it != m_early.end();) {
                if (it->room == room && it->sender == id) {
                    early.push_back(*it);
                    it = m_early.erase(it);
                } else {
                    ++it;
                }
            }
            // deliverPeer discards numbers that do not rise. Messages waiting as 3, 1, 2 would
            // lose 1 and 2 without this sort.
            std::sort(early.begin(), early.end(), [](const Early& a, const Early& b) { return a.seq < b.seq; });
        } else if (kind == "oppout" || kind == "disconroom") {
            // Only the current room's end ends this game. The room that ended
            // last may end again ("oppout" and "disconroom" both, or after our
            // "leavematch"): the game has already left it.
            if (hasRoom && room != m_room) {
                if (m_endedRoom.empty() || room != m_endedRoom)
                    drop("end of another room");
                return;
            }
            if (!m_room.empty())
                m_endedRoom = m_room;
            m_room.clear();
            m_opponent.clear();
            m_unacked.clear();
            m_inFlight.clear();
        } else if (kind != "setmy" && kind != "checksavedata" && kind != "gamestart") {
            // The three kinds excluded above change nothing here and are simply passed on to the
            // game.
            drop("unknown room event '" + kind.substr(0, 32) + "'");
            return;
        }
    }
    // The game learns of its opponent before it receives that opponent's first messages.
    emit("onsetdata", code, message);
    for (const Early& waiting : early)
        deliverPeer(waiting.text, waiting.seq);
}

void MqttGameService::handlePeer(const std::string& sender, const std::string& text)
{
    Json::Value envelope;
    std::string reason, room, message;
    if (!service::parseObject(text, envelope, reason)) {
        drop("peer message " + reason);
        return;
    }
    // Number 0 is rejected as well: counting starts at 1, and 0 is the value m_lastSeqIn holds
    // before the first message.
    if (!service::stringMember(envelope, "room", room) || !service::stringMember(envelope, "text", message) ||
        !envelope["seq"].isUInt64() || envelope["seq"].asUInt64() == 0) {
        drop("peer message with missing or wrong fields");
        return;
    }
    uint64_t seq = envelope["seq"].asUInt64();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (room != m_room || sender != m_opponent) {
            // It may have beaten the room's setopp here: keep a few for that room.
            if (m_room.empty() && m_early.size() < MAX_EARLY) {
                // Only kept while no room is set, and at most MAX_EARLY of them. During a game, a
                // message from another room or sender is dropped.
                m_early.push_back({sender, room, message, seq});
                return;
            }
            drop("peer message not from the current opponent");
            return;
        }
    }
    deliverPeer(message, seq);
}

void MqttGameService::deliverPeer(const std::string& text, uint64_t seq)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers must rise but may skip. After 5, another 5 is dropped as a repeat, 8 is
        // delivered, and a 6 arriving later is dropped too.
        if (seq <= m_lastSeqIn) {
            drop("repeated peer message");
            return;
        }
        m_lastSeqIn = seq;
    }
    // Sent after the lock is released, so the sink may answer with a command straight away.
    emit("onmessage", "0", text);
}

} // namespace host
