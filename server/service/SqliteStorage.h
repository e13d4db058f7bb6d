// Storage in one SQLite file (write-ahead log, so readers never wait).
#pragma once

#include "server/service/Storage.h"

#include <memory>
#include <string>

// Declared here so that users of this header do not need sqlite3.h; only pointers to it appear
// below.
struct sqlite3;

namespace service {

// One object holds one connection, and all of its methods work on it. A transaction belongs to the
// connection, so a method that opens one must not call another that does: matchOrWait,
// acceptInvite, takeWaitingSince and closeRoomOf.
class SqliteStorage : public Storage
{
public:
    // Opens (and creates) the database at `path`; null with `error` set on failure.
    static std::unique_ptr<SqliteStorage> open(const std::string& path, std::string& error);
    // Statements are local to the methods, so none is left open when the connection is closed.
    ~SqliteStorage() override;

    bool createAccount(const Account& account) override;
    std::optional<Account> account(const std::string& id) override;
    bool setName(const std::string& id, const std::string& name) override;
    std::optional<Room> matchOrWait(const std::string& player, const std::string& roomId, const std::string& owner,
                                    int64_t now) override;
    bool leaveQueue(const std::string& player) override;
    std::vector<std::string> takeWaitingSince(int64_t since) override;
    std::optional<Room> roomOf(const std::string& player) override;
    std::optional<Room> closeRoomOf(const std::string& player) override;
    bool setRoomStarted(const std::string& roomId) override;
    bool createInvite(const std::string& code, const std::string& inviter, int64_t expiresAt) override;
    std::optional<Room> acceptInvite(const std::string& code, const std::string& player, const std::string& roomId,
                                     const std::string& owner, int64_t now, InviteCheck& check) override;
    std::optional<std::string> inviteFromLastOpponent(const std::string& player, int64_t now) override;
    bool raiseAchievement(const std::string& player, const std::string& key, int64_t progress) override;
    std::vector<Achievement> achievements(const std::string& player) override;
    bool raiseWins(const std::string& player, int64_t wins) override;
    std::vector<RankEntry> topWins(int count) override;
    std::optional<RankEntry> rankOf(const std::string& player) override;
    bool setSavedRecord(const std::string& player, const std::string& record) override;
    std::optional<std::string> savedRecord(const std::string& player) override;

private:
    // Takes ownership of `db`, which open() has already given its tables and settings.
    explicit SqliteStorage(sqlite3* db) : m_db(db) {}
    // Only named here and defined in the source file, which keeps SQLite's types and calls out of
    // this header.
    class Statement;
    class Transaction;
    // Inside a transaction: the room, and each side's last opponent.
    bool insertRoom(const Room& room);

    // Owned: set once by the constructor and closed by the destructor.
    sqlite3* m_db;
};

} // namespace service
