// The broker's authentication plugin (mosquitto 2.0 plugin interface, v5).
// Broker options:
//   plugin_opt_secret_file  a file holding the token secret (first line)
// A player connects with its id as user name and client id, and a token of
// the daemon as password; a guest connects as "guest" with a "guest-..."
// client id and may only ask for a token. The secret never reaches the log.
#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"
#include "server/auth/TopicRights.h"

extern "C" {
#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>
}

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// What the callbacks share between calls: the id is kept because cleanup needs it to unregister,
// and the secret is what onBasicAuth verifies tokens against.
struct Plugin
{
    mosquitto_plugin_id_t* id = nullptr;
    std::string secret;
};

Plugin plugin;

// Stores the secret only after every check has passed, so a false return leaves the previous one
// in place; onReload depends on that. If the option is given more than once, the last one with a
// value wins.
bool loadSecret(mosquitto_opt* options, int count)
{
    std::string path;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(options[i].key, "secret_file") == 0 && options[i].value)
            path = options[i].value;
    if (path.empty()) {
        mosquitto_log_printf(MOSQ_LOG_ERR, "pocketpool auth: plugin_opt_secret_file is not set");
        return false;
    }
    std::ifstream in(path);
    std::string secret;
    std::getline(in, secret);
    // One test covers several failures: a file that cannot be opened and one with an empty first
    // line both leave the string too short.
    if (secret.size() < auth::MIN_SECRET_BYTES) {
        mosquitto_log_printf(MOSQ_LOG_ERR, "pocketpool auth: the secret in %s is missing or shorter than %zu bytes",
                             path.c_str(), auth::MIN_SECRET_BYTES);
        return false;
    }
    plugin.secret = secret;
    return true;
}

// A std::string cannot be built from a null pointer, which is how a user name or password the
// client left out arrives.
const char* text(const char* value)
{
    return value ? value : "";
}

// Returns the error code so that a caller can log and refuse in one statement. The client id is
// chosen by the client, so the log takes at most 64 bytes of it. The reason goes to the log only.
int refuse(const char* clientId, const char* why)
{
    mosquitto_log_printf(MOSQ_LOG_NOTICE, "pocketpool auth: refused client '%.64s': %s", clientId, why);
    return MOSQ_ERR_AUTH;
}

// Guests are settled first, by client id alone and without looking at the password. Everyone else
// needs a valid token, whose role then decides which user name and client id it may be used with.
int onBasicAuth(int, void* eventData, void*)
{
    auto* event = static_cast<mosquitto_evt_basic_auth*>(eventData);
    std::string user = text(event->username);
    std::string clientId = text(mosquitto_client_id(event->client));
    if (user == service::GUEST_USER)
        return service::isGuestClientId(clientId) ? MOSQ_ERR_SUCCESS : refuse(clientId.c_str(), "bad guest client id");

    auth::TokenClaims claims;
    auth::TokenCheck check = auth::verifyToken(text(event->password), plugin.secret, std::time(nullptr), &claims);
    if (check == auth::TokenCheck::EXPIRED)
        return refuse(clientId.c_str(), "token expired");
    if (check != auth::TokenCheck::VALID)
        return refuse(clientId.c_str(), "token not valid");
    // The user name is checked here because onAclCheck sees no token and grants the service role
    // by that name alone.
    if (claims.role == "service")
        return user == service::SERVICE_USER ? MOSQ_ERR_SUCCESS
                                             : refuse(clientId.c_str(), "service token for another user");
    if (claims.role != "player" || !service::isPlayerId(claims.subject))
        return refuse(clientId.c_str(), "token of no player");
    // The user name is what onAclCheck later takes as the player's identity, and MQTT keeps one
    // live connection per client id, so both have to be the token's subject.
    if (user != claims.subject || clientId != claims.subject)
        return refuse(clientId.c_str(), "user name or client id is not the token's player");
    return MOSQ_ERR_SUCCESS;
}

// Works out the role again from the user name that onBasicAuth let in, so the two functions must
// agree on what each name means. The topic decision itself is left to isAllowed.
int onAclCheck(int, void* eventData, void*)
{
    auto* event = static_cast<mosquitto_evt_acl_check*>(eventData);
    auth::Access access;
    switch (event->access) {
    case MOSQ_ACL_READ:
        access = auth::Access::READ;
        break;
    case MOSQ_ACL_WRITE:
        access = auth::Access::WRITE;
        break;
    case MOSQ_ACL_SUBSCRIBE:
        access = auth::Access::SUBSCRIBE;
        break;
    // Giving up a subscription opens no topic, so it passes without a look at the rights; an
    // access kind not listed here is denied.
    case MOSQ_ACL_UNSUBSCRIBE:
        return MOSQ_ERR_SUCCESS;
    default:
        return MOSQ_ERR_ACL_DENIED;
    }
    std::string user = text(mosquitto_client_username(event->client));
    auth::Role role = auth::Role::PLAYER;
    std::string identity = user;
    if (user == service::SERVICE_USER) {
        role = auth::Role::SERVICE;
    } else if (user == service::GUEST_USER) {
        // All guests share one user name, so the client id is what tells them apart.
        role = auth::Role::GUEST;
        identity = text(mosquitto_client_id(event->client));
    }
    return auth::isAllowed(role, identity, access, text(event->topic)) ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ACL_DENIED;
}

// A newly loaded secret counts from the next login on; onAclCheck does not use it, so open
// connections carry on.
int onReload(int, void* eventData, void*)
{
    auto* event = static_cast<mosquitto_evt_reload*>(eventData);
    // A broken secret file on reload keeps the secret in use.
    loadSecret(event->options, event->option_count);
    return MOSQ_ERR_SUCCESS;
}

} // namespace

extern "C" {

// The broker offers the interface versions it supports; -1 tells it that none of them fits.
int mosquitto_plugin_version(int supportedCount, const int* supported)
{
    for (int i = 0; i < supportedCount; ++i)
        if (supported[i] == 5)
            return 5;
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t* identifier, void**, mosquitto_opt* options, int optionCount)
{
    plugin.id = identifier;
    // Loaded before the callbacks are registered, so that no login is ever checked without a
    // secret.
    if (!loadSecret(options, optionCount))
        return MOSQ_ERR_INVAL;
    if (mosquitto_callback_register(identifier, MOSQ_EVT_BASIC_AUTH, onBasicAuth, nullptr, nullptr) !=
            MOSQ_ERR_SUCCESS ||
        mosquitto_callback_register(identifier, MOSQ_EVT_ACL_CHECK, onAclCheck, nullptr, nullptr) != MOSQ_ERR_SUCCESS ||
        mosquitto_callback_register(identifier, MOSQ_EVT_RELOAD, onReload, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
        return MOSQ_ERR_UNKNOWN;
    return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_cleanup(void*, mosquitto_opt*, int)
{
    // Unregistering needs the same event and function pairs as in init, and the id saved there,
    // since cleanup is not passed one.
    mosquitto_callback_unregister(plugin.id, MOSQ_EVT_BASIC_AUTH, onBasicAuth, nullptr);
    mosquitto_callback_unregister(plugin.id, MOSQ_EVT_ACL_CHECK, onAclCheck, nullptr);
    mosquitto_callback_unregister(plugin.id, MOSQ_EVT_RELOAD, onReload, nullptr);
    plugin.secret.clear();
    return MOSQ_ERR_SUCCESS;
}
}
