/*
 * Keeps the door's content, devices and gifts in SQLite through one connection and a set of
 * statements that are prepared once and reused. Public methods check their input first, then take
 * m_mutex, and use Statement and, where several steps belong together, Transaction to run the SQL.
 * The mutex matters even though SQLite locks its own calls, because the kept statements, the
 * change count, the last row id and the error text belong to the connection and would mix between
 * threads. A gift moves from created to offered in gameInfo() and from offered to taken in
 * takeGift(). Changes to notices, variables or the clock shift also count up m_ownChanges, from
 * which contentVersion() tells readers that their copy is old.
 */
#include "server/door/DoorStore.h"

#include <json/json.h>
#include <sqlite3.h>

#include <exception>
#include <memory>

namespace {

// Run at every open, so each statement must leave an existing database as it is. AUTOINCREMENT
// never hands out a gift number twice, so a late confirmation cannot hit a newer gift. The index
// matches the search for a device's oldest unpaid gift: device and taken select, idx gives the
// order.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS notices(
  language TEXT PRIMARY KEY,
  text TEXT NOT NULL,
  picture TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pictures(
  name TEXT PRIMARY KEY,
  data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS game_vars(
  market TEXT PRIMARY KEY,
  json TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS devices(
  device TEXT PRIMARY KEY,
  first_seen INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gifts(
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  device TEXT NOT NULL,
  description TEXT NOT NULL,
  created INTEGER NOT NULL,
  offered INTEGER NOT NULL DEFAULT 0,
  taken INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(device, taken, idx);
CREATE TABLE IF NOT EXISTS settings(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)sql";

// One use of a prepared statement kept by the store: reset and unbound when it goes.
class Statement
{
public:
    explicit Statement(sqlite3_stmt* prepared) : m_stmt(prepared) {}
    // The reset ends a SELECT that was not stepped to its end, which would otherwise keep its read
    // open. Unbinding keeps one caller's values from reaching the next use of the same statement.
    // Methods declare the lock before their Statements, so this runs while the lock is still held.
    ~Statement()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int i, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be a temporary such as
        // std::to_string(seconds). Parameters count from 1, result columns from 0.
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& bytes)
    {
        sqlite3_bind_blob(m_stmt, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int64_t value)
    {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    // For statements that return no rows: a row counts as failure just as an error code does.
    bool run() { return step() == SQLITE_DONE; }
    std::string text(int column) const
    {
        // The text must be fetched before its byte count, since fetching may convert the value and
        // change its length. SQL NULL reads as "".
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }
    std::string blob(int column) const
    {
        // SQLite returns a null pointer for a blob of length zero too, so that also reads as "".
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN ... COMMIT, rolled back unless committed.
class Transaction
{
public:
    // write: BEGIN IMMEDIATE, taking the write lock at once; otherwise a read transaction.
    explicit Transaction(sqlite3* db, bool write = true) : m_db(db)
    {
        // A plain BEGIN takes no lock until the first read; BEGIN IMMEDIATE waits for another
        // writer up to the busy timeout set in open(). If it fails, m_open stays false and the
        // destructor does nothing.
        m_open = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        // Covers each early return between began() and commit(), so error paths in setNotice() and
        // gameInfo() need no rollback of their own.
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool began() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

bool isCodeChar(char c)
{
    // Plain ASCII ranges, independent of the locale; bytes of UTF-8 letters, spaces, dots and
    // slashes fail.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string databaseError(sqlite3* db, const char* doing)
{
    // sqlite3_errmsg describes the connection's latest failed call, so call this under the lock
    // and before any other use of m_db.
    return std::string(doing) + ": " + sqlite3_errmsg(db);
}

} // namespace

DoorStore::~DoorStore()
{
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

sqlite3_stmt* DoorStore::prepared(const char* sql)
{
    // The key is the SQL text, not its address, so equal texts in different places share one
    // statement. Hence two Statement objects with the same text must not be alive at once: the
    // second would rebind and restart the first. The reference lets SQLite write the new handle
    // straight into the map.
    sqlite3_stmt*& statement = m_statements[sql];
    if (!statement)
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
}

// Call once, before the methods that use the database. If a later step here fails, the connection
// stays open until the destructor closes it.
bool DoorStore::open(const std::string& folder, std::string& error)
{
    std::string path = folder + "/" + FILE_NAME;
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and must be closed. The
        // text is therefore built first.
        error = "cannot open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // The server and the operator's commands use the file at the same time.
    sqlite3_busy_timeout(m_db, 5000);
    // Stops at the first failure. WAL lets readers go on while another connection writes.
    // Synchronous is a setting of the connection, not of the file, so it is set at each open;
    // NORMAL under WAL may lose the latest commits in a power cut but keeps the file consistent.
    return exec("PRAGMA journal_mode=WAL", error) && exec("PRAGMA synchronous=NORMAL", error) && exec(SCHEMA, error);
}

bool DoorStore::exec(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The message is SQLite's memory: copied here, then released with sqlite3_free.
    error = std::string("database: ") + (message ? message : "unknown error");
    sqlite3_free(message);
    return false;
}

bool DoorStore::parseObject(const std::string& text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    // {"heart": 1, "heart": 5} is refused rather than silently keeping one of the two values.
    builder["rejectDupKeys"] = true;
    // Past this depth jsoncpp throws; no real text nests more than three deep.
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        // Valid JSON that is not an object, such as [1], also gives false; root is then filled, so
        // callers must go by the result.
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors) && root.isObject();
    } catch (const std::exception&) {
        root = Json::Value();
        return false;
    }
}

bool DoorStore::isValidLanguage(const std::string& language)
{
    if (language.size() < 2 || language.size() > 8)
        return false;
    for (char c : language)
        if (!isCodeChar(c))
            return false;
    return true;
}

// The empty id is refused here, though gameInfo() accepts it as "no device"; a gift needs a real
// addressee.
bool DoorStore::isValidDevice(const std::string& device)
{
    if (device.empty() || device.size() > 64)
        return false;
    for (char c : device)
        if (!isCodeChar(c))
            return false;
    return true;
}

bool DoorStore::isValidMarket(const std::string& market)
{
    // An exact comparison: "kr" passes, "KR" does not.
    for (const char* known : MARKETS)
        if (market == known)
            return true;
    return false;
}

bool DoorStore::isValidPictureName(const std::string& name)
{
    // Together with the character check and the last line this keeps a name to one plain file
    // name: "a.png" passes, ".a", "a..b" and "a/b" do not.
    if (name.empty() || name.size() > 100 || name[0] == '.')
        return false;
    for (char c : name)
        if (!isCodeChar(c) && c != '.')
            return false;
    return name.find("..") == std::string::npos;
}

bool DoorStore::isValidGift(const std::string& description, std::string& why)
{
    Json::Value gift;
    if (!parseObject(description, gift)) {
        why = "a gift is a JSON object such as {\"heart\": 5}";
        return false;
    }
    // No key is required, so {} passes; the first bad key or value ends the check and is the one
    // named in why.
    for (const std::string& key : gift.getMemberNames()) {
        const Json::Value& v = gift[key];
        if (key == "reset") {
            if (!v.isString() || (v.asString() != "Y" && v.asString() != "N")) {
                why = "\"reset\" is \"Y\" or \"N\"";
                return false;
            }
        } else if (key == "win" || key == "lose" || key == "heart" || key == "move" || key == "quest") {
            // isInt also accepts 5.0, but not 5.5, "5" or a number beyond 32 bits such as
            // 3000000000.
            if (!v.isInt()) {
                why = "\"" + key + "\" is a whole number";
                return false;
            }
        } else {
            why = "unknown gift key \"" + key + "\" (win, lose, heart, move, quest, reset)";
            return false;
        }
    }
    return true;
}

bool DoorStore::setNotice(const std::string& language, const std::string& text, const std::string& pictureName,
                          const std::string& pictureBytes, std::string& error)
{
    if (!isValidLanguage(language)) {
        error = "bad language code '" + language + "'";
        return false;
    }
    if (text.size() > MAX_NOTICE_TEXT) {
        error = "notice text over " + std::to_string(MAX_NOTICE_TEXT) + " bytes";
        return false;
    }
    // The name matters only when bytes come with it; otherwise the picture already stored for the
    // language is kept.
    if (!pictureBytes.empty() && !isValidPictureName(pictureName)) {
        error = "bad picture name '" + pictureName + "'";
        return false;
    }
    if (pictureBytes.size() > MAX_PICTURE_BYTES) {
        error = "picture over " + std::to_string(MAX_PICTURE_BYTES) + " bytes";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes the write lock before the current picture is read, so no other connection can change
    // it before the notice is written. It also stores picture and notice together or not at all.
    Transaction transaction(m_db);
    if (!transaction.began()) {
        error = databaseError(m_db, "begin");
        return false;
    }
    // The name the notice will carry: the one it has now when no bytes came, or "" if there is no
    // notice yet. So empty text for a language whose picture is "a.png" keeps a notice with only
    // that picture.
    std::string picture;
    if (pictureBytes.empty()) {
        Statement current(prepared("SELECT picture FROM notices WHERE language = ?"));
        current.bind(1, language);
        if (current.step() == SQLITE_ROW)
            picture = current.text(0);
    } else {
        // Replacing a name changes the picture for every notice that refers to it.
        Statement store(prepared("INSERT OR REPLACE INTO pictures(name, data) VALUES(?, ?)"));
        store.bind(1, pictureName).bindBlob(2, pictureBytes);
        if (!store.run()) {
            error = databaseError(m_db, "storing the picture");
            return false;
        }
        picture = pictureName;
    }
    // Both texts number their parameters so that ?1 is the language either way. The DELETE has no
    // ?2 or ?3, so the condition around the second bind must stay the exact opposite of this one.
    // Deleting an absent notice succeeds.
    Statement write(prepared(text.empty() && picture.empty()
                                 ? "DELETE FROM notices WHERE language = ?1"
                                 : "INSERT OR REPLACE INTO notices(language, text, picture) VALUES(?1, ?2, ?3)"));
    write.bind(1, language);
    if (!text.empty() || !picture.empty())
        write.bind(2, text).bind(3, picture);
    if (!write.run()) {
        error = databaseError(m_db, "storing the notice");
        return false;
    }
    if (!transaction.commit()) {
        error = databaseError(m_db, "commit");
        return false;
    }
    ++m_ownChanges;
    return true;
}

// Removes text and picture reference together, unlike setNotice() with empty text, which keeps a
// stored picture. The bytes in the pictures table stay.
bool DoorStore::clearNotice(const std::string& language, std::string& error)
{
    if (!isValidLanguage(language)) {
        error = "bad language code '" + language + "'";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement remove(prepared("DELETE FROM notices WHERE language = ?"));
    remove.bind(1, language);
    if (!remove.run()) {
        error = databaseError(m_db, "removing the notice");
        return false;
    }
    ++m_ownChanges;
    return true;
}

bool DoorStore::setGameVars(const std::string& market, const std::string& json, std::string& error)
{
    if (!isValidMarket(market)) {
        error = "bad market '" + market + "' (kr, jp or us)";
        return false;
    }
    Json::Value vars;
    if (!json.empty() && !parseObject(json, vars)) {
        error = "game variables are a JSON object such as {\"version\": 36, \"heartchargemin\": 15}";
        return false;
    }
    Json::StreamWriterBuilder compactWriter;
    compactWriter["indentation"] = "";
    // The text is stored as rewritten without spaces, and the limit applies to that form:
    // {"version": 36} is 15 bytes as typed and 14 as stored. The test for "" is needed because an
    // unset value would be written as "null".
    std::string compact = json.empty() ? "" : Json::writeString(compactWriter, vars);
    if (compact.size() > 2000) {
        error = "game variables over 2000 bytes";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement write(prepared(json.empty() ? "DELETE FROM game_vars WHERE market = ?1"
                                          : "INSERT OR REPLACE INTO game_vars(market, json) VALUES(?1, ?2)"));
    write.bind(1, market);
    if (!json.empty())
        write.bind(2, compact);
    if (!write.run()) {
        error = databaseError(m_db, "storing the game variables");
        return false;
    }
    ++m_ownChanges;
    return true;
}

bool DoorStore::addGift(const std::string& device, const std::string& description, int64_t& idx, std::string& error)
{
    if (!isValidDevice(device)) {
        error = "bad device id '" + device + "' (1 to 64 letters, digits, '_' or '-')";
        return false;
    }
    if (!isValidGift(description, error))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The time comes from SQLite's clock as text, which the INTEGER column turns into a number;
    // offered and taken start at 0 by default.
    Statement insert(prepared("INSERT INTO gifts(device, description, created) VALUES(?, ?, strftime('%s','now'))"));
    insert.bind(1, device).bind(2, description);
    if (!insert.run()) {
        error = databaseError(m_db, "storing the gift");
        return false;
    }
    // Read under the same lock as the insert, or another thread's gift could be reported. No
    // content change is counted, since gameInfo() looks up gifts at each launch.
    idx = sqlite3_last_insert_rowid(m_db);
    return true;
}

// Takes effect for devices first seen from now on; gifts already given stay. It is no part of the
// versioned content, so m_ownChanges is left alone.
bool DoorStore::setWelcomeGift(const std::string& description, std::string& error)
{
    if (!description.empty() && !isValidGift(description, error))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement write(prepared(description.empty()
                                 ? "DELETE FROM settings WHERE key = 'welcome_gift'"
                                 : "INSERT OR REPLACE INTO settings(key, value) VALUES('welcome_gift', ?)"));
    if (!description.empty())
        write.bind(1, description);
    if (!write.run()) {
        error = databaseError(m_db, "storing the welcome gift");
        return false;
    }
    return true;
}

bool DoorStore::setClockShift(int64_t seconds, std::string& error)
{
    if (seconds < -14 * 3600 || seconds > 14 * 3600) {
        error = "a clock shift is between -50400 and 50400 seconds";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement write(prepared("INSERT OR REPLACE INTO settings(key, value) VALUES('clock_shift', ?)"));
    // Stored as text like the other settings. A shift of 0 is kept as "0", which differs from no
    // row at all: that means the default of 32400.
    write.bind(1, std::to_string(seconds));
    if (!write.run()) {
        error = databaseError(m_db, "storing the clock shift");
        return false;
    }
    ++m_ownChanges;
    return true;
}

// Call under the lock: m_mutex is not recursive, so locking here would hang callers that hold it.
// A missing key and an empty value both give "".
std::string DoorStore::setting(const char* key)
{
    Statement read(prepared("SELECT value FROM settings WHERE key = ?"));
    read.bind(1, std::string(key));
    return read.step() == SQLITE_ROW ? read.text(0) : std::string();
}

std::vector<DoorStore::Notice> DoorStore::notices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Notice> out;
    Statement read(prepared("SELECT language, text, picture FROM notices ORDER BY language"));
    while (read.step() == SQLITE_ROW)
        out.push_back({read.text(0), read.text(1), read.text(2)});
    return out;
}

std::vector<std::pair<std::string, std::string>> DoorStore::gameVars()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> out;
    Statement read(prepared("SELECT market, json FROM game_vars ORDER BY market"));
    while (read.step() == SQLITE_ROW)
        out.emplace_back(read.text(0), read.text(1));
    return out;
}

std::vector<DoorStore::Gift> DoorStore::gifts(const std::string& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Gift> out;
    // An empty device lists the gifts of all devices; ?1 appears twice but is bound once.
    Statement read(prepared("SELECT idx, device, description, created, offered, taken FROM gifts "
                            "WHERE ?1 = '' OR device = ?1 ORDER BY idx"));
    read.bind(1, device);
    while (read.step() == SQLITE_ROW)
        out.push_back({read.integer(0), read.text(1), read.text(2), read.integer(3), read.integer(4), read.integer(5)});
    return out;
}

std::string DoorStore::welcomeGift()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setting("welcome_gift");
}

int64_t DoorStore::clockShift()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string value = setting("clock_shift");
    // std::stoll throws on text that is no number; setClockShift() writes only what std::to_string
    // produces.
    return value.empty() ? DEFAULT_CLOCK_SHIFT_S : std::stoll(value);
}

std::optional<std::string> DoorStore::picture(const std::string& name)
{
    if (!isValidPictureName(name))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement read(prepared("SELECT data FROM pictures WHERE name = ?"));
    read.bind(1, name);
    if (read.step() != SQLITE_ROW)
        return std::nullopt;
    return read.blob(0);
}

int64_t DoorStore::contentVersion()
{
    // data_version moves with every commit of another connection (the
    // operator's commands); this connection's own changes are counted.
    Statement version(prepared("PRAGMA data_version"));
    // The other connections' counter sits above the low 24 bits and the own count is added below:
    // 3 and 2 give 3 * 16777216 + 2 = 50331650. A commit that only adds a gift moves the counter
    // too, costing one needless read. The number means something only within this connection.
    int64_t others = version.step() == SQLITE_ROW ? version.integer(0) : 0;
    return (others << 24) + m_ownChanges;
}

// Looks first whether the launch has to write, then handles device and gift, then the content, all
// but the first look in one transaction. On false, info may be partly filled and must not be used.
bool DoorStore::gameInfo(const std::string& device, int64_t now, GameInfo& info, std::string& error,
                         int64_t knownVersion)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Most launches change nothing (a known device, no gift or one named
    // already): they read without taking the write lock.
    bool changes = false;
    if (!device.empty()) {
        // Column 0 tells whether the device is known, column 1 whether it has an unpaid gift not
        // yet offered; 1 and 0 mean reading is enough. A failed query chooses the writing path.
        // The inner scope resets this query before BEGIN, so that no read is left open.
        Statement known(prepared("SELECT EXISTS(SELECT 1 FROM devices WHERE device = ?1), "
                                 "EXISTS(SELECT 1 FROM gifts WHERE device = ?1 AND taken = 0 AND offered = 0)"));
        known.bind(1, device);
        changes = known.step() != SQLITE_ROW || known.integer(0) == 0 || known.integer(1) != 0;
    }
    Transaction transaction(m_db, changes);
    if (!transaction.began()) {
        error = databaseError(m_db, "begin");
        return false;
    }
    if (!device.empty() && !changes) {
        Statement waiting(
            prepared("SELECT idx, description FROM gifts WHERE device = ? AND taken = 0 ORDER BY idx LIMIT 1"));
        waiting.bind(1, device);
        if (waiting.step() == SQLITE_ROW) {
            info.giftIdx = waiting.integer(0);
            info.giftDescription = waiting.text(1);
        }
    } else if (!device.empty()) {
        // Settles under the write lock whether the device is new: of two first launches at once,
        // only one inserts the row.
        Statement seen(prepared("INSERT OR IGNORE INTO devices(device, first_seen) VALUES(?, ?)"));
        seen.bind(1, device).bind(2, now);
        if (!seen.run()) {
            error = databaseError(m_db, "recording the device");
            return false;
        }
        std::string welcome = setting("welcome_gift");
        // The count is 1 only if the INSERT added the device, 0 if it was ignored. The SELECT
        // inside setting() in between does not alter it.
        if (sqlite3_changes(m_db) == 1 && !welcome.empty()) {
            Statement give(prepared("INSERT INTO gifts(device, description, created) VALUES(?, ?, ?)"));
            give.bind(1, device).bind(2, welcome).bind(3, now);
            if (!give.run()) {
                error = databaseError(m_db, "giving the welcome gift");
                return false;
            }
        }
        // Runs after the welcome gift is inserted, so this launch can already name it. An older
        // gift goes first: with gift 4 added by the operator and welcome gift 5, the answer names
        // 4 until it is taken.
        Statement waiting(
            prepared("SELECT idx, description FROM gifts WHERE device = ? AND taken = 0 ORDER BY idx LIMIT 1"));
        waiting.bind(1, device);
        if (waiting.step() == SQLITE_ROW) {
            info.giftIdx = waiting.integer(0);
            info.giftDescription = waiting.text(1);
            // Keeps the time of the first offer: if gift 7 was offered earlier and only gift 8 is
            // new, 7 is named again and no row changes. The mark is what lets takeGift() accept
            // the gift.
            Statement offer(prepared("UPDATE gifts SET offered = ? WHERE idx = ? AND offered = 0"));
            offer.bind(1, now).bind(2, info.giftIdx);
            if (!offer.run()) {
                error = databaseError(m_db, "offering the gift");
                return false;
            }
        }
    }
    // Read inside the transaction, so the version and the rows below belong to the same state of
    // the database.
    info.contentVersion = contentVersion();
    info.contentUnchanged = info.contentVersion == knownVersion;
    // When skipped, notices, gameVars and clockShift keep their defaults and the caller must use
    // its own copy.
    if (!info.contentUnchanged) {
        Statement notices(prepared("SELECT language, text, picture FROM notices ORDER BY language"));
        while (notices.step() == SQLITE_ROW)
            info.notices.push_back({notices.text(0), notices.text(1), notices.text(2)});
        Statement vars(prepared("SELECT market, json FROM game_vars ORDER BY market"));
        while (vars.step() == SQLITE_ROW)
            info.gameVars.emplace_back(vars.text(0), vars.text(1));
        std::string shift = setting("clock_shift");
        info.clockShift = shift.empty() ? DEFAULT_CLOCK_SHIFT_S : std::stoll(shift);
    }
    // Must succeed before the gift is named to the device; otherwise takeGift() could meet a gift
    // whose offer was never stored.
    if (!transaction.commit()) {
        error = databaseError(m_db, "commit");
        return false;
    }
    return true;
}

bool DoorStore::takeGift(int64_t idx, int64_t now, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Test and mark are one UPDATE, so of two confirmations of gift 7 the first changes one row
    // and returns true, the second changes none and returns false with error untouched. now must
    // not be 0, which stands for unpaid.
    Statement take(prepared("UPDATE gifts SET taken = ? WHERE idx = ? AND offered <> 0 AND taken = 0"));
    take.bind(1, now).bind(2, idx);
    if (!take.run()) {
        error = databaseError(m_db, "taking the gift");
        return false;
    }
    return sqlite3_changes(m_db) == 1;
}
