// pocketpool-service: the game-service daemon (accounts, quick match, rooms,
// achievements, leaderboard, saved-record copies) on an MQTT broker.
#include "host/ServiceAddress.h"
#include "server/service/BrokerConfig.h"
#include "server/service/PgStorage.h"
#include "server/service/ServiceDaemon.h"
#include "server/service/SqliteStorage.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Returned for a command line that cannot be used; failures while setting up return 1 instead.
constexpr int EXIT_USAGE = 2;

// Written by the signal handler and read by runDaemon, which gets it by reference. It is global
// because a signal handler cannot be given any context.
std::atomic<bool> stopRequested{false};

// Does nothing but set the flag, since very little else is allowed inside a signal handler. The
// actual shutdown happens in runDaemon.
void requestStop(int)
{
    stopRequested = true;
}

// The stream is chosen by the caller: stdout when help was asked for, stderr after a mistake.
void printUsage(std::FILE* out)
{
    std::fputs(
        "usage: pocketpool-service --data-dir DIR [options]\n"
        "  --data-dir DIR        folder of the token secret and the default database\n"
        "  --server URL          the broker, mqtt://HOST:PORT or mqtts://HOST:PORT\n"
        "                        (default mqtt://127.0.0.1:18830)\n"
        "  --ca-file FILE        CA certificate that signs the broker's (mqtts://)\n"
        "  --database URL        sqlite:PATH (default sqlite:DIR/service.db), or postgresql://USER@HOST:PORT/DB\n"
        "  --instance NAME       this daemon's name on the broker (default 1; a-z, 0-9, -)\n"
        "  --partitions DIGITS   the players' partitions this daemon serves, by the first character of\n"
        "                        their ids (default all; two daemons e.g. 01234567 and 89abcdef)\n"
        "  --match-wait S        seconds in the quick-match queue before the player is told (default 60)\n"
        "  --write-broker-config write DIR/mosquitto.conf for the broker, then exit; with:\n"
        "    --plugin FILE       the broker's authentication plugin\n"
        "    --port N            plain MQTT port on loopback (default 18830; 0: none)\n"
        "    --tls-port N        MQTT over TLS port (default: none)\n"
        "    --cert-file FILE    the TLS certificate\n"
        "    --key-file FILE     the TLS key\n"
        "    --bind ADDRESS      listening address (default 127.0.0.1)\n"
        "  --help                show this text\n"
        "The token secret is made once in DIR/token.secret (mode 0600) and never printed.\n",
        out);
}

// Accepts only a whole decimal number from `low` to `high`, both included, and leaves `out`
// unchanged otherwise. "60" passes, while "60s", " 60" and "+60" are refused.
bool parseNumber(const std::string& text, int& out, int low, int high)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer catches trailing text such as the "s" of "60s", where from_chars itself
    // reports success. Empty text and numbers too large for an int arrive as an error code.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dataDir, server = service::DEFAULT_ADDRESS, caFile, database, instance = "1";
    std::string partitions(service::ALL_PARTITIONS);
    bool writeConfig = false;
    int matchWait = 60;
    service::BrokerSettings broker;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. A missing or empty value is an error, which means an option
        // that was given never ends up empty.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::fprintf(stderr, "pocketpool-service: %s needs a value\n", argv[i]);
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](int& out, int low, int high) {
            std::string text;
            if (!value(text))
                return false;
            if (!parseNumber(text, out, low, high)) {
                // Prints `arg` and not argv[i], because value() has already moved `i` on to the
                // number.
                std::fprintf(stderr, "pocketpool-service: %s needs a number from %d to %d, not '%s'\n",
                             std::string(arg).c_str(), low, high, text.c_str());
                return false;
            }
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            // Help ends the program at once, so neither later arguments nor a missing --data-dir
            // matter.
            return 0;
        } else if (arg == "--data-dir")
            ok = value(dataDir);
        else if (arg == "--server")
            ok = value(server);
        else if (arg == "--ca-file")
            ok = value(caFile);
        else if (arg == "--database")
            ok = value(database);
        else if (arg == "--instance")
            ok = value(instance);
        else if (arg == "--partitions")
            ok = value(partitions);
        else if (arg == "--match-wait")
            ok = number(matchWait, 1, 86400);
        else if (arg == "--write-broker-config")
            writeConfig = true;
        else if (arg == "--plugin")
            ok = value(broker.pluginPath);
        else if (arg == "--port")
            ok = number(broker.port, 0, 65535);
        else if (arg == "--tls-port")
            ok = number(broker.tlsPort, 0, 65535);
        else if (arg == "--cert-file")
            ok = value(broker.certFile);
        else if (arg == "--key-file")
            ok = value(broker.keyFile);
        else if (arg == "--bind")
            ok = value(broker.bindAddress);
        else {
            std::fprintf(stderr, "pocketpool-service: unknown option '%s'\n", argv[i]);
            ok = false;
        }
        if (!ok) {
            printUsage(stderr);
            return EXIT_USAGE;
        }
    }
    if (dataDir.empty()) {
        std::fputs("pocketpool-service: --data-dir is needed\n", stderr);
        printUsage(stderr);
        return EXIT_USAGE;
    }

    std::string error;
    // Handled after the loop so that the options can come in any order. This mode returns before
    // the daemon's own options are checked and before a secret or database is touched.
    if (writeConfig) {
        broker.dataDir = dataDir;
        if (broker.pluginPath.empty()) {
            std::fputs("pocketpool-service: --write-broker-config needs --plugin\n", stderr);
            return EXIT_USAGE;
        }
        if (!service::writeBrokerConfig(broker, error)) {
            std::fprintf(stderr, "pocketpool-service: %s\n", error.c_str());
            return 1;
        }
        // The path is the only thing written to stdout here, so a script can capture it; errors go
        // to stderr.
        std::printf("%s\n", service::brokerConfigPath(dataDir).c_str());
        return 0;
    }

    service::DaemonSettings settings;
    if (!service::parseServiceAddress(server, settings.broker, error)) {
        std::fprintf(stderr, "pocketpool-service: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    if (!service::isInstanceName(instance)) {
        std::fprintf(stderr, "pocketpool-service: bad --instance '%s' (a-z, 0-9, -; at most 32)\n", instance.c_str());
        return EXIT_USAGE;
    }
    // Finds the first character that is not a known partition. An empty list cannot get this far,
    // because value() refuses empty text.
    if (partitions.find_first_not_of(service::ALL_PARTITIONS) != std::string::npos) {
        std::fprintf(stderr, "pocketpool-service: bad --partitions '%s' (digits and lowercase letters)\n",
                     partitions.c_str());
        return EXIT_USAGE;
    }
    settings.caFile = caFile;
    settings.instance = instance;
    settings.partitions = partitions;
    settings.options.matchWait = matchWait;
    // Comes before the storage is opened, so a failure here leaves without creating a database.
    if (!service::ensureSecret(dataDir, settings.options.secret, error)) {
        std::fprintf(stderr, "pocketpool-service: %s\n", error.c_str());
        return 1;
    }
    // For --data-dir /data this gives "sqlite:/data/service.db", so the default takes the same
    // path below as a URL given by the user.
    if (database.empty())
        database = "sqlite:" + (std::filesystem::path(dataDir) / "service.db").string();
    std::unique_ptr<service::Storage> storage;
    // rfind with position 0 tests only the start of the string, which makes it a prefix check.
    if (database.rfind("sqlite:", 0) == 0) {
        // "sqlite:" has 7 characters, so "sqlite:/data/service.db" opens /data/service.db. The
        // PostgreSQL branch passes its URL on whole.
        storage = service::SqliteStorage::open(database.substr(7), error);
    } else if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
        storage = service::PgStorage::open(database, error);
    } else {
        std::fprintf(stderr, "pocketpool-service: unsupported database '%s' (sqlite:PATH or postgresql://...)\n",
                     database.c_str());
        return EXIT_USAGE;
    }
    // Both kinds of storage report failure in the same way: a null pointer, with the reason in
    // `error`.
    if (!storage) {
        std::fprintf(stderr, "pocketpool-service: %s\n", error.c_str());
        return 1;
    }

    // Installed only now, so that a signal during the setup above still ends the process in the
    // default way. From here on it just asks runDaemon to stop.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Writing to a connection that the other end has closed would otherwise kill the process; with
    // the signal ignored, the write fails with an error.
    std::signal(SIGPIPE, SIG_IGN);
    // `storage` and `settings` are locals of main and are passed by reference, so they live until
    // the daemon has returned.
    return service::runDaemon(settings, *storage, stopRequested);
}
