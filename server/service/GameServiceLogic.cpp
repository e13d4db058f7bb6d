/*
 * Turns JSON texts from players, guests and other instances of the daemon into storage changes and
 * published answers. onCommand sends a player's text to one handler by its lower-case name,
 * onGuestRequest hands out accounts and tokens, and onInstanceWork delivers a message that another
 * instance passed on. Accounts, queue and rooms live in m_storage, while m_willSince notes in
 * memory which players have dropped off. tick must be called regularly, since it alone ends the
 * rooms of players who stay away and the waits that found no opponent. Unusable input goes to
 * drop, which logs it and sends no answer.
 */
#include "server/service/GameServiceLogic.h"

#include "host/ServiceText.h"
#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace service {

namespace {

constexpr size_t MAX_NAME_BYTES = 32;
constexpr size_t MAX_KEY_BYTES = 64;
constexpr size_t MAX_RECORD_BYTES = 4096;

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values, and a plain char above 0x7f may be one; the
    // unsigned parameter prevents that.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Printable text without control characters, at most `limit` bytes.
bool isPlainText(const std::string& text, size_t limit)
{
    if (text.empty() || text.size() > limit)
        return false;
    // Bytes from 0x80 up pass, so UTF-8 text is allowed. The limit counts bytes, not characters:
    // of letters that take three bytes, ten fit into 32 and eleven do not.
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool isKey(const std::string& key)
{
    return !key.empty() && key.size() <= MAX_KEY_BYTES &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A non-negative whole number member, as an int or a string of digits.
bool countMember(const Json::Value& object, const char* key, int64_t& out)
{
    const Json::Value& value = object[key];
    if (value.isIntegral() && value.asInt64() >= 0) {
        out = value.asInt64();
        return true;
    }
    return false;
}

} // namespace

GameServiceLogic::GameServiceLogic(Storage& storage, ServiceOptions options, Publish publish)
    : m_storage(storage), m_options(std::move(options)), m_publish(std::move(publish))
{
}

// The sender's name is cut to 64 characters in the log, because for guests it is a client id of
// their own choosing.
void GameServiceLogic::drop(const std::string& from, const std::string& why)
{
    ++m_dropped;
    std::fprintf(stderr, "pocketpool-service: dropped a text from %.64s (%s); %llu dropped so far\n", from.c_str(),
                 why.c_str(), static_cast<unsigned long long>(m_dropped));
}

void GameServiceLogic::sendEvent(const std::string& player, const std::string& command, const std::string& code,
                                 const std::string& message)
{
    Json::Value event(Json::objectValue);
    event["command"] = command;
    event["ret_code"] = code;
    event["ret_msg"] = message;
    m_publish(eventTopic(player), compactJson(event));
}

// The room event travels as JSON text inside ret_msg, so the receiver parses twice: first the
// outer event, then its message.
void GameServiceLogic::sendRoomEvent(const std::string& player, const Json::Value& event)
{
    sendEvent(player, "onsetdata", "0", compactJson(event));
}

void GameServiceLogic::sendError(const std::string& player, const std::string& message)
{
    sendEvent(player, "onerror", "1", message);
}

void GameServiceLogic::onCommand(const std::string& player, std::string_view text, int64_t now)
{
    Json::Value command;
    std::string reason, name;
    if (!parseObject(text, command, reason)) {
        drop(player, reason);
        return;
    }
    if (!stringMember(command, "command", name)) {
        drop(player, "no command");
        return;
    }
    name = lower(name);
    // Counted as gone only when it does not come back within the grace.
    if (name == "lwt") {
        // emplace keeps the first time when a second will arrives, so repeated wills cannot put
        // off the end of the grace.
        m_willSince.emplace(player, now);
        return;
    }
    // Any other command that can be read shows the player is back. This comes before the account
    // lookup, so even a command dropped below clears the entry.
    m_willSince.erase(player);
    if (!m_storage.account(player)) {
        drop(player, "no account");
        return;
    }
    if (name == "googlelogin")
        signIn(player);
    else if (name == "googlelogout")
        signOut(player);
    else if (name == "startmatch")
        startMatch(player, now);
    else if (name == "leavematch")
        leave(player);
    else if (name == "gamestart") {
        // Outside a room the command has no effect and gets no answer.
        if (std::optional<Room> room = m_storage.roomOf(player))
            m_storage.setRoomStarted(room->id);
    } else if (name == "resume")
        resume(player, command);
    else if (name == "unlockachivement")
        unlockAchievement(player, command);
    else if (name == "changeleaderboard")
        changeLeaderboard(player, command);
    else if (name == "changejavadata")
        changeSavedRecord(player, command);
    else if (name == "googleachivement")
        showAchievements(player);
    else if (name == "googleleaderboard")
        showLeaderboard(player);
    else if (name == "setname")
        setName(player, command);
    else if (name == "googleinvite")
        invite(player, now);
    else if (name == "googleinviteview")
        showInvites(player, now);
    else if (name == "acceptinvite")
        acceptInvite(player, command, now);
    else
        drop(player, "unknown command '" + name.substr(0, 32) + "'");
}

// Answers a guest with an id, a name and a signed token. A usable old token keeps its account;
// without one, or when its account is gone, a new account is made. The reply goes to the guest's
// own topic, since a guest has no player id yet.
void GameServiceLogic::onGuestRequest(const std::string& clientId, std::string_view text, int64_t now)
{
    Json::Value request;
    std::string reason, name;
    if (!parseObject(text, request, reason)) {
        drop(clientId, reason);
        return;
    }
    if (!stringMember(request, "command", name) || lower(name) != "token") {
        drop(clientId, "guests may only ask for a token");
        return;
    }
    // A known player whose token ran out (or was lost by a restart of the
    // secret file) keeps its id when it shows its old, correctly signed token.
    std::optional<Account> account;
    std::string old;
    if (stringMember(request, "renew", old)) {
        auth::TokenClaims claims;
        auth::TokenCheck check = auth::verifyToken(old, m_options.secret, now, &claims);
        // An expired token still counts for the length of the renew window: with an expiry at 1000
        // and a window of 500 it is accepted at 1499 and refused at 1500. Other check results
        // never lead to an old account.
        bool renewable = check == auth::TokenCheck::VALID ||
                         (check == auth::TokenCheck::EXPIRED && now < claims.expiresAt + m_options.renewWindow);
        // The role must be player, so a token signed for another role cannot be turned into a
        // player's. An account that storage no longer has leaves this empty, and a new one is made
        // below.
        if (renewable && claims.role == "player")
            account = m_storage.account(claims.subject);
    }
    if (!account) {
        Account created{newId('p'), ""};
        // The default name ends in the last four digits of the id: an id ending in 3fa9 gives
        // "Player 3fa9".
        created.name = "Player " + created.id.substr(created.id.size() - 4);
        if (!m_storage.createAccount(created)) {
            Json::Value failure(Json::objectValue);
            failure["command"] = "token";
            failure["ret_code"] = "1";
            m_publish(guestReplyTopic(clientId), compactJson(failure));
            return;
        }
        account = created;
    }
    auth::TokenClaims claims{account->id, "player", now, now + m_options.tokenLifetime};
    Json::Value reply(Json::objectValue);
    reply["command"] = "token";
    reply["ret_code"] = "0";
    reply["id"] = account->id;
    reply["name"] = account->name;
    reply["token"] = auth::signToken(claims, m_options.secret);
    m_publish(guestReplyTopic(clientId), compactJson(reply));
}

// Ends what has lasted too long by the given time. With a grace of 30, a will noted at 100 makes
// the player leave at the first tick at 130 or later, not at 129.
void GameServiceLogic::tick(int64_t now)
{
    for (auto it = m_willSince.begin(); it != m_willSince.end();) {
        if (now - it->second >= m_options.goneGrace) {
            // The entry is erased only after leave returns, because leave gets a reference to the
            // key stored in it.
            leave(it->first);
            it = m_willSince.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& player : m_storage.takeWaitingSince(now - m_options.matchWait))
        sendError(player, "No opponent was found. Please try again later.");
}

// Starts every running grace again from now. Otherwise time during which players had no broker to
// return to would count against them, and the next tick could end their rooms at once.
void GameServiceLogic::brokerBack(int64_t now)
{
    for (auto& will : m_willSince)
        will.second = now;
}

void GameServiceLogic::signIn(const std::string& player)
{
    Json::Value who(Json::objectValue);
    who["id"] = player;
    who["name"] = displayName(player);
    sendEvent(player, "googlelogin", "0", compactJson(who));
    // The saved record follows the sign-in answer as a room event; a player without a record gets
    // only the first.
    if (std::optional<std::string> record = m_storage.savedRecord(player)) {
        Json::Value event(Json::objectValue);
        event["setdatacom"] = "checksavedata";
        event["value"] = *record;
        sendRoomEvent(player, event);
    }
}

// The host answers the sign-out itself: it owns the connection.
void GameServiceLogic::signOut(const std::string& player)
{
    leave(player);
}

// Puts the player in a room at once when an opponent is found. Otherwise nothing is sent: the
// player waits in storage until another player's call makes the room or tick reports that none was
// found.
void GameServiceLogic::startMatch(const std::string& player, int64_t now)
{
    // A new match ends the old one.
    if (m_storage.roomOf(player))
        leave(player);
    // The room is stored with this instance's name as its owner, which leave later uses to choose
    // who sends the oppout.
    if (std::optional<Room> room = m_storage.matchOrWait(player, newId('r'), m_options.instance, now))
        announceRoom(*room);
}

// Each side gets setmy and then setopp, both with the room id. The names are looked up for each
// message, so a changed name shows from the next room on.
void GameServiceLogic::announceRoom(const Room& room)
{
    for (const std::string* side : {&room.first, &room.second}) {
        const std::string& opponent = room.opponentOf(*side);
        Json::Value my(Json::objectValue);
        my["setdatacom"] = "setmy";
        my["name"] = displayName(*side);
        my["realname"] = displayName(*side);
        my["id"] = *side;
        my["room"] = room.id;
        sendRoomEvent(*side, my);
        Json::Value opp(Json::objectValue);
        opp["setdatacom"] = "setopp";
        opp["name"] = displayName(opponent);
        opp["id"] = opponent;
        opp["room"] = room.id;
        sendRoomEvent(*side, opp);
    }
}

// Takes the player out of the queue and closes the room, then sees that the opponent is told. The
// leaving player gets no message, and without a room the call ends quietly, so it may be repeated.
void GameServiceLogic::leave(const std::string& player)
{
    m_storage.leaveQueue(player);
    std::optional<Room> room = m_storage.closeRoomOf(player);
    if (!room)
        return;
    // The owner sent the room's setmy and setopp: its oppout follows them.
    if (room->owner.empty() || room->owner == m_options.instance || !isInstanceName(room->owner)) {
        tellOppout(room->opponentOf(player), room->id);
        return;
    }
    Json::Value work(Json::objectValue);
    work["command"] = "oppout";
    work["to"] = room->opponentOf(player);
    work["room"] = room->id;
    m_publish(instanceTopic(room->owner), compactJson(work));
}

void GameServiceLogic::tellOppout(const std::string& to, const std::string& roomId)
{
    Json::Value event(Json::objectValue);
    event["setdatacom"] = "oppout";
    event["room"] = roomId;
    sendRoomEvent(to, event);
}

// Receives what leave publishes on the owner's topic. All fields are checked before use, since the
// player id goes into the topic of the event.
void GameServiceLogic::onInstanceWork(std::string_view text)
{
    Json::Value work;
    std::string reason, command, to, roomId;
    if (!parseObject(text, work, reason) || !stringMember(work, "command", command) || command != "oppout" ||
        !stringMember(work, "to", to) || !isPlayerId(to) || !stringMember(work, "room", roomId)) {
        // The reason is filled in when the text could not be parsed; when it parsed but a field is
        // missing or wrong, the general words stand in.
        drop("another daemon", reason.empty() ? "bad work" : reason);
        return;
    }
    tellOppout(to, roomId);
}

// Checks whether the room a player remembers is still theirs. If storage has the same room nothing
// is sent; if the room was closed, or the player is now in another, disconroom names the old room
// so that the player can give it up.
void GameServiceLogic::resume(const std::string& player, const Json::Value& command)
{
    // Back after a reconnect; outside a room there is nothing more to check.
    std::string roomId;
    if (!command.isMember("room"))
        return;
    if (!stringMember(command, "room", roomId)) {
        drop(player, "bad room in resume");
        return;
    }
    std::optional<Room> room = m_storage.roomOf(player);
    if (room && room->id == roomId)
        return;
    Json::Value event(Json::objectValue);
    event["setdatacom"] = "disconroom";
    event["room"] = roomId;
    sendRoomEvent(player, event);
}

void GameServiceLogic::unlockAchievement(const std::string& player, const Json::Value& command)
{
    std::string key;
    int64_t progress = 0;
    // Both members are required, and the key may hold only letters, digits and underscores. A text
    // that fails is dropped before storage is touched.
    if (!stringMember(command, "value", key) || !isKey(key) || !countMember(command, "subvalue", progress)) {
        drop(player, "bad achievement");
        return;
    }
    m_storage.raiseAchievement(player, key, progress);
}

void GameServiceLogic::changeLeaderboard(const std::string& player, const Json::Value& command)
{
    int64_t wins = 0;
    if (!countMember(command, "value", wins)) {
        drop(player, "bad leaderboard score");
        return;
    }
    m_storage.raiseWins(player, wins);
}

// The value is a string holding a JSON object of at most MAX_RECORD_BYTES. A record with "win":3
// and an unknown field is kept as the win alone, while "win":"3" refuses the whole record and
// leaves the stored one unchanged.
void GameServiceLogic::changeSavedRecord(const std::string& player, const Json::Value& command)
{
    std::string record, reason;
    Json::Value parsed;
    if (!stringMember(command, "value", record) || !parseObject(record, parsed, reason, MAX_RECORD_BYTES)) {
        drop(player, "bad saved record");
        return;
    }
    // Only whole numbers are kept: the record is merged field by field at sign-in.
    Json::Value kept(Json::objectValue);
    // Reading through a const reference matters: on a non-const value the brackets would add a
    // missing key as null, isMember would then find it, and a record lacking one field would be
    // refused.
    const Json::Value& fields = parsed;
    for (const char* key : {"win", "lose", "qidx", "cqidx", "hlcnt", "shlcnt", "ahlcnt"}) {
        if (fields[key].isIntegral())
            kept[key] = fields[key];
        else if (fields.isMember(key)) {
            drop(player, "bad saved record");
            return;
        }
    }
    m_storage.setSavedRecord(player, compactJson(kept));
}

void GameServiceLogic::showAchievements(const std::string& player)
{
    Json::Value list(Json::arrayValue);
    for (const Achievement& achievement : m_storage.achievements(player)) {
        Json::Value item(Json::objectValue);
        item["key"] = achievement.key;
        item["progress"] = Json::Int64(achievement.progress);
        list.append(item);
    }
    // A player without achievements gets an empty list, not silence.
    sendEvent(player, "achievements", "0", compactJson(list));
}

void GameServiceLogic::showLeaderboard(const std::string& player)
{
    auto entry = [](const RankEntry& rank) {
        Json::Value item(Json::objectValue);
        item["rank"] = Json::Int64(rank.rank);
        item["id"] = rank.id;
        item["name"] = rank.name;
        item["wins"] = Json::Int64(rank.wins);
        return item;
    };
    Json::Value board(Json::objectValue);
    // Set as an array beforehand so that a board without entries still carries an empty list.
    board["top"] = Json::Value(Json::arrayValue);
    for (const RankEntry& rank : m_storage.topWins(m_options.leaderboardSize))
        board["top"].append(entry(rank));
    // The player's own rank is sent apart from the top list, because the player may stand below
    // its end. Without a rank the member is missing.
    if (std::optional<RankEntry> mine = m_storage.rankOf(player))
        board["me"] = entry(*mine);
    sendEvent(player, "leaderboard", "0", compactJson(board));
}

// Stores the name without an answer. It is shown to an opponent through displayName when a room is
// announced.
void GameServiceLogic::setName(const std::string& player, const Json::Value& command)
{
    std::string name;
    if (!stringMember(command, "value", name) || !isPlainText(name, MAX_NAME_BYTES)) {
        drop(player, "bad name");
        return;
    }
    m_storage.setName(player, name);
}

// Makes a random code and stores it with its end time. When storage refuses a code a new one is
// drawn, up to five times, before the player gets an error.
void GameServiceLogic::invite(const std::string& player, int64_t now)
{
    // Short enough to read out; no 0/O or 1/I/L to mix up.
    static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    for (int attempt = 0; attempt < 5; ++attempt) {
        unsigned char bytes[INVITE_CODE_LENGTH] = {};
        RAND_bytes(bytes, sizeof bytes);
        std::string code;
        for (unsigned char b : bytes)
            code += alphabet[b % (sizeof alphabet - 1)];
        if (m_storage.createInvite(code, player, now + m_options.inviteLifetime)) {
            sendEvent(player, "invitecode", "0", code);
            return;
        }
    }
    sendError(player, "No invitation could be made. Please try again.");
}

// Looks for an invitation from the player's last opponent and passes on its code; the player still
// has to send acceptinvite to use it.
void GameServiceLogic::showInvites(const std::string& player, int64_t now)
{
    if (std::optional<std::string> code = m_storage.inviteFromLastOpponent(player, now))
        sendEvent(player, "googleinviteed", "0", *code);
    else
        sendError(player, "No invitation is waiting for you.");
}

void GameServiceLogic::acceptInvite(const std::string& player, const Json::Value& command, int64_t now)
{
    std::string code;
    if (!stringMember(command, "code", code) || !isInviteCode(code)) {
        drop(player, "bad invitation code");
        return;
    }
    // Whatever either player was in ends first.
    InviteCheck check = InviteCheck::UNKNOWN;
    // This happens before the code is looked up, so a well-formed code that is then refused has
    // still ended the player's room. leave also clears the queue, but it runs only for a player in
    // a room, so the queue is cleared separately below.
    if (m_storage.roomOf(player))
        leave(player);
    m_storage.leaveQueue(player);
    std::optional<Room> room = m_storage.acceptInvite(code, player, newId('r'), m_options.instance, now, check);
    if (room) {
        announceRoom(*room);
        return;
    }
    // Reached only without a room. ACCEPTED is then no success and shares the answer for an
    // unknown code.
    switch (check) {
    case InviteCheck::ACCEPTED:
    case InviteCheck::UNKNOWN:
        sendError(player, "There is no invitation with the code " + code + ".");
        break;
    case InviteCheck::EXPIRED:
        sendError(player, "The invitation " + code + " has expired.");
        break;
    case InviteCheck::USED:
        sendError(player, "The invitation " + code + " was already used.");
        break;
    case InviteCheck::OWN:
        sendError(player, "That is your own invitation: give the code to a friend.");
        break;
    case InviteCheck::BUSY:
        sendError(player, "Your friend is in a match now. Please try again later.");
        break;
    }
}

// Gives the prefix and 20 hexadecimal digits from ten bytes, 21 characters in all; the byte 0xa3
// adds "a3". The prefix tells players (p) from rooms (r).
std::string GameServiceLogic::newId(char prefix) const
{
    unsigned char bytes[10] = {};
    RAND_bytes(bytes, sizeof bytes);
    static const char digits[] = "0123456789abcdef";
    std::string id(1, prefix);
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

std::string GameServiceLogic::displayName(const std::string& player)
{
    std::optional<Account> account = m_storage.account(player);
    // Falls back to the id when there is no account, so a message always has a name to show.
    return account ? account->name : player;
}

} // namespace service
