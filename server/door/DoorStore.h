// The door server's content in one SQLite file: notices per language (text
// and picture), game variables per market, gifts addressed to a device, the
// welcome gift of a device seen for the first time, and the shift of the
// clock the server reports. Every change is one transaction. Safe to share
// between threads: one connection, used under a lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Json {
class Value;
}
struct sqlite3;
struct sqlite3_stmt;

class DoorStore
{
public:
    // Database file in the data folder.
    static constexpr const char* FILE_NAME = "door.sqlite";
    // The markets whose game variables the game reads.
    static constexpr const char* MARKETS[] = {"kr", "jp", "us"};
    // Longest notice text, in bytes; every notice must fit one reply.
    static constexpr std::size_t MAX_NOTICE_TEXT = 600;
    // Largest picture, in bytes.
    static constexpr std::size_t MAX_PICTURE_BYTES = 4u << 20;
    // The server's clock is UTC shifted by this many seconds unless set.
    static constexpr int64_t DEFAULT_CLOCK_SHIFT_S = 9 * 3600;

    struct Notice
    {
        std::string language;
        std::string text;
        std::string picture; // file name served under /pictures/, or ""
    };
    struct Gift
    {
        int64_t idx = 0;
        std::string device;
        std::string description; // JSON object text
        int64_t created = 0;     // seconds since 1970, UTC
        int64_t offered = 0;     // 0: not yet named to its device
        int64_t taken = 0;       // 0: not yet paid
    };
    struct GameInfo
    {
        std::vector<Notice> notices;
        std::vector<std::pair<std::string, std::string>> gameVars; // market, JSON object text
        int64_t giftIdx = 0;
        std::string giftDescription;
        int64_t clockShift = DEFAULT_CLOCK_SHIFT_S;
        // Changes whenever the notices, variables or clock shift may have.
        int64_t contentVersion = 0;
        // The content was not read: it is what contentVersion named before.
        bool contentUnchanged = false;
    };

    DoorStore() = default;
    ~DoorStore();
    DoorStore(const DoorStore&) = delete;
    DoorStore& operator=(const DoorStore&) = delete;

    // Opens (creating when needed) the database in folder; false with error set.
    bool open(const std::string& folder, std::string& error);

    // --- Operator's changes; false with error set, nothing changed ---
    // An empty text and no picture removes the language's notice. pictureBytes
    // empty keeps the current picture; pictureName is then ignored.
    bool setNotice(const std::string& language, const std::string& text, const std::string& pictureName,
                   const std::string& pictureBytes, std::string& error);
    bool clearNotice(const std::string& language, std::string& error);
    // json: a JSON object; "" removes the market's variables.
    bool setGameVars(const std::string& market, const std::string& json, std::string& error);
    // The new gift's number in idx.
    bool addGift(const std::string& device, const std::string& description, int64_t& idx, std::string& error);
    // "" stops giving a welcome gift.
    bool setWelcomeGift(const std::string& description, std::string& error);
    bool setClockShift(int64_t seconds, std::string& error);

    // --- Reading ---
    std::vector<Notice> notices();
    std::vector<std::pair<std::string, std::string>> gameVars();
    std::vector<Gift> gifts(const std::string& device);
    std::string welcomeGift();
    int64_t clockShift();
    // The picture's bytes, or nothing.
    std::optional<std::string> picture(const std::string& name);

    // --- The exchange ---
    // One launch of device (may be ""): a device seen for the first time
    // receives the welcome gift; its oldest unpaid gift is named in the
    // answer and marked offered. One transaction. When the content version is
    // still knownVersion, the content is not read again (contentUnchanged).
    bool gameInfo(const std::string& device, int64_t now, GameInfo& info, std::string& error,
                  int64_t knownVersion = -1);
    // Marks an offered, unpaid gift taken; false when there is none such
    // (unknown, never offered or already paid). One transaction.
    bool takeGift(int64_t idx, int64_t now, std::string& error);

    // A gift description is a JSON object of the keys "win", "lose", "heart",
    // "move", "quest" (whole numbers) and "reset" ("Y" or "N"); false with why.
    static bool isValidGift(const std::string& description, std::string& why);
    // Parses a JSON object, refusing duplicate keys and deep nesting; never throws.
    static bool parseObject(const std::string& text, Json::Value& root);
    // Language codes: 2 to 8 letters, digits, '_' or '-'.
    static bool isValidLanguage(const std::string& language);
    static bool isValidMarket(const std::string& market);
    // Device ids: 1 to 64 letters, digits, '_' or '-'.
    static bool isValidDevice(const std::string& device);
    // A name the game may store as a file: letters, digits, '.', '_', '-', not starting with '.'.
    static bool isValidPictureName(const std::string& name);

private:
    bool exec(const char* sql, std::string& error);
    std::string setting(const char* key);
    // The statement of sql, prepared on first use and kept; call under the lock.
    sqlite3_stmt* prepared(const char* sql);

    int64_t contentVersion();

    sqlite3* m_db = nullptr;
    int64_t m_ownChanges = 0; // content changes made through this connection
    std::map<std::string, sqlite3_stmt*> m_statements;
    std::mutex m_mutex;
};
