// Storage in PostgreSQL (libpq), for several daemons sharing one database:
// the quick-match pairing locks the waiting row it takes, so two daemons
// never pair the same player.
#pragma once

#include "server/service/Storage.h"

#include <initializer_list>
#include <memory>
#include <string>

struct pg_conn;

namespace service {

class PgStorage : public Storage
{
public:
    // `url`: a libpq connection string or postgresql:// address; null with
    // `error` set when it cannot connect or set up the tables.
    static std::unique_ptr<PgStorage> open(const std::string& url, std::string& error);
    ~PgStorage() override;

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
    class Result;
    explicit PgStorage(pg_conn* db) : m_db(db) {}
    Result run(const char* sql, std::initializer_list<std::string> params);
    bool command(const char* sql, std::initializer_list<std::string> params = {});
    bool insertRoom(const Room& room);

    pg_conn* m_db;
};

} // namespace service
