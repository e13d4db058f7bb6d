// Where the door server is and what the exchange carries: the address, the
// door key and the game id, each a setting of the build (CMake cache variables
// of the same names) that the run can override. The key is never printed.
#pragma once

#include <string>

#ifndef POCKETPOOL_DOOR_URL
// The local stack's door server (scripts/serve).
#define POCKETPOOL_DOOR_URL "http://127.0.0.1:18480"
#endif
#ifndef POCKETPOOL_DOOR_KEY
// Sixteen printable characters shared with the door server.
#define POCKETPOOL_DOOR_KEY "pp-door-key-0001"
#endif
#ifndef POCKETPOOL_GAME_ID
#define POCKETPOOL_GAME_ID "20140311"
#endif

class DoorSettings
{
public:
    // Environment variables read when no override was set.
    static constexpr const char* ADDRESS_ENV = "POCKETPOOL_DOOR_URL";
    static constexpr const char* KEY_ENV = "POCKETPOOL_DOOR_KEY";
    static constexpr const char* CA_FILE_ENV = "POCKETPOOL_DOOR_CA";

    // The server's address (scheme, host, port): the override, else
    // $POCKETPOOL_DOOR_URL, else the build's.
    static std::string address();
    // True for an http:// or https:// address with a host and nothing after
    // the port but an optional '/'.
    static bool isValidAddress(const std::string& address);
    // Sets the override ("" removes it); false, nothing changed, for a bad address.
    static bool setAddress(const std::string& address);
    // address() with the exchange's path.
    static std::string requestUrl();

    // $POCKETPOOL_DOOR_KEY when it is a valid key, else the build's.
    static std::string key();
    static std::string gameId();

    // CA file that verifies a door server with its own certificate: the
    // override, else $POCKETPOOL_DOOR_CA, else "" (the system's).
    static std::string caFile();
    static void setCaFile(const std::string& path);

    // Back to no overrides (tests).
    static void reset();
};
