// Where the game-service daemon keeps its state: accounts, the quick-match
// queue, rooms, achievements, the online-wins leaderboard and the copies of
// saved records. Every operation is one transaction; false or an empty
// result means it failed or found nothing, and nothing was changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct Account
{
    std::string id;
    std::string name;
};

struct Room
{
    std::string id;
    std::string first;  // the player who waited
    std::string second; // the player who joined
    bool started = false;
    std::string owner; // the daemon instance whose room it is: it sends the room's events

    const std::string& opponentOf(const std::string& player) const { return player == first ? second : first; }
};

// BUSY: the inviter is in another match.
enum class InviteCheck
{
    ACCEPTED,
    UNKNOWN,
    EXPIRED,
    USED,
    OWN,
    BUSY
};

// What an invitation of `inviter` (open until `expiresAt`, `used` or not)
// means for `player` at `now`; `inviterBusy`: the inviter is in a room.
inline InviteCheck judgeInvite(const std::string& inviter, int64_t expiresAt, bool used, const std::string& player,
                               int64_t now, bool inviterBusy)
{
    if (used)
        return InviteCheck::USED;
    if (expiresAt <= now)
        return InviteCheck::EXPIRED;
    if (inviter == player)
        return InviteCheck::OWN;
    return inviterBusy ? InviteCheck::BUSY : InviteCheck::ACCEPTED;
}

struct Achievement
{
    std::string key;
    int64_t progress = 0;
};

struct RankEntry
{
    int64_t rank = 0; // 1 for the most wins
    std::string id;
    std::string name;
    int64_t wins = 0;
};

class Storage
{
public:
    virtual ~Storage() = default;

    virtual bool createAccount(const Account& account) = 0;
    virtual std::optional<Account> account(const std::string& id) = 0;
    virtual bool setName(const std::string& id, const std::string& name) = 0;

    // Pairs `player` with the player who has waited longest (into a new room
    // `roomId` of `owner`), or else puts it at the end of the queue (empty result).
    virtual std::optional<Room> matchOrWait(const std::string& player, const std::string& roomId,
                                            const std::string& owner, int64_t now) = 0;
    // Takes `player` out of the queue; false when it was not waiting.
    virtual bool leaveQueue(const std::string& player) = 0;
    // Takes every player who has waited since before `since` out of the queue.
    virtual std::vector<std::string> takeWaitingSince(int64_t since) = 0;

    virtual std::optional<Room> roomOf(const std::string& player) = 0;
    // Removes the room `player` is in and returns it.
    virtual std::optional<Room> closeRoomOf(const std::string& player) = 0;
    virtual bool setRoomStarted(const std::string& roomId) = 0;

    // An invitation of `inviter` that `code` opens until `expiresAt`.
    virtual bool createInvite(const std::string& code, const std::string& inviter, int64_t expiresAt) = 0;
    // Uses the invitation `code` for `player`: a new room `roomId` with its
    // inviter, or the reason why not (and nothing changed).
    virtual std::optional<Room> acceptInvite(const std::string& code, const std::string& player,
                                             const std::string& roomId, const std::string& owner, int64_t now,
                                             InviteCheck& check) = 0;
    // The newest open invitation of a player `player` last played against.
    virtual std::optional<std::string> inviteFromLastOpponent(const std::string& player, int64_t now) = 0;

    // Progress only grows: a lower value than the stored one is ignored.
    virtual bool raiseAchievement(const std::string& player, const std::string& key, int64_t progress) = 0;
    virtual std::vector<Achievement> achievements(const std::string& player) = 0;

    // Online wins only grow, as the progress above.
    virtual bool raiseWins(const std::string& player, int64_t wins) = 0;
    virtual std::vector<RankEntry> topWins(int count) = 0;
    virtual std::optional<RankEntry> rankOf(const std::string& player) = 0;

    virtual bool setSavedRecord(const std::string& player, const std::string& record) = 0;
    virtual std::optional<std::string> savedRecord(const std::string& player) = 0;
};

} // namespace service
