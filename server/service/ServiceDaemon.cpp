/*
 * Connects the game logic to an MQTT broker and runs it until told to stop. `runDaemon` owns the
 * loop: it connects with a freshly signed token, lets libmosquitto handle the network, and ticks
 * the logic about once a second. The library's callbacks run inside that loop on the same thread,
 * and reach the logic and settings through a shared Link. Incoming texts are routed by the kind of
 * their topic, and whatever the logic publishes goes out through the same client.
 */
#include "server/service/ServiceDaemon.h"

#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace service {

namespace {

constexpr int KEEPALIVE_S = 10;
// How long the broker keeps this daemon's subscriptions and undelivered QoS 1 texts while it is
// away.
constexpr int SESSION_EXPIRY_S = 3600;
constexpr int64_t SERVICE_TOKEN_S = 24 * 3600;

// Handed to every callback as its user data. It lives on the stack of `runDaemon`, and `logic`
// must be set before the first connection because `onConnect` uses it.
struct Link
{
    mosquitto* mosq = nullptr;
    GameServiceLogic* logic = nullptr;
    const DaemonSettings* settings = nullptr;
    bool connected = false;
    int subscribing = 0; // subscriptions of this connection not yet acknowledged
};

int64_t now()
{
    return std::time(nullptr);
}

void onConnect(mosquitto* mosq, void* data, int code, int, const mosquitto_property*)
{
    auto* link = static_cast<Link*>(data);
    if (code != 0) {
        std::fprintf(stderr, "pocketpool-service: the broker refused the connection: %s\n",
                     mosquitto_reason_string(code));
        return;
    }
    link->connected = true;
    // Comes before any text of this connection is handled, so wills heard earlier have their grace
    // renewed first.
    link->logic->brokerBack(now());
    // Subscribes again at every connection, as the broker may have let the session lapse. Three
    // partition digits make six filters: two common ones, three partitions and this daemon's own
    // topic.
    std::vector<std::string> filters = {std::string(ALL_COMMANDS), std::string(ALL_GUEST_REQUESTS)};
    for (char digit : link->settings->partitions)
        filters.push_back(partitionFilter(digit));
    filters.push_back(instanceTopic(link->settings->instance));
    // Set afresh for each connection, so acknowledgements that a lost one never received are not
    // waited for.
    link->subscribing = int(filters.size());
    for (const std::string& filter : filters)
        mosquitto_subscribe_v5(mosq, nullptr, filter.c_str(), 1, 0, nullptr);
}

// Served once every subscription is in place: a text sent before that (a
// first start has no session to keep it) would reach nobody.
void onSubscribe(mosquitto*, void* data, int, int, const int*, const mosquitto_property*)
{
    auto* link = static_cast<Link*>(data);
    if (link->subscribing > 0 && --link->subscribing == 0)
        std::fputs("pocketpool-service: connected to the broker\n", stderr);
}

void onDisconnect(mosquitto*, void* data, int code, const mosquitto_property*)
{
    auto* link = static_cast<Link*>(data);
    // Stays quiet when the daemon itself disconnects (code 0) or when the broker had never
    // accepted the connection.
    if (link->connected && code != 0)
        std::fprintf(stderr, "pocketpool-service: lost the broker (%d); reconnecting\n", code);
    link->connected = false;
}

void onMessage(mosquitto*, void* data, const mosquitto_message* message, const mosquitto_property*)
{
    auto* link = static_cast<Link*>(data);
    TopicParts topic = parseTopic(message->topic);
    // A view into the library's message, valid only until this callback returns.
    std::string_view text(static_cast<const char*>(message->payload), size_t(message->payloadlen));
    if (topic.kind == TopicParts::COMMAND || topic.kind == TopicParts::CONTROL)
        link->logic->onCommand(topic.owner, text, now());
    else if (topic.kind == TopicParts::INSTANCE && topic.owner == link->settings->instance)
        link->logic->onInstanceWork(text);
    else if (topic.kind == TopicParts::GUEST_REQUEST)
        link->logic->onGuestRequest(topic.owner, text, now());
}

} // namespace

int runDaemon(const DaemonSettings& settings, Storage& storage, const std::atomic<bool>& stop)
{
    mosquitto_lib_init();
    Link link;
    link.settings = &settings;
    // The id has to stay the same across restarts for the broker to find the session again, and to
    // differ between daemons: a broker drops the older of two clients that share one id.
    std::string clientId = "pocketpool-service-" + settings.instance;
    // `false` asks the broker to keep the session rather than start clean.
    link.mosq = mosquitto_new(clientId.c_str(), false, &link);
    if (!link.mosq) {
        std::fputs("pocketpool-service: cannot create the MQTT client\n", stderr);
        mosquitto_lib_cleanup();
        return 1;
    }
    ServiceOptions options = settings.options;
    // The logic must go by the same name as the instance topic subscribed to above, or work for
    // its rooms would be sent elsewhere.
    options.instance = settings.instance;
    GameServiceLogic logic(storage, options, [&link](const std::string& topic, const std::string& payload) {
        mosquitto_publish_v5(link.mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false, nullptr);
    });
    link.logic = &logic;
    // Must be set before connecting, since the session expiry property exists only in MQTT 5.
    mosquitto_int_option(link.mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(link.mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(link.mosq, onConnect);
    mosquitto_subscribe_v5_callback_set(link.mosq, onSubscribe);
    mosquitto_disconnect_v5_callback_set(link.mosq, onDisconnect);
    mosquitto_message_v5_callback_set(link.mosq, onMessage);
    if (settings.broker.tls) {
        // libmosquitto needs either a CA file or a directory of CAs; without a configured file,
        // the system's directory is used.
        const char* ca = settings.caFile.empty() ? nullptr : settings.caFile.c_str();
        mosquitto_tls_set(link.mosq, ca, ca ? nullptr : "/etc/ssl/certs", nullptr, nullptr, nullptr);
    }
    mosquitto_property* properties = nullptr;
    mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, SESSION_EXPIRY_S);

    bool socketOpen = false;
    int backoffMs = 250;
    int64_t lastTick = 0;
    while (!stop) {
        if (!socketOpen) {
            // A fresh token at every attempt: a long outage outlives any one token.
            auth::TokenClaims claims{std::string(SERVICE_USER), "service", now(), now() + SERVICE_TOKEN_S};
            std::string token = auth::signToken(claims, settings.options.secret);
            mosquitto_username_pw_set(link.mosq, std::string(SERVICE_USER).c_str(), token.c_str());
            int code = mosquitto_connect_bind_v5(link.mosq, settings.broker.host.c_str(), settings.broker.port,
                                                 KEEPALIVE_S, nullptr, properties);
            if (code != MOSQ_ERR_SUCCESS) {
                std::fprintf(stderr, "pocketpool-service: cannot reach the broker at %s:%d (%s); retrying\n",
                             settings.broker.host.c_str(), settings.broker.port, mosquitto_strerror(code));
                // Sleeps in steps of 50 ms so that a stop request is noticed quickly. The waits
                // grow 250, 500, 1000, 2000, 4000 and then stay at 5000 ms.
                for (int waited = 0; waited < backoffMs && !stop; waited += 50)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                backoffMs = std::min(backoffMs * 2, 5000);
                continue;
            }
            // Only the network connection is open at this point; `link.connected` waits for the
            // broker's answer, which arrives in `mosquitto_loop`.
            socketOpen = true;
            backoffMs = 250;
        }
        // Waits at most 100 ms for traffic, which bounds how late a tick or a stop can be.
        int code = mosquitto_loop(link.mosq, 100, 1);
        if (code != MOSQ_ERR_SUCCESS) {
            socketOpen = false;
            link.connected = false;
        }
        int64_t second = now();
        // At most one tick per clock second, and none while the broker is away, when players
        // coming back could not be heard.
        if (second != lastTick && link.connected) {
            lastTick = second;
            logic.tick(second);
        }
    }
    // A clean goodbye, with one more pass of the loop to let it out. The session outlives it, so a
    // daemon restarted within the hour still receives the texts queued meanwhile.
    if (socketOpen) {
        mosquitto_disconnect_v5(link.mosq, 0, nullptr);
        mosquitto_loop(link.mosq, 100, 1);
    }
    mosquitto_property_free_all(&properties);
    mosquitto_destroy(link.mosq);
    mosquitto_lib_cleanup();
    std::fprintf(stderr, "pocketpool-service: stopped (%llu texts dropped)\n",
                 static_cast<unsigned long long>(logic.droppedTexts()));
    return 0;
}

} // namespace service
