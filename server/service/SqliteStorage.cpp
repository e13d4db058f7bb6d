/*
 * Carries out the storage operations as SQL on one shared SQLite connection. A Statement prepares
 * the SQL and binds its values, is then stepped for rows or run once, and is finalized when it
 * goes out of scope. Operations that read and then write wrap their statements in a Transaction,
 * so an early return rolls back everything done so far. SQLite does not nest transactions, so
 * insertRoom and roomOf, which are called inside one, open none of their own. Errors go to stderr
 * where they happen and reach the caller as false or an empty result.
 */
#include "server/service/SqliteStorage.h"

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <variant>

namespace service {

namespace {

// Runs on every open, so each statement has to accept a database that already has its tables.
// AUTOINCREMENT keeps `turn` from reusing numbers, which makes it the order of arrival in the
// queue. The UNIQUE columns let the database itself refuse a second queue entry for a player. A
// used invite keeps its row, so a second try can be told apart from an unknown code. The index has
// the leaderboard's sort order.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY, name TEXT NOT NULL, wins INTEGER NOT NULL DEFAULT 0, saved TEXT);
CREATE TABLE IF NOT EXISTS waiting (
    turn INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL UNIQUE, since INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rooms (
    id TEXT PRIMARY KEY, first TEXT NOT NULL UNIQUE, second TEXT NOT NULL UNIQUE, started INTEGER NOT NULL DEFAULT 0,
    owner TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS achievements (
    player TEXT NOT NULL, key TEXT NOT NULL, progress INTEGER NOT NULL, PRIMARY KEY (player, key));
CREATE TABLE IF NOT EXISTS invites (
    code TEXT PRIMARY KEY, inviter TEXT NOT NULL, expires INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS last_opponents (player TEXT PRIMARY KEY, opponent TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS accounts_by_wins ON accounts (wins DESC, id);
)sql";

using Value = std::variant<int64_t, std::string>;

// Has to be called before the next SQLite call on `db`, because sqlite3_errmsg describes the most
// recent one.
void logError(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "pocketpool-service: database: %s: %s\n", what, sqlite3_errmsg(db));
}

} // namespace

// One prepared statement with its parameters bound in order.
class SqliteStorage::Statement
{
public:
    Statement(sqlite3* db, const char* sql, std::initializer_list<Value> values) : m_db(db)
    {
        // When this fails, m_statement stays null and m_failed makes next() and run() return false
        // without touching it. Callers therefore need no separate check after construction.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            logError(db, sql);
            m_failed = true;
            return;
        }
        // SQLite numbers parameters from 1, so the first value goes to the first question mark.
        int index = 1;
        for (const Value& value : values) {
            if (const int64_t* number = std::get_if<int64_t>(&value))
                sqlite3_bind_int64(m_statement, index++, *number);
            else
                sqlite3_bind_text(m_statement, index++, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
        }
    }
    // Also runs after a failed prepare, where finalizing a null statement does nothing.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool next()
    {
        // False means either the end of the rows or an error. A caller that must know which asks
        // failed() afterwards.
        if (m_failed)
            return false;
        int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE) {
            logError(m_db, "step");
            m_failed = true;
        }
        return false;
    }
    // Runs a statement that returns no rows.
    bool run()
    {
        // One step is enough to complete an INSERT, UPDATE or DELETE.
        next();
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    std::string text(int column) const
    {
        const unsigned char* value = sqlite3_column_text(m_statement, column);
        // SQL NULL comes back as a null pointer and is turned into an empty string; use isNull()
        // first where the two differ. The copy is needed because SQLite's buffer lasts only until
        // the next step or finalize.
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    int64_t number(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class SqliteStorage::Transaction
{
public:
    explicit Transaction(sqlite3* db) : m_db(db)
    {
        // IMMEDIATE takes the write lock at once, not at the first write. What the transaction
        // reads therefore cannot be changed by another connection before it commits.
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!m_open)
            logError(db, "begin");
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool open() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        // Cleared first so that the destructor does not roll back a second time, whichever way
        // COMMIT ends.
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        // A COMMIT that fails, for example because the database is busy, can leave the transaction
        // open. Without the rollback the next BEGIN on this connection would fail. The error is
        // logged first because ROLLBACK would replace its message.
        logError(m_db, "commit");
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_open;
};

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It carries the message and
        // still has to be closed; it is null only when there was no memory for it.
        error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Another process holding the lock is waited for up to 5000 ms before a call fails as busy.
    // Set before the setup below so that it applies there too.
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &message) !=
            SQLITE_OK ||
        sqlite3_exec(db, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot set up database " + path + ": " + (message ? message : "unknown error");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    // Databases made before rooms had owners; an error says the column is there.
    sqlite3_exec(db, "ALTER TABLE rooms ADD COLUMN owner TEXT NOT NULL DEFAULT ''", nullptr, nullptr, nullptr);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SqliteStorage>(new SqliteStorage(db));
}

SqliteStorage::~SqliteStorage()
{
    sqlite3_close(m_db);
}

bool SqliteStorage::createAccount(const Account& account)
{
    // An id that already exists violates the primary key: the insert fails, the stored account
    // stays as it is, and the result is false.
    return Statement(m_db, "INSERT INTO accounts (id, name) VALUES (?, ?)", {account.id, account.name}).run();
}

std::optional<Account> SqliteStorage::account(const std::string& id)
{
    Statement query(m_db, "SELECT name FROM accounts WHERE id = ?", {id});
    if (!query.next())
        return std::nullopt;
    return Account{id, query.text(0)};
}

bool SqliteStorage::setName(const std::string& id, const std::string& name)
{
    // An UPDATE that matches no row still succeeds, so the change count is what reveals an unknown
    // id. Since id is the primary key, the count is 0 or 1.
    Statement update(m_db, "UPDATE accounts SET name = ? WHERE id = ?", {name, id});
    return update.run() && sqlite3_changes(m_db) == 1;
}

// With A (turn 1) and B (turn 2) waiting, a call for C returns a room with first A and second C,
// and B stays in the queue. An empty result covers both waiting and failure.
std::optional<Room> SqliteStorage::matchOrWait(const std::string& player, const std::string& roomId,
                                               const std::string& owner, int64_t now)
{
    Transaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    // A player who is already waiting may ask again; leaving out its own row keeps it from being
    // matched with itself.
    Statement oldest(m_db, "SELECT player FROM waiting WHERE player <> ? ORDER BY turn LIMIT 1", {player});
    if (oldest.next()) {
        Room room{roomId, oldest.text(0), player, false, owner};
        // The joining player may have a queue entry of its own, so both are removed. If any step
        // fails, the rest is skipped and the rollback puts both back.
        if (Statement(m_db, "DELETE FROM waiting WHERE player IN (?, ?)", {room.first, room.second}).run() &&
            insertRoom(room) && transaction.commit())
            return room;
        return std::nullopt;
    }
    // Without this check a failed read would look like an empty queue.
    if (oldest.failed())
        return std::nullopt;
    // OR IGNORE keeps an existing entry, so asking again neither loses the player's turn nor
    // restarts its waiting time.
    Statement(m_db, "INSERT OR IGNORE INTO waiting (player, since) VALUES (?, ?)", {player, now}).run();
    transaction.commit();
    return std::nullopt;
}

bool SqliteStorage::insertRoom(const Room& room)
{
    // `started` is not written, so a new room gets the column's default of 0. The second statement
    // stores the pair in both directions, replacing what either player had before.
    return Statement(m_db, "INSERT INTO rooms (id, first, second, owner) VALUES (?, ?, ?, ?)",
                     {room.id, room.first, room.second, room.owner})
               .run() &&
           Statement(m_db, "INSERT OR REPLACE INTO last_opponents (player, opponent) VALUES (?, ?), (?, ?)",
                     {room.first, room.second, room.second, room.first})
               .run();
}

bool SqliteStorage::createInvite(const std::string& code, const std::string& inviter, int64_t expiresAt)
{
    return Statement(m_db, "INSERT INTO invites (code, inviter, expires) VALUES (?, ?, ?)", {code, inviter, expiresAt})
        .run();
}

std::optional<Room> SqliteStorage::acceptInvite(const std::string& code, const std::string& player,
                                                const std::string& roomId, const std::string& owner, int64_t now,
                                                InviteCheck& check)
{
    // Set before anything can fail, so that each early return below leaves a defined reason.
    check = InviteCheck::UNKNOWN;
    Transaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    Statement query(m_db, "SELECT inviter, expires, used FROM invites WHERE code = ?", {code});
    if (!query.next())
        return std::nullopt;
    Room room{roomId, query.text(0), player, false, owner};
    // The inviter's room is looked up inside the transaction, so no other connection can put the
    // inviter in a room between this check and the insert.
    check = judgeInvite(room.first, query.number(1), query.number(2) != 0, player, now, roomOf(room.first).has_value());
    if (check != InviteCheck::ACCEPTED)
        return std::nullopt;
    // Both players leave the queue, or quick match could pair one of them again. If a step fails,
    // the rollback also undoes `used = 1` and the invitation can still be accepted.
    if (Statement(m_db, "UPDATE invites SET used = 1 WHERE code = ?", {code}).run() &&
        Statement(m_db, "DELETE FROM waiting WHERE player IN (?, ?)", {room.first, room.second}).run() &&
        insertRoom(room) && transaction.commit())
        return room;
    // The check said ACCEPTED, but no room was made, so the caller must not see that value.
    check = InviteCheck::UNKNOWN;
    return std::nullopt;
}

std::optional<std::string> SqliteStorage::inviteFromLastOpponent(const std::string& player, int64_t now)
{
    // Open invitations are ordered by expiry, latest first. One that expires exactly at `now` is
    // left out, which agrees with judgeInvite.
    Statement query(m_db,
                    "SELECT i.code FROM invites i JOIN last_opponents l ON l.opponent = i.inviter "
                    "WHERE l.player = ? AND i.used = 0 AND i.expires > ? ORDER BY i.expires DESC LIMIT 1",
                    {player, now});
    if (!query.next())
        return std::nullopt;
    return query.text(0);
}

bool SqliteStorage::leaveQueue(const std::string& player)
{
    Statement remove(m_db, "DELETE FROM waiting WHERE player = ?", {player});
    return remove.run() && sqlite3_changes(m_db) == 1;
}

std::vector<std::string> SqliteStorage::takeWaitingSince(int64_t since)
{
    std::vector<std::string> players;
    Transaction transaction(m_db);
    if (!transaction.open())
        return players;
    // The limit itself is excluded: with `since` 100, an entry from 99 is taken and one from 100
    // stays. The transaction keeps the queue unchanged by others, so the DELETE below removes the
    // same rows that are read here.
    Statement query(m_db, "SELECT player FROM waiting WHERE since < ? ORDER BY turn", {since});
    while (query.next())
        players.push_back(query.text(0));
    // On failure the players are still in the queue, so the list is emptied to keep them from
    // being reported as removed.
    if (query.failed() || !Statement(m_db, "DELETE FROM waiting WHERE since < ?", {since}).run() ||
        !transaction.commit())
        players.clear();
    return players;
}

std::optional<Room> SqliteStorage::roomOf(const std::string& player)
{
    Statement query(m_db, "SELECT id, first, second, started, owner FROM rooms WHERE first = ? OR second = ?",
                    {player, player});
    if (!query.next())
        return std::nullopt;
    return Room{query.text(0), query.text(1), query.text(2), query.number(3) != 0, query.text(4)};
}

std::optional<Room> SqliteStorage::closeRoomOf(const std::string& player)
{
    // When both players' sides close the room at about the same time, the lock lets one go first.
    // The other then finds no room, so only one caller gets it.
    Transaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    std::optional<Room> room = roomOf(player);
    if (!room || !Statement(m_db, "DELETE FROM rooms WHERE id = ?", {room->id}).run() || !transaction.commit())
        return std::nullopt;
    return room;
}

bool SqliteStorage::setRoomStarted(const std::string& roomId)
{
    return Statement(m_db, "UPDATE rooms SET started = 1 WHERE id = ?", {roomId}).run();
}

bool SqliteStorage::raiseAchievement(const std::string& player, const std::string& key, int64_t progress)
{
    // In the update, plain `progress` is the stored value and `excluded.progress` the new one.
    // With 5 stored, raising to 3 leaves 5 and raising to 8 stores 8.
    return Statement(m_db,
                     "INSERT INTO achievements (player, key, progress) VALUES (?, ?, ?) "
                     "ON CONFLICT (player, key) DO UPDATE SET progress = max(progress, excluded.progress)",
                     {player, key, progress})
        .run();
}

std::vector<Achievement> SqliteStorage::achievements(const std::string& player)
{
    std::vector<Achievement> list;
    Statement query(m_db, "SELECT key, progress FROM achievements WHERE player = ? ORDER BY key", {player});
    while (query.next())
        list.push_back({query.text(0), query.number(1)});
    return list;
}

bool SqliteStorage::raiseWins(const std::string& player, int64_t wins)
{
    // SQLite counts a matched row as changed even if its value stays the same, so a lower `wins`
    // still returns true; false means no such account or an error.
    Statement update(m_db, "UPDATE accounts SET wins = max(wins, ?) WHERE id = ?", {wins, player});
    return update.run() && sqlite3_changes(m_db) == 1;
}

std::vector<RankEntry> SqliteStorage::topWins(int count)
{
    // For wins of 9, 7, 7 and 3 the ranks are 1, 2, 2 and 4.
    std::vector<RankEntry> list;
    // Equal wins share a rank: one more than the number of players with more.
    Statement query(m_db,
                    "SELECT (SELECT count(*) FROM accounts b WHERE b.wins > a.wins) + 1, id, name, wins "
                    "FROM accounts a WHERE wins > 0 ORDER BY wins DESC, id LIMIT ?",
                    {int64_t(count)});
    while (query.next())
        list.push_back({query.number(0), query.text(1), query.text(2), query.number(3)});
    return list;
}

std::optional<RankEntry> SqliteStorage::rankOf(const std::string& player)
{
    // Ranks are counted as in topWins, but players without wins are not left out. With others at
    // 9, 7, 7 and 3, a player with 0 wins gets rank 5.
    Statement query(m_db,
                    "SELECT (SELECT count(*) FROM accounts b WHERE b.wins > a.wins) + 1, id, name, wins "
                    "FROM accounts a WHERE id = ?",
                    {player});
    if (!query.next())
        return std::nullopt;
    return RankEntry{query.number(0), query.text(1), query.text(2), query.number(3)};
}

bool SqliteStorage::setSavedRecord(const std::string& player, const std::string& record)
{
    Statement update(m_db, "UPDATE accounts SET saved = ? WHERE id = ?", {record, player});
    return update.run() && sqlite3_changes(m_db) == 1;
}

std::optional<std::string> SqliteStorage::savedRecord(const std::string& player)
{
    // A missing account and an account that has never stored a record (NULL) both give an empty
    // result. An empty record that was stored is returned as an empty string.
    Statement query(m_db, "SELECT saved FROM accounts WHERE id = ?", {player});
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    return query.text(0);
}

} // namespace service
