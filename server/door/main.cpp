// pocketpool-door: the door server of the game's launch exchange, and the
// operator's commands that change its content.
#include "server/door/DoorHttp.h"
#include "server/door/DoorService.h"
#include "server/door/DoorStore.h"

#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Status for a command line that main cannot resolve to a verb and its options; what goes wrong
// inside a verb gives 1 through fail.
constexpr int EXIT_USAGE = 2;

struct Option
{
    const char* name;
    const char* value; // null: a switch
    const char* help;
};

// One row of the command table. main finds the row by name, accepts only the options it lists, and
// hands run the collected values keyed by option name with the dashes, such as "--lang". What run
// returns becomes the exit status.
struct Verb
{
    const char* name;
    const char* summary;
    std::vector<Option> options;
    int (*run)(const std::map<std::string, std::string>& args);
};

// Shared by every verb, so that all of them work on the same store by default. The second help
// line starts with spaces to fall under the help column of printVerbUsage.
const Option DATA_OPTION = {"--data", "DIR",
                            "data folder holding door.sqlite (default $XDG_DATA_HOME/pocketpool-door\n"
                            "                     or ~/.local/share/pocketpool-door)"};

// A variable that is set but empty counts as unset. XDG_DATA_HOME wins over HOME; with neither,
// the folder is relative to the current directory, so the store found then depends on where the
// program is started.
std::string defaultDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/pocketpool-door";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/pocketpool-door";
    return "pocketpool-door-data";
}

// Returns 1 so that a verb can report and leave in one statement, as in "return fail(error)".
int fail(const std::string& message)
{
    std::fprintf(stderr, "pocketpool-door: %s\n", message.c_str());
    return 1;
}

// Opens the store of the --data folder, creating the folder when needed.
bool openStore(const std::map<std::string, std::string>& args, DoorStore& store, int& status)
{
    auto it = args.find("--data");
    std::string folder = it != args.end() ? it->second : defaultDataFolder();
    std::error_code ec;
    // A folder that is already there is no error, and missing parents are created too. The error
    // code overload reports through ec instead of throwing.
    std::filesystem::create_directories(folder, ec);
    std::string error;
    // When the folder could not be made, open is not tried and error is still empty, so the
    // message is built from ec. status is written only on this path; callers start it at 0 and
    // return it when they get false.
    if (ec || !store.open(folder, error)) {
        status = fail(ec ? "cannot create data folder '" + folder + "': " + ec.message() : error);
        return false;
    }
    return true;
}

// An option that was not given and one given as "" both read as empty. Where the difference
// matters, as for a switch, callers ask args.count instead.
std::string arg(const std::map<std::string, std::string>& args, const char* name)
{
    auto it = args.find(name);
    return it == args.end() ? std::string() : it->second;
}

// The whole text must be a decimal number: "-3600" passes, while "", "+5", " 5", "5x" and anything
// beyond 64 bits fail. After "5x" value may already hold 5, so it is to be used only on true.
bool parseInt(const std::string& text, int64_t& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A name that changes with the picture: the game never fetches a name twice.
std::string pictureName(const std::string& language, const std::string& bytes)
{
    // Each byte is mixed in by xor and a multiplication that wraps at 64 bits, so both the bytes
    // and their order count. The same picture set again keeps its name. unsigned char keeps bytes
    // above 127 from being sign-extended before the xor.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    // The language is part of the name, so one picture used for two languages gets two names. The
    // hash is padded to 16 hex digits.
    std::snprintf(name, sizeof name, "notice-%s-%016llx.png", language.c_str(), static_cast<unsigned long long>(hash));
    return name;
}

// Checks every option and the key before it opens the store, so a mistyped option does not create
// a data folder. Options that are not given leave the defaults of DoorHttpOptions for port,
// threads and host.
int serve(const std::map<std::string, std::string>& args)
{
    DoorHttpOptions options;
    int64_t number = 0;
    if (args.count("--port")) {
        // The range is tested only after the parse succeeded, and it makes the cast to int below
        // exact. Port 0 is allowed and asks for any free port.
        if (!parseInt(arg(args, "--port"), number) || number < 0 || number > 65535)
            return fail("--port needs a number from 0 to 65535, not '" + arg(args, "--port") + "'");
        options.port = static_cast<int>(number);
    }
    if (args.count("--threads")) {
        if (!parseInt(arg(args, "--threads"), number) || number < 1 || number > 1024)
            return fail("--threads needs a number from 1 to 1024, not '" + arg(args, "--threads") + "'");
        options.threads = static_cast<int>(number);
    }
    if (args.count("--host"))
        options.host = arg(args, "--host");
    options.certFile = arg(args, "--cert");
    options.keyFile = arg(args, "--key");
    // Differs when exactly one of the two is given. Both empty passes, and so do both set.
    if (options.certFile.empty() != options.keyFile.empty())
        return fail("--cert and --key go together");
    options.publicUrl = arg(args, "--public-url");
    if (!options.publicUrl.empty() && !DoorSettings::isValidAddress(options.publicUrl))
        return fail("--public-url needs http://HOST[:PORT] or https://HOST[:PORT]");
    // Cut so that a path beginning with a slash can be appended without doubling it.
    if (!options.publicUrl.empty() && options.publicUrl.back() == '/')
        options.publicUrl.pop_back();
    options.portFile = arg(args, "--port-file");

    const char* key = std::getenv(DoorSettings::KEY_ENV);
    // An unset or empty variable is fine and leaves the choice to DoorSettings::key(). A malformed
    // key stops the start with a message, rather than running a server under a key the operator
    // did not intend.
    if (key && *key && !door::isValidKey(key))
        return fail(std::string(DoorSettings::KEY_ENV) + " must be 16 printable ASCII characters");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    // The time comes in as a function, so the service can run on another clock, as the fuzz target
    // does with a fixed one. store and service live on this stack frame until runDoorHttp returns,
    // and its result is the exit status.
    DoorService service(store, DoorSettings::key(), DoorSettings::gameId(),
                        [] { return static_cast<int64_t>(std::time(nullptr)); });
    return runDoorHttp(service, store, options);
}

// The picture is read and checked before the store is opened, so an unreadable or wrong file
// changes nothing there.
int noticeSet(const std::map<std::string, std::string>& args)
{
    std::string language = arg(args, "--lang");
    std::string text = arg(args, "--text");
    std::string picturePath = arg(args, "--picture");
    if (language.empty())
        return fail("notice-set needs --lang CODE");
    if (text.empty() && picturePath.empty())
        return fail("notice-set needs --text TEXT, --picture FILE or both (notice-clear removes a notice)");
    std::string bytes;
    if (!picturePath.empty()) {
        std::ifstream in(picturePath, std::ios::binary);
        if (!in)
            return fail("cannot read picture '" + picturePath + "'");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Compares the eight bytes of the PNG signature. A shorter file, even an empty one,
        // compares unequal and is refused, so from here on empty bytes can only mean that no
        // --picture was given.
        if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
            return fail("'" + picturePath + "' is not a PNG picture");
    }
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    std::string error;
    // Name and bytes are empty together or filled together; a notice with text alone passes both
    // empty.
    std::string name = bytes.empty() ? std::string() : pictureName(language, bytes);
    if (!store.setNotice(language, text, name, bytes, error))
        return fail(error);
    std::printf("notice %s set%s%s\n", language.c_str(), name.empty() ? "" : ", picture ", name.c_str());
    return 0;
}

int noticeClear(const std::map<std::string, std::string>& args)
{
    if (arg(args, "--lang").empty())
        return fail("notice-clear needs --lang CODE");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    std::string error;
    return store.clearNotice(arg(args, "--lang"), error) ? 0 : fail(error);
}

int noticeList(const std::map<std::string, std::string>& args)
{
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    // Tab-separated, one notice a line, with "-" where the text or the picture is absent.
    for (const DoorStore::Notice& notice : store.notices())
        std::printf("%s\ttext: %s\tpicture: %s\n", notice.language.c_str(),
                    notice.text.empty() ? "-" : notice.text.c_str(),
                    notice.picture.empty() ? "-" : notice.picture.c_str());
    return 0;
}

// The gift's JSON goes to the store as typed; a refusal comes back in error. On success idx holds
// the number of the new gift, the same one gift-list prints.
int giftAdd(const std::map<std::string, std::string>& args)
{
    if (arg(args, "--device").empty() || arg(args, "--gift").empty())
        return fail("gift-add needs --device ID and --gift JSON");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    int64_t idx = 0;
    std::string error;
    if (!store.addGift(arg(args, "--device"), arg(args, "--gift"), idx, error))
        return fail(error);
    std::printf("gift %lld for %s\n", static_cast<long long>(idx), arg(args, "--device").c_str());
    return 0;
}

int giftList(const std::map<std::string, std::string>& args)
{
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    for (const DoorStore::Gift& gift : store.gifts(arg(args, "--device"))) {
        // taken is tested first, so a gift with both marks shows as taken. With neither mark it is
        // still waiting for the device's launch.
        const char* state = gift.taken ? "taken" : gift.offered ? "offered" : "waiting";
        std::printf("%lld\t%s\t%s\t%s\n", static_cast<long long>(gift.idx), gift.device.c_str(), state,
                    gift.description.c_str());
    }
    std::string welcome = store.welcomeGift();
    std::printf("welcome gift: %s\n", welcome.empty() ? "none" : welcome.c_str());
    return 0;
}

// Removing the gift takes the explicit word "none", so a forgotten --gift is an error and cannot
// clear it. The store is given an empty string for it, which gift-list shows as "none" again.
int giftWelcome(const std::map<std::string, std::string>& args)
{
    std::string gift = arg(args, "--gift");
    if (gift.empty())
        return fail("gift-welcome needs --gift JSON (or --gift none)");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    std::string error;
    return store.setWelcomeGift(gift == "none" ? "" : gift, error) ? 0 : fail(error);
}

// --clear is a switch stored with an empty value, so only args.count can see it. When both --clear
// and --json are given, --clear wins and the JSON is ignored.
int varsSet(const std::map<std::string, std::string>& args)
{
    std::string market = arg(args, "--market");
    std::string json = arg(args, "--json");
    if (market.empty() || (json.empty() && !args.count("--clear")))
        return fail("vars-set needs --market kr|jp|us and --json OBJECT (or --clear)");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    std::string error;
    return store.setGameVars(market, args.count("--clear") ? "" : json, error) ? 0 : fail(error);
}

int varsList(const std::map<std::string, std::string>& args)
{
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    for (const auto& [market, json] : store.gameVars())
        std::printf("%s\t%s\n", market.c_str(), json.c_str());
    std::printf("clock shift: %lld s\n", static_cast<long long>(store.clockShift()));
    return 0;
}

// Without --shift the text is empty and parseInt refuses it, so the shift is never set to 0 by
// omission. Zero and negative values pass: -18000 is five hours behind UTC.
int clockSet(const std::map<std::string, std::string>& args)
{
    int64_t shift = 0;
    if (!parseInt(arg(args, "--shift"), shift))
        return fail("clock-set needs --shift SECONDS (a whole number, e.g. 32400)");
    DoorStore store;
    int status = 0;
    if (!openStore(args, store, status))
        return status;
    std::string error;
    return store.setClockShift(shift, error) ? 0 : fail(error);
}

// This table drives the dispatch in main, the check of options and both help texts. An option a
// verb reads has to be listed in its row, or main refuses it before the verb runs; a null value
// makes it a switch that takes no argument.
const std::vector<Verb>& verbs()
{
    // Built on the first call and kept until exit, so the pointers main takes to a verb and its
    // options stay valid.
    static const std::vector<Verb> list = {
        {"serve",
         "answer the game's requests and serve the notice pictures",
         {DATA_OPTION,
          {"--port", "N", "port to listen on (default 18480; 0: any free port)"},
          {"--host", "ADDR", "address to listen on (default 127.0.0.1)"},
          {"--cert", "FILE", "TLS certificate (PEM); with --key the server speaks HTTPS"},
          {"--key", "FILE", "TLS private key (PEM)"},
          {"--public-url", "URL", "address the pictures are announced under (default: as the game reached us)"},
          {"--threads", "N", "connections served at once (default 64)"},
          {"--port-file", "FILE", "write the port to FILE once listening"}},
         serve},
        {"notice-set",
         "set the notice of one language: a text, a picture, or both (the game shows the text first)",
         {DATA_OPTION,
          {"--lang", "CODE",
           "notice language: en, ko, ja, or a device language's first two letters\n"
           "                     (ru, de, ...; zh_cn: simplified Chinese); the others read en"},
          {"--text", "TEXT", "notice text ('|' breaks the line; at most 600 bytes)"},
          {"--picture", "FILE", "PNG picture, about 448 x 605"}},
         noticeSet},
        {"notice-clear",
         "remove the notice of one language",
         {DATA_OPTION, {"--lang", "CODE", "language code"}},
         noticeClear},
        {"notice-list", "list the notices", {DATA_OPTION}, noticeList},
        {"gift-add",
         "address a gift to one device, paid once on its next launch",
         {DATA_OPTION,
          {"--device", "ID", "the device id the game reports (its data folder's device_id)"},
          {"--gift", "JSON", "e.g. {\"heart\": 5, \"move\": 2}; keys win, lose, heart, move, quest, reset"}},
         giftAdd},
        {"gift-list",
         "list gifts with their state (waiting, offered, taken) and the welcome gift",
         {DATA_OPTION, {"--device", "ID", "only this device's gifts"}},
         giftList},
        {"gift-welcome",
         "set the gift a device receives once on its first launch",
         {DATA_OPTION, {"--gift", "JSON", "gift as for gift-add, or 'none'"}},
         giftWelcome},
        {"vars-set",
         "set the game variables of one market",
         {DATA_OPTION,
          {"--market", "M", "kr, jp or us"},
          {"--json", "OBJECT", "e.g. {\"version\": 36, \"heartchargemin\": 15, \"crosson\": \"N\"}"},
          {"--clear", nullptr, "remove the market's variables"}},
         varsSet},
        {"vars-list", "list the game variables and the clock shift", {DATA_OPTION}, varsList},
        {"clock-set",
         "set the reported clock's shift from UTC",
         {DATA_OPTION, {"--shift", "SECONDS", "e.g. 32400 for UTC+9 (the default)"}},
         clockSet},
    };
    return list;
}

void printUsage(std::FILE* out)
{
    std::fputs("usage: pocketpool-door VERB [options]   (pocketpool-door VERB --help: its options)\n"
               "The door server of pocketpool: notices, gifts, game variables and the clock.\n"
               "The door key comes from $POCKETPOOL_DOOR_KEY, else the build's.\nverbs:\n",
               out);
    for (const Verb& verb : verbs())
        std::fprintf(out, "  %-14s %s\n", verb.name, verb.summary);
}

void printVerbUsage(const Verb& verb, std::FILE* out)
{
    std::fprintf(out, "usage: pocketpool-door %s [options]\n%s\n", verb.name, verb.summary);
    for (const Option& option : verb.options) {
        // Joins name and placeholder, "--port N" for instance, so that the padding applies to both
        // together. A switch shows its name alone.
        std::string left = std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
        std::fprintf(out, "  %-18s %s\n", left.c_str(), option.help);
    }
    // Added here because main handles --help itself and no row lists it.
    std::fprintf(out, "  %-18s %s\n", "--help", "show this text");
}

} // namespace

int main(int argc, char** argv)
{
    // Help that was asked for goes to stdout with status 0; the same text after a mistake goes to
    // stderr with status 2, so scripts can tell them apart.
    if (argc < 2) {
        printUsage(stderr);
        return EXIT_USAGE;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    const Verb* verb = nullptr;
    for (const Verb& candidate : verbs())
        if (name == candidate.name)
            verb = &candidate;
    if (!verb) {
        std::fprintf(stderr, "pocketpool-door: unknown verb '%s'\n", name.c_str());
        printUsage(stderr);
        return EXIT_USAGE;
    }
    // Filled by the loop below and passed to the verb once the whole command line has been
    // accepted, so a mistake in the last option still prevents any change.
    std::map<std::string, std::string> args;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        // Ends the program before the verb runs, whatever options came earlier. As the value of an
        // option it is plain text: "--text --help" sets that text.
        if (option == "--help" || option == "-h") {
            printVerbUsage(*verb, stdout);
            return 0;
        }
        const Option* known = nullptr;
        for (const Option& candidate : verb->options)
            if (option == candidate.name)
                known = &candidate;
        if (!known) {
            std::fprintf(stderr, "pocketpool-door %s: unknown option '%s'\n", verb->name, option.c_str());
            printVerbUsage(*verb, stderr);
            return EXIT_USAGE;
        }
        // The next argument is taken as the value whatever it looks like, which is what lets
        // "--shift -18000" through. If an option is repeated, the last value stays.
        if (known->value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pocketpool-door %s: %s needs %s\n", verb->name, option.c_str(), known->value);
                return EXIT_USAGE;
            }
            args[option] = argv[++i];
        } else {
            args[option] = "";
        }
    }
    return verb->run(args);
}
