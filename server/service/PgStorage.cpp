/*
 * Keeps accounts, the quick-match queue, rooms, invitations, achievements and rankings in
 * PostgreSQL tables over one libpq connection. `open` connects and creates the tables. The storage
 * methods then send their statements through `run`, which binds the parameters and hands back a
 * Result that frees the rows. Pairing and accepting an invitation change several tables, so they
 * work inside a PgTransaction that undoes everything unless it is committed. A failed statement is
 * logged and usually reaches the caller looking the same as "nothing found".
 */
#include "server/service/PgStorage.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace service {

namespace {

// Run at every `open`, so each statement must be harmless when repeated. The UNIQUE on
// `waiting.player` is what the ON CONFLICT of `matchOrWait` relies on, and `turn` gives the queue
// its order. The closing ALTER gives a `rooms` table without `owner` that column and does nothing
// otherwise.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY, name TEXT NOT NULL, wins BIGINT NOT NULL DEFAULT 0, saved TEXT);
CREATE TABLE IF NOT EXISTS waiting (
    turn BIGSERIAL PRIMARY KEY, player TEXT NOT NULL UNIQUE, since BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS rooms (
    id TEXT PRIMARY KEY, first TEXT NOT NULL UNIQUE, second TEXT NOT NULL UNIQUE, started BOOLEAN NOT NULL DEFAULT FALSE,
    owner TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS achievements (
    player TEXT NOT NULL, key TEXT NOT NULL, progress BIGINT NOT NULL, PRIMARY KEY (player, key));
CREATE TABLE IF NOT EXISTS invites (
    code TEXT PRIMARY KEY, inviter TEXT NOT NULL, expires BIGINT NOT NULL, used BOOLEAN NOT NULL DEFAULT FALSE);
CREATE TABLE IF NOT EXISTS last_opponents (player TEXT PRIMARY KEY, opponent TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS accounts_by_wins ON accounts (wins DESC, id);
ALTER TABLE rooms ADD COLUMN IF NOT EXISTS owner TEXT NOT NULL DEFAULT '';
)sql";

} // namespace

// One statement's rows; empty and failed when the statement failed.
class PgStorage::Result
{
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    // The source gives up its pointer so that PQclear runs once per result; clearing the null left
    // behind does nothing.
    Result(Result&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // PGRES_TUPLES_OK comes from SELECT and RETURNING, PGRES_COMMAND_OK from statements that yield
    // no rows. libpq reports a null result as a fatal error, so that counts as failed too.
    bool ok() const
    {
        ExecStatusType status = PQresultStatus(m_result);
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }
    // Zero on failure, which lets callers loop over the rows or test for exactly one without
    // checking `ok` first.
    int rows() const { return ok() ? PQntuples(m_result) : 0; }
    // libpq gives the affected-row count as a string, empty for statements that have none; atoi
    // turns that into 0.
    int changed() const { return ok() ? std::atoi(PQcmdTuples(m_result)) : 0; }
    // An SQL NULL also reads as an empty string here; `isNull` tells the two apart.
    std::string text(int row, int column) const { return PQgetvalue(m_result, row, column); }
    int64_t number(int row, int column) const { return std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

private:
    PGresult* m_result;
};

// Rolled back unless committed.
class PgTransaction
{
public:
    explicit PgTransaction(pg_conn* db) : m_db(db)
    {
        PGresult* begun = PQexec(db, "BEGIN");
        m_open = PQresultStatus(begun) == PGRES_COMMAND_OK;
        PQclear(begun);
    }
    // Covers every early return of the callers, and also releases the row locks taken since BEGIN.
    ~PgTransaction()
    {
        if (m_open)
            PQclear(PQexec(m_db, "ROLLBACK"));
    }
    bool open() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        // Cleared before COMMIT is sent, so the destructor sends no ROLLBACK afterwards, whether
        // or not the commit succeeded.
        m_open = false;
        PGresult* done = PQexec(m_db, "COMMIT");
        bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
        return ok;
    }

private:
    pg_conn* m_db;
    bool m_open;
};

std::unique_ptr<PgStorage> PgStorage::open(const std::string& url, std::string& error)
{
    pg_conn* db = PQconnectdb(url.c_str());
    // PQconnectdb hands back a connection object even when it could not connect. It must still be
    // finished, after its error message has been copied.
    if (PQstatus(db) != CONNECTION_OK) {
        error = std::string("cannot connect to the database: ") + PQerrorMessage(db);
        PQfinish(db);
        return nullptr;
    }
    // Silences the notices PostgreSQL sends for each IF NOT EXISTS that finds its object already
    // there.
    PQclear(PQexec(db, "SET client_min_messages = warning"));
    PGresult* schema = PQexec(db, SCHEMA);
    bool ok = PQresultStatus(schema) == PGRES_COMMAND_OK;
    if (!ok)
        error = std::string("cannot set up the database: ") + PQerrorMessage(db);
    PQclear(schema);
    if (!ok) {
        PQfinish(db);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<PgStorage>(new PgStorage(db));
}

PgStorage::~PgStorage()
{
    PQfinish(m_db);
}

// Parameters travel apart from the SQL as $1, $2 and so on, so a player's text is never parsed as
// SQL. They are all sent as text and the server infers their types, which is why callers pass
// numbers through std::to_string.
PgStorage::Result PgStorage::run(const char* sql, std::initializer_list<std::string> params)
{
    // Lost connections come back at the next statement.
    if (PQstatus(m_db) != CONNECTION_OK)
        PQreset(m_db);
    // Holds pointers into the strings of `params`, which outlive the call below.
    std::vector<const char*> values;
    for (const std::string& param : params)
        values.push_back(param.c_str());
    Result result(PQexecParams(m_db, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (!result.ok())
        std::fprintf(stderr, "pocketpool-service: database: %s", PQerrorMessage(m_db));
    return result;
}

bool PgStorage::command(const char* sql, std::initializer_list<std::string> params)
{
    return run(sql, params).ok();
}

// False as well when the id is already taken, since it is the primary key.
bool PgStorage::createAccount(const Account& account)
{
    return command("INSERT INTO accounts (id, name) VALUES ($1, $2)", {account.id, account.name});
}

std::optional<Account> PgStorage::account(const std::string& id)
{
    Result result = run("SELECT name FROM accounts WHERE id = $1", {id});
    if (result.rows() != 1)
        return std::nullopt;
    return Account{id, result.text(0, 0)};
}

// An UPDATE that matches no row still succeeds, so the row count is what reveals an unknown id.
// Setting the same name again counts as a change and returns true.
bool PgStorage::setName(const std::string& id, const std::string& name)
{
    return run("UPDATE accounts SET name = $1 WHERE id = $2", {name, id}).changed() == 1;
}

// Two statements that must stand or fall together, so callers hold a transaction open around it.
// For players A and B the second one records both (A, B) and (B, A), replacing whatever opponent
// each had before; `inviteFromLastOpponent` reads these rows.
bool PgStorage::insertRoom(const Room& room)
{
    return command("INSERT INTO rooms (id, first, second, owner) VALUES ($1, $2, $3, $4)",
                   {room.id, room.first, room.second, room.owner}) &&
           command("INSERT INTO last_opponents (player, opponent) VALUES ($1, $2), ($2, $1) "
                   "ON CONFLICT (player) DO UPDATE SET opponent = excluded.opponent",
                   {room.first, room.second});
}

// Pairs `player` with whoever has waited longest, or queues it. No room means that the player is
// now waiting or that the database failed; the return value does not say which.
std::optional<Room> PgStorage::matchOrWait(const std::string& player, const std::string& roomId,
                                           const std::string& owner, int64_t now)
{
    PgTransaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    // Another daemon pairing at the same moment skips the row this one holds.
    Result oldest =
        run("SELECT player FROM waiting WHERE player <> $1 ORDER BY turn LIMIT 1 FOR UPDATE SKIP LOCKED", {player});
    if (!oldest.ok())
        return std::nullopt;
    if (oldest.rows() == 1) {
        // The one who waited becomes `first` and the caller `second`: with A queued, a call for B
        // gives a room of A and B.
        Room room{roomId, oldest.text(0, 0), player, false, owner};
        // The caller may have a queue row of its own, so both are deleted. The chain has to stop
        // at the first failure: PostgreSQL answers COMMIT in a failed transaction without an error
        // while rolling it back.
        if (command("DELETE FROM waiting WHERE player IN ($1, $2)", {room.first, room.second}) && insertRoom(room) &&
            transaction.commit())
            return room;
        return std::nullopt;
    }
    // A player who asks again while queued keeps its turn and its original `since`.
    if (command("INSERT INTO waiting (player, since) VALUES ($1, $2) ON CONFLICT (player) DO NOTHING",
                {player, std::to_string(now)}))
        transaction.commit();
    return std::nullopt;
}

// True only when the player was in the queue.
bool PgStorage::leaveQueue(const std::string& player)
{
    return run("DELETE FROM waiting WHERE player = $1", {player}).changed() == 1;
}

// Deleting and reading in one statement means that daemons calling this together never both get
// the same player. The bound is strict: with `since` 100, a player queued at 99 is taken and one
// queued at 100 stays.
std::vector<std::string> PgStorage::takeWaitingSince(int64_t since)
{
    std::vector<std::string> players;
    Result taken = run("DELETE FROM waiting WHERE since < $1 RETURNING player", {std::to_string(since)});
    for (int row = 0; row < taken.rows(); ++row)
        players.push_back(taken.text(row, 0));
    return players;
}

std::optional<Room> PgStorage::roomOf(const std::string& player)
{
    Result result =
        run("SELECT id, first, second, started, owner FROM rooms WHERE first = $1 OR second = $1", {player});
    if (result.rows() != 1)
        return std::nullopt;
    // PostgreSQL writes a boolean as "t" or "f" in text results.
    return Room{result.text(0, 0), result.text(0, 1), result.text(0, 2), result.text(0, 3) == "t", result.text(0, 4)};
}

// Removes the room and returns what it held in one step, so when both players leave at once only
// one call gets the room.
std::optional<Room> PgStorage::closeRoomOf(const std::string& player)
{
    Result result =
        run("DELETE FROM rooms WHERE first = $1 OR second = $1 RETURNING id, first, second, started, owner", {player});
    if (result.rows() != 1)
        return std::nullopt;
    return Room{result.text(0, 0), result.text(0, 1), result.text(0, 2), result.text(0, 3) == "t", result.text(0, 4)};
}

// Reports whether the statement ran, not whether the room exists.
bool PgStorage::setRoomStarted(const std::string& roomId)
{
    return command("UPDATE rooms SET started = TRUE WHERE id = $1", {roomId});
}

bool PgStorage::createInvite(const std::string& code, const std::string& inviter, int64_t expiresAt)
{
    return command("INSERT INTO invites (code, inviter, expires) VALUES ($1, $2, $3)",
                   {code, inviter, std::to_string(expiresAt)});
}

// `check` tells the caller why there is no room. It starts as UNKNOWN, which therefore also stands
// for a database failure.
std::optional<Room> PgStorage::acceptInvite(const std::string& code, const std::string& player,
                                            const std::string& roomId, const std::string& owner, int64_t now,
                                            InviteCheck& check)
{
    check = InviteCheck::UNKNOWN;
    PgTransaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    // FOR UPDATE makes a second acceptance of the same code wait here until the first one ends; it
    // then reads the updated `used`.
    Result invite = run("SELECT inviter, expires, used FROM invites WHERE code = $1 FOR UPDATE", {code});
    if (invite.rows() != 1)
        return std::nullopt;
    Room room{roomId, invite.text(0, 0), player, false, owner};
    check = judgeInvite(room.first, invite.number(0, 1), invite.text(0, 2) == "t", player, now,
                        roomOf(room.first).has_value());
    if (check != InviteCheck::ACCEPTED)
        return std::nullopt;
    // Both players also leave the quick-match queue, so neither can be paired there while in this
    // room.
    if (command("UPDATE invites SET used = TRUE WHERE code = $1", {code}) &&
        command("DELETE FROM waiting WHERE player IN ($1, $2)", {room.first, room.second}) && insertRoom(room) &&
        transaction.commit())
        return room;
    // The judgement had set ACCEPTED, which must not reach the caller without a room.
    check = InviteCheck::UNKNOWN;
    return std::nullopt;
}

// Finds an open invitation written by the player's most recent opponent, preferring the one that
// expires last. One that expires exactly at `now` is no longer offered.
std::optional<std::string> PgStorage::inviteFromLastOpponent(const std::string& player, int64_t now)
{
    Result result = run("SELECT i.code FROM invites i JOIN last_opponents l ON l.opponent = i.inviter "
                        "WHERE l.player = $1 AND NOT i.used AND i.expires > $2 ORDER BY i.expires DESC LIMIT 1",
                        {player, std::to_string(now)});
    if (result.rows() != 1)
        return std::nullopt;
    return result.text(0, 0);
}

// Progress never goes down: with 40 stored, a report of 30 leaves 40 and still returns true.
bool PgStorage::raiseAchievement(const std::string& player, const std::string& key, int64_t progress)
{
    return command(
        "INSERT INTO achievements (player, key, progress) VALUES ($1, $2, $3) "
        "ON CONFLICT (player, key) DO UPDATE SET progress = GREATEST(achievements.progress, excluded.progress)",
        {player, key, std::to_string(progress)});
}

std::vector<Achievement> PgStorage::achievements(const std::string& player)
{
    std::vector<Achievement> list;
    Result result = run("SELECT key, progress FROM achievements WHERE player = $1 ORDER BY key", {player});
    for (int row = 0; row < result.rows(); ++row)
        list.push_back({result.text(row, 0), result.number(row, 1)});
    return list;
}

// Keeps the higher of the stored and given totals, so a late or repeated lower figure does no
// harm. False means no such account or a failed statement.
bool PgStorage::raiseWins(const std::string& player, int64_t wins)
{
    return run("UPDATE accounts SET wins = GREATEST(wins, $1) WHERE id = $2", {std::to_string(wins), player})
               .changed() == 1;
}

// Wins of 9, 7, 7 and 4 rank 1, 2, 2 and 4. Accounts without wins are left out, and ties are
// listed by id so the order is stable.
std::vector<RankEntry> PgStorage::topWins(int count)
{
    std::vector<RankEntry> list;
    // Equal wins share a rank: one more than the number of players with more.
    Result result = run("SELECT (SELECT count(*) FROM accounts b WHERE b.wins > a.wins) + 1, id, name, wins "
                        "FROM accounts a WHERE wins > 0 ORDER BY wins DESC, id LIMIT $1",
                        {std::to_string(count)});
    for (int row = 0; row < result.rows(); ++row)
        list.push_back({result.number(row, 0), result.text(row, 1), result.text(row, 2), result.number(row, 3)});
    return list;
}

// Ranks the same way as `topWins`, but also answers for a player with no wins.
std::optional<RankEntry> PgStorage::rankOf(const std::string& player)
{
    Result result = run("SELECT (SELECT count(*) FROM accounts b WHERE b.wins > a.wins) + 1, id, name, wins "
                        "FROM accounts a WHERE id = $1",
                        {player});
    if (result.rows() != 1)
        return std::nullopt;
    return RankEntry{result.number(0, 0), result.text(0, 1), result.text(0, 2), result.number(0, 3)};
}

bool PgStorage::setSavedRecord(const std::string& player, const std::string& record)
{
    return run("UPDATE accounts SET saved = $1 WHERE id = $2", {record, player}).changed() == 1;
}

// Nothing when no record was ever saved (the column is NULL); a record saved as an empty string
// comes back as one.
std::optional<std::string> PgStorage::savedRecord(const std::string& player)
{
    Result result = run("SELECT saved FROM accounts WHERE id = $1", {player});
    if (result.rows() != 1 || result.isNull(0, 0))
        return std::nullopt;
    return result.text(0, 0);
}

} // namespace service
