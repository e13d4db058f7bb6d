// The game's entry point: reads the command line, then runs the engine loop.
#include "AutoPlay.h"
#include "app/DoorSettings.h"
#include "app/GameApplication.h"
#include "app/utils.h"
#include "engine/ApplicationDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Application.h"
#include "engine/HeadlessApplication.h"
#include "engine/InputScript.h"
#include "engine/LanguageFonts.h"
#include "engine/HttpClient.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/ScriptTarget.h"
#include "app/AppManager.h"
#include "app/NativeMethods.h"
#include "host/DataFolderLock.h"
#include "host/DesktopHost.h"
#include "host/DeviceInfo.h"
#include "host/MqttGameService.h"
#include "host/ServiceAddress.h"
#include "host/ServiceTopics.h"
#include "scenes/GameScenes.h"
#include "scenes/PlayScene.h"
#include "scenes/ReplayScene.h"
#include "app/AppScenes.h"
#include "replay/MatchRecordFile.h"
#include "replay/MatchReplay.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// For a command line, script or server address that cannot be used. A start that fails later, for
// want of a data folder or a playable replay, returns 1 instead.
constexpr int EXIT_USAGE = 2;
// Windows on one machine that each get their own default data folder.
constexpr int MAX_WINDOWS = 16;

// What the command line gave, before any default is applied. An empty string means the option was
// absent, which works because parseArguments refuses empty values; main fills in `server` and
// `dataDir` afterwards.
struct LaunchOptions
{
    std::string dataDir;
    std::string lang;
    std::string country;
    std::string scriptFile;
    std::string screenshotFile;
    std::string server;
    std::string serverCa;
    std::string door;
    std::string doorCa;
    std::string invite;
    std::string replayFile;
    bool headless = false;
    bool fixedStep = false;
    uint64_t frames = 0; // 0: until the game quits
    // Optional because 0 is a valid seed: `--seed 0` fixes the sequence, while no --seed leaves
    // the launch seed alone.
    std::optional<unsigned> seed;
    // Unset means a person plays. The games and fault options below are parsed without it but then
    // have no effect.
    std::optional<AutoPlay::Mode> autoPlay;
    int autoPlayGames = 1;
    AutoPlay::Fault autoPlayFault = AutoPlay::Fault::NONE;
    int autoPlayFaultAt = 0;
    bool help = false;
};

// Goes to stdout when asked for with --help and to stderr after a bad command line.
// POCKETPOOL_DOOR_URL is joined to the text at compile time, so it has to be a string literal.
void printUsage(std::FILE* out)
{
    std::fputs("usage: pocketpool [options]\n"
               "  --data-dir DIR     folder for the save file and settings\n"
               "                     (default $XDG_DATA_HOME/pocketpool or ~/.local/share/pocketpool;\n"
               "                     a second window started at the same time takes pocketpool-2, ...)\n"
               "  --lang CODE        device language, e.g. en, ko, zh_CN\n"
               "  --country CODE     device country, e.g. US, KR\n"
               "  --headless         no window and no sound\n"
               "  --fixed-step       every frame advances exactly 1/60 s\n"
               "  --frames N         quit after N frames\n"
               "  --seed N           fixed random seed (cue-ball start, ball faces), for repeatable runs\n"
               "  --script FILE      play the scripted input in FILE (see README; windowed only)\n"
               "  --screenshot FILE  save the last frame as a PNG (windowed only)\n"
               "  --server URL       the online game service, mqtt://HOST:PORT or mqtts://HOST:PORT\n"
               "                     (default $POCKETPOOL_SERVER, else the local stack mqtt://127.0.0.1:18830)\n"
               "  --server-ca FILE   CA certificate that signs an mqtts:// server's (default the system's)\n"
               "  --door URL         door server for notices, gifts and remote settings,\n"
               "                     http://HOST:PORT or https://HOST:PORT (default $POCKETPOOL_DOOR_URL,\n"
               "                     else " POCKETPOOL_DOOR_URL ")\n"
               "  --door-ca FILE     CA certificates (PEM) that verify an https door server with its own\n"
               "                     certificate (default $POCKETPOOL_DOOR_CA, else the system's)\n"
               "  --invite CODE      sign in to the game service and accept a friend's invitation code\n"
               "  --replay FILE      play a saved match back in the window instead of starting the game:\n"
               "                     tap or space for the next shot, back to leave for the title\n"
               "                     (the last 50 games are kept in replays/ under the data folder)\n"
               "  --autoplay MODE    play by itself, for tests without a person: press 2 PLAYERS\n"
               "                     (MODE two-player) or sign in and press ONLINE (MODE online),\n"
               "                     play the local player's turns, then quit at the title; what it\n"
               "                     does goes to stderr as 'autoplay: ...' lines (choices follow --seed)\n"
               "  --autoplay-games N decided games before --autoplay leaves for the title (default 1)\n"
               "  --autoplay-fault F background@K or pause@K: in the first game, send the app to the\n"
               "                     background after the local player's K-th shot, or pause\n"
               "                     instead of it (and leave it so)\n"
               "  --help             show this text\n",
               out);
}

// Language and country codes: letters, digits, '_' and '-', as the host reports them.
bool isValidCode(std::string_view code)
{
    // An empty code is refused here, though an option that was not given never gets this far.
    // "zh_CN" passes with 5 characters; "en.US" fails at the dot.
    if (code.empty() || code.size() > 16)
        return false;
    for (char c : code) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Returns false with `error` set on a bad command line.
bool parseArguments(int argc, char** argv, LaunchOptions& options, std::string& error)
{
    // Stops at the first error and leaves the options read so far in place, so the caller must not
    // use them after false. A repeated option overwrites the earlier one: `--seed 1 --seed 2`
    // gives 2.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves the loop's own `i` past it. For
        // `--frames 600` at i = 1, `i` becomes 2 and the loop goes on at 3. `out` is written
        // before the checks, so callers return at once on false.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            if (out.empty()) {
                error = std::string(arg) + " needs a non-empty value";
                return false;
            }
            // "--lang --headless" forgot the language; a file name that
            // starts so can be given as ./--name.
            if (out.rfind("--", 0) == 0) {
                // Only a double dash is caught here. A value such as "-5" gets through and is left
                // to the option's own check.
                error = std::string(arg) + " needs a value, not the option '" + out + "'";
                return false;
            }
            return true;
        };
        // Parsing goes on after --help, so a mistake later on the line is still reported and wins
        // over the help text.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir))
                return false;
        } else if (arg == "--lang" || arg == "--country") {
            // Both options share one path; the reference picks the field, and the message takes
            // the option's name from `arg`.
            std::string& out = arg == "--lang" ? options.lang : options.country;
            if (!value(out))
                return false;
            if (!isValidCode(out)) {
                error = "bad " + std::string(arg) + " code '" + out + "'";
                return false;
            }
        } else if (arg == "--frames") {
            std::string text;
            if (!value(text))
                return false;
            uint64_t frames = 0;
            // from_chars stops at the first character that does not fit, so the end must be
            // checked too: "60x" reads 60 and stops at the x, "1e3" reads 1 and stops at the e.
            // Zero is refused because in `frames` it means no limit.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (ec != std::errc() || end != text.data() + text.size() || frames == 0) {
                error = "--frames needs a positive whole number, not '" + text + "'";
                return false;
            }
            options.frames = frames;
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text))
                return false;
            unsigned seed = 0;
            // Reading into an unsigned type makes from_chars refuse a minus sign and report a
            // number too large for it, so neither wraps round to some other seed. Zero is allowed
            // here.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (ec != std::errc() || end != text.data() + text.size()) {
                error = "--seed needs a whole number, not '" + text + "'";
                return false;
            }
            options.seed = seed;
        } else if (arg == "--autoplay") {
            std::string text;
            if (!value(text))
                return false;
            AutoPlay::Mode mode;
            if (!AutoPlay::parseMode(text, mode)) {
                error = "--autoplay needs two-player or online, not '" + text + "'";
                return false;
            }
            options.autoPlay = mode;
        } else if (arg == "--autoplay-games") {
            std::string text;
            if (!value(text))
                return false;
            int games = 0;
            // Read as a signed number, so "-3" parses and is then turned away by the range, as 0
            // and 10001 are.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), games);
            if (ec != std::errc() || end != text.data() + text.size() || games < 1 || games > 10000) {
                error = "--autoplay-games needs a whole number from 1 to 10000, not '" + text + "'";
                return false;
            }
            options.autoPlayGames = games;
        } else if (arg == "--autoplay-fault") {
            std::string text;
            if (!value(text))
                return false;
            // Fills in the kind of fault and its K together, from one text such as pause@2.
            if (!AutoPlay::parseFault(text, options.autoPlayFault, options.autoPlayFaultAt)) {
                error = "--autoplay-fault needs background@K or pause@K, not '" + text + "'";
                return false;
            }
        } else if (arg == "--door") {
            if (!value(options.door))
                return false;
            // Checked at once because this value can only come from the command line. The --server
            // address can also come from the environment, so main checks it after choosing between
            // them.
            if (!DoorSettings::isValidAddress(options.door)) {
                error = "--door needs http://HOST[:PORT] or https://HOST[:PORT], not '" + options.door + "'";
                return false;
            }
        } else if (arg == "--door-ca") {
            if (!value(options.doorCa))
                return false;
        } else if (arg == "--replay") {
            if (!value(options.replayFile))
                return false;
        } else if (arg == "--script") {
            if (!value(options.scriptFile))
                return false;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotFile))
                return false;
        } else if (arg == "--server") {
            if (!value(options.server))
                return false;
        } else if (arg == "--server-ca") {
            if (!value(options.serverCa))
                return false;
        } else if (arg == "--invite") {
            if (!value(options.invite))
                return false;
            // Upper case first, so a code typed in small letters passes the check below and is
            // stored in one form. The cast is needed because toupper is undefined for a negative
            // char.
            for (char& c : options.invite)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (!service::isInviteCode(options.invite)) {
                error = "--invite needs a code of " + std::to_string(service::INVITE_CODE_LENGTH) +
                        " letters and digits, not '" + options.invite + "'";
                return false;
            }
        } else {
            // A bare word without dashes ends here as well: there are no positional arguments.
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    return true;
}

// The launch shows the saved match instead of the logo. False, with the
// reason on stderr, for a record that cannot be played here.
bool startWithReplay(const std::string& path)
{
    // The reason text decides: empty means playable. A failed read or a failed rack therefore
    // counts only through the reason it leaves behind.
    MatchRecordFile::ReadResult read = MatchRecordFile::read(path);
    std::string reason = read.reason;
    if (read.ok) {
        // Sets the match up without a window first, so a record that cannot be racked is refused
        // before the game starts. `check` ends with this block, before the record is moved from
        // below.
        HeadlessReplay check(read.record);
        if (check.replay().rack(reason))
            reason.clear();
    }
    if (!reason.empty()) {
        std::fprintf(stderr, "pocketpool: %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    // Shared because the function stored below is copied: both copies keep the same record alive
    // after this function returns, and each call builds a scene from it.
    auto record = std::make_shared<const MatchRecord>(std::move(read.record));
    AppScenes::logo() = [record] { return ReplayScene::scene(*record); };
    // Both hooks lead to the replay, so it shows whichever of the two the launch asks for.
    AppScenes::agree() = AppScenes::logo();
    return true;
}

} // namespace

// Settles what can refuse a start first: arguments, script, server address, data folder. Then it
// sets up the engine, runs the game in an inner block and takes the singletons down after it.
// Apart from the early exits, the return value is what the application's run() gave.
int main(int argc, char** argv)
{
    LaunchOptions options;
    std::string error;
    // Tested before `help`, so `--help --bogus` prints the error and returns 2.
    if (!parseArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "pocketpool: %s\n", error.c_str());
        printUsage(stderr);
        return EXIT_USAGE;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    // Both need the window; refuse rather than silently do nothing.
    if (options.headless && !options.screenshotFile.empty()) {
        std::fputs("pocketpool: --screenshot needs a window and cannot be used headless\n", stderr);
        return EXIT_USAGE;
    }
    if (options.headless && !options.scriptFile.empty()) {
        std::fputs("pocketpool: --script needs a window and cannot be used headless\n", stderr);
        return EXIT_USAGE;
    }
    // A bad script stops the start before anything runs.
    engine::InputScript script;
    // Without --script nothing is loaded and `script` stays as constructed; the window is handed
    // it either way.
    if (!options.scriptFile.empty() && !script.loadFile(options.scriptFile, error)) {
        std::fprintf(stderr, "pocketpool: %s\n", error.c_str());
        return EXIT_USAGE;
    }

    // The option wins over POCKETPOOL_SERVER, and that over the built-in address. A variable that
    // is set but empty counts as unset.
    if (options.server.empty()) {
        const char* fromEnvironment = std::getenv("POCKETPOOL_SERVER");
        options.server = fromEnvironment && *fromEnvironment ? fromEnvironment : service::DEFAULT_ADDRESS;
    }
    // Parsed only to refuse a bad address before anything starts. The service is given the text in
    // options.server, not this result.
    service::ServiceAddress serverAddress;
    if (!service::parseServiceAddress(options.server, serverAddress, error)) {
        std::fprintf(stderr, "pocketpool: --server: %s\n", error.c_str());
        return EXIT_USAGE;
    }

    // A second window started without --data-dir is a second player: it
    // takes the first numbered folder that no running game holds.
    host::DataFolderLock folderLock;
    // The lock is a local of main, declared ahead of the engine and the game, so the folder stays
    // held until they have been torn down.
    if (options.dataDir.empty()) {
        const std::string first = engine::FileUtils::defaultWritablePath();
        // Stops at the first folder that can be both used and locked. One that setWritablePath
        // refuses is passed over like one in use. When the loop ends with the lock held,
        // options.dataDir and the writable path both name that folder, so neither is set again.
        for (int n = 1; n <= MAX_WINDOWS && !folderLock.held(); ++n) {
            options.dataDir = host::DataFolderLock::numbered(first, n);
            if (engine::FileUtils::getInstance()->setWritablePath(options.dataDir))
                folderLock.acquire(options.dataDir);
        }
        // Reached when all 16 candidates were in use or unusable.
        if (!folderLock.held()) {
            std::fprintf(stderr, "pocketpool: no free data folder next to '%s'; give one with --data-dir\n",
                         first.c_str());
            return 1;
        }
        // Tells the player why the usual save is not there: it belongs to the other window.
        if (options.dataDir != first)
            std::fprintf(stderr, "pocketpool: another window uses '%s'; this one keeps its save and sign-in in '%s'\n",
                         first.c_str(), options.dataDir.c_str());
    } else {
        // A folder named on the command line is never swapped for another. If it cannot be used
        // the start fails; if another game holds it, this one warns and goes on without the lock.
        if (!engine::FileUtils::getInstance()->setWritablePath(options.dataDir)) {
            std::fprintf(stderr, "pocketpool: cannot use data folder '%s'\n", options.dataDir.c_str());
            return 1;
        }
        if (!folderLock.acquire(options.dataDir))
            std::fprintf(stderr,
                         "pocketpool: another running game uses '%s': the two share one save file and one "
                         "sign-in\n",
                         options.dataDir.c_str());
    }

    // Set before the scenes are registered and the game is built. Without --seed the call is left
    // out altogether.
    if (options.seed)
        utils::setLaunchSeed(*options.seed);
    // Handed over even when empty, which stands for no --door.
    DoorSettings::setAddress(options.door);
    DoorSettings::setCaFile(options.doorCa);
    // A bad address in the variable only earns a warning, unlike a bad --door, which stops the
    // start. With --door given the variable is not looked at. The message asks DoorSettings for
    // the address in use, so it has to come after setAddress.
    if (const char* fromEnvironment = std::getenv(DoorSettings::ADDRESS_ENV);
        options.door.empty() && fromEnvironment && *fromEnvironment && !DoorSettings::isValidAddress(fromEnvironment))
        std::fprintf(stderr, "pocketpool: ignoring %s='%s' (not an http(s) address); using %s\n",
                     DoorSettings::ADDRESS_ENV, fromEnvironment, DoorSettings::address().c_str());

    // Built in both modes, but its run() is called only for --headless. The window gets its own
    // config with the same frame limit and step further down.
    engine::HeadlessApplication::Config config;
    config.maxFrames = options.frames;
    config.fixedStep = options.fixedStep;
    engine::HeadlessApplication application(config);
    // The overrides must be in place before getLanguage() is asked for the label font, or --lang
    // would come too late for it.
    host::DeviceInfo::setLanguageOverride(options.lang);
    host::DeviceInfo::setCountryOverride(options.country);
    // Labels take the CJK face of the device language.
    engine::LanguageFonts::setLanguage(host::DeviceInfo::getLanguage());
    engine::FileUtils::getInstance()->setResourceRoot(GameApplication::defaultResourceRoot());
    registerGameScenes();
    PlayScene::m_computerWaits = options.fixedStep;
    // Comes after registerGameScenes(), so nothing registered there can replace the two hooks the
    // replay sets. No service exists yet, so a refused record ends the start without signing in.
    if (!options.replayFile.empty() && !startWithReplay(options.replayFile))
        return 1;
    int code = 0;
    {
        // Torn down before the director: the game's services still reach it.
        host::MqttServiceSettings service;
        service.address = options.server;
        service.caFile = options.serverCa;
        service.dataDir = options.dataDir;
        // What the service reports goes into the game through the same entry point for each event;
        // the lambda holds no state of its own.
        service.eventSink = [](const std::string& event) { NativeVxPlayGameMessageEnd(event); };
        service.inviteCode = options.invite;
        // Gives the service the game's own wording for a key. It asks only for a manager that
        // already exists, and both a missing manager and a missing text become an empty string,
        // since a std::string must not be built from a null pointer.
        service.text = [](const std::string& key) {
            AppManager* manager = AppManager::sharedAppManagerIfExists();
            const char* text = manager ? manager->getstringData(key.c_str()) : nullptr;
            return std::string(text ? text : "");
        };
        // Declared before `game`, which refers to it, so it is destroyed after it.
        host::DesktopHost desktop;
        desktop.setGameService(std::make_unique<host::MqttGameService>(service));
        GameApplication game(desktop);
        AutoPlay::Options autoPlayOptions;
        // The fallback mode is never played: startAutoPlay returns early unless --autoplay was
        // given.
        autoPlayOptions.mode = options.autoPlay.value_or(AutoPlay::Mode::TWO_PLAYER);
        autoPlayOptions.games = options.autoPlayGames;
        autoPlayOptions.fault = options.autoPlayFault;
        autoPlayOptions.faultAtShot = options.autoPlayFaultAt;
        // Without --seed the automatic player still uses 1, so its choices start from the same
        // seed on each such run, even though the game's launch seed is not fixed.
        autoPlayOptions.seed = options.seed.value_or(1);
        // Headless, quit goes to the director and the background does nothing.
        engine::ScriptTarget headlessTarget;
        // An invitation signs in at once; the title accepts it when it shows.
        if (!options.invite.empty())
            desktop.gameServiceMessage("{\"command\": \"googlelogin\"}");
        // Kept outside the two branches so that the player made inside the lambda lives on through
        // run().
        std::unique_ptr<AutoPlay> autoPlay;
        // Called once the target exists and before run(), which does not return until the game has
        // ended.
        auto startAutoPlay = [&](engine::ScriptTarget& target) {
            if (!options.autoPlay)
                return;
            autoPlay = std::make_unique<AutoPlay>(autoPlayOptions, target);
            autoPlay->start();
        };
        if (options.headless) {
            startAutoPlay(headlessTarget);
            code = application.run(game);
        } else {
            engine::Application::Config windowConfig;
            // `--frames 600` has to be passed on here too: the limit in the headless config does
            // not reach the window.
            windowConfig.maxFrames = options.frames;
            windowConfig.fixedStep = options.fixedStep;
            windowConfig.screenshotFile = options.screenshotFile;
            engine::Application window(windowConfig);
            window.setScript(script);
            startAutoPlay(window);
            code = window.run(game);
        }
        // The automatic player goes before the service is taken away and before `game` is
        // destroyed at the end of the block.
        autoPlay.reset();
        // Signs out and stops its thread before the game goes.
        desktop.setGameService(nullptr);
    }
    // These singletons are not owned by any scope here and are released by hand, after the game
    // and its services. The data folder lock goes later still, when main returns.
    engine::Director::purge();
    engine::HttpClient::destroyInstance();
    engine::FileUtils::destroyInstance();
    return code;
}
