/*
 * Turns the argument list into a checked SimArgs without opening any file. parse() looks for a
 * help request, picks the command, then reads option and value pairs through helpers that accept a
 * text only when all of it is a number. Rules that span several options are checked after the
 * loop, when their order no longer matters. The first problem ends parsing with a record that
 * carries just the error text.
 */
#include "physics/sim/SimArgs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
constexpr float SPIN_RADIUS = 56.0f; // the spin point never leaves this circle

// Succeeds when the whole text is one finite number, so "1.5x", "nan" and "inf" are refused; out
// is left alone on failure.
bool parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool parsePair(const std::string& text, float& x, float& y)
{
    // Splits at the first comma: "1,2,3" fails because "2,3" is not a number. When the second half
    // is bad, x has already been written, so the caller must drop the record.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    return parseFloat(text.substr(0, comma), x) && parseFloat(text.substr(comma + 1), y);
}

bool parseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The bounds keep the cast to int in range where long has 64 bits.
    if (errno != 0 || end != text.c_str() + text.size() || v < -2147483647L || v > 2147483647L)
        return false;
    out = int(v);
    return true;
}

SimArgs fail(std::string message)
{
    // Starts from a fresh record, so options read before the error do not reach the caller.
    SimArgs bad;
    bad.error = std::move(message);
    return bad;
}
} // namespace

SimArgs SimArgs::parse(const std::vector<std::string>& args)
{
    SimArgs out;
    if (args.empty())
        return fail("no command given");
    // Help is looked for in all arguments before the command is checked, so it wins even over an
    // unknown command.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            out.command = Command::Help;
            return out;
        }

    const std::string& command = args[0];
    if (command == "shot")
        out.command = Command::Shot;
    else if (command == "bench")
        out.command = Command::Bench;
    else if (command == "replay")
        out.command = Command::Replay;
    else
        return fail("unknown command '" + command + "'");

    // Returns before the option loop, which therefore handles shot and bench alone.
    if (out.command == Command::Replay) {
        if (args.size() != 2 || args[1].empty())
            return fail("replay takes one record file");
        out.recordFile = args[1];
        return out;
    }

    bool hasGame = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (i + 1 >= args.size())
            return fail("option " + opt + " needs a value");
        // Takes the next argument as it is, so a value may start with a dash, as in "--dir -1,0".
        // A repeated option overwrites the earlier value.
        const std::string& value = args[++i];

        if (out.command == Command::Shot) {
            if (opt == "--game") {
                if (value == "8ball")
                    out.gameKind = 0;
                else if (value == "9ball")
                    out.gameKind = 1;
                else
                    return fail("--game must be 8ball or 9ball");
                hasGame = true;
            } else if (opt == "--cue") {
                if (!parsePair(value, out.cueX, out.cueY))
                    return fail("--cue needs X,Y (finite numbers)");
            } else if (opt == "--dir") {
                if (!parsePair(value, out.dirX, out.dirY))
                    return fail("--dir needs DX,DY (finite numbers)");
                if (out.dirX == 0.0f && out.dirY == 0.0f)
                    return fail("--dir must not be 0,0");
                out.hasDir = true;
            } else if (opt == "--at") {
                if (!parsePair(value, out.atX, out.atY))
                    return fail("--at needs X,Y (finite numbers)");
                out.hasAt = true;
            } else if (opt == "--power") {
                if (!parseFloat(value, out.power) || out.power < 0.0f || out.power > 100.0f)
                    return fail("--power must be a number from 0 to 100");
                out.hasPower = true;
            } else if (opt == "--spin") {
                if (!parsePair(value, out.spinX, out.spinY))
                    return fail("--spin needs SX,SY (finite numbers)");
                // The limit is on the distance from the centre: 40,40 is about 56.6 away and is
                // refused, while 39,40 is about 55.9 and passes.
                if (std::hypot(out.spinX, out.spinY) > SPIN_RADIUS)
                    return fail("--spin must lie within 56 px of the centre");
            } else
                return fail("unknown option '" + opt + "' for shot");
        } else {
            if (opt == "--shots") {
                out.shotsFile = value;
                if (value.empty())
                    return fail("--shots needs a file name");
            } else if (opt == "--reps") {
                if (!parseInt(value, out.reps) || out.reps < 1 || out.reps > 10000)
                    return fail("--reps must be a whole number from 1 to 10000");
            } else if (opt == "--threads") {
                if (!parseInt(value, out.threads) || out.threads < 1 || out.threads > 1024)
                    return fail("--threads must be a whole number from 1 to 1024");
            } else
                return fail("unknown option '" + opt + "' for bench");
        }
    }

    if (out.command == Command::Shot) {
        if (!hasGame)
            return fail("shot needs --game");
        // Equal flags mean that both or neither were given.
        if (out.hasDir == out.hasAt)
            return fail("shot needs exactly one of --dir and --at");
        if (!out.hasPower)
            return fail("shot needs --power");
        // Has to wait until here because --cue may come after --at; without --cue the default
        // position is compared.
        if (out.hasAt && out.atX == out.cueX && out.atY == out.cueY)
            return fail("--at must differ from the cue position");
    }
    return out;
}
