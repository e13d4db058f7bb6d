/*
 * Turns a script text into a list of steps, whole or not at all. loadFile reads a bounded amount
 * from disk and hands it to parse, which splits the text into lines, skips blank and comment lines
 * and passes the others to parseStep. That finds the first word in a table, checks the number of
 * values and converts them. A failure message grows on its way out: parse adds the line number,
 * loadFile the path. Steps gather in a local list and reach m_steps once the last line has parsed.
 */
#include "engine/InputScript.h"

#include <charconv>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

namespace engine {

namespace {

// The words are views into the caller's line, so they hold only while that line lives unchanged. A
// blank line gives an empty list.
std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A word of the script for a message: long ones are cut.
std::string quoted(std::string_view word)
{
    constexpr std::size_t LONGEST = 40;
    if (word.size() <= LONGEST)
        return "'" + std::string(word) + "'";
    return "'" + std::string(word.substr(0, LONGEST)) + "...' (" + std::to_string(word.size()) + " characters)";
}

std::string tooLarge(std::size_t size)
{
    return "too large (" + std::to_string(size) + " bytes; a script has at most " +
           std::to_string(InputScript::MAX_BYTES) + ")";
}

// The whole word must be used up, so "12px" is refused. from_chars also reads "inf" and "nan",
// hence the isfinite test. `out` is written on success alone.
bool parseCoordinate(std::string_view word, float& out)
{
    float value = 0.0f;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Being unsigned, "-1" is refused; "1.5" stops at the point and is refused as well. Overflow shows
// up in `ec`.
bool parseFrames(std::string_view word, uint64_t& out)
{
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value > InputScript::MAX_FRAMES)
        return false;
    out = value;
    return true;
}

struct Syntax
{
    const char* name;
    InputScript::Kind kind;
    // Words expected after the name. SHOT's count is not compared, since parseStep handles that
    // kind earlier.
    std::size_t arguments;
};

const Syntax SYNTAX[] = {
    {"wait", InputScript::Kind::WAIT, 1},
    {"down", InputScript::Kind::DOWN, 2},
    {"move", InputScript::Kind::MOVE, 2},
    {"up", InputScript::Kind::UP, 2},
    {"tap", InputScript::Kind::TAP, 2},
    {"drag", InputScript::Kind::DRAG, 5},
    {"wheel", InputScript::Kind::WHEEL, 3},
    {"back", InputScript::Kind::BACK, 0},
    {"background", InputScript::Kind::BACKGROUND, 0},
    {"foreground", InputScript::Kind::FOREGROUND, 0},
    {"shot", InputScript::Kind::SHOT, 1},
    {"quit", InputScript::Kind::QUIT, 0},
};

// Fills `step` from the words of one line; false with `error` set.
bool parseStep(std::string_view line, InputScript::Step& step, std::string& error)
{
    // The line must hold at least one word, or words[0] reads past the end; parse skips blank
    // lines before calling.
    std::vector<std::string_view> words = splitWords(line);
    const Syntax* syntax = nullptr;
    for (const Syntax& s : SYNTAX) {
        if (words[0] == s.name)
            syntax = &s;
    }
    if (!syntax) {
        error = "unknown step " + quoted(words[0]);
        return false;
    }
    step.kind = syntax->kind;
    if (syntax->kind == InputScript::Kind::SHOT) {
        // The file name is the rest of the line, spaces included.
        std::size_t at = line.find(words[0]) + words[0].size();
        // Cut from the line rather than joined from the words, so inner runs of spaces survive:
        // "shot  my pic.png " gives "my pic.png".
        std::string_view rest = line.substr(at);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.remove_suffix(1);
        if (rest.empty()) {
            error = "shot needs a file name";
            return false;
        }
        step.file = std::string(rest);
        return true;
    }
    // "tap 10" has two words, so 1 is compared with 2 and the message reads "tap takes 2 values,
    // not 1".
    if (words.size() - 1 != syntax->arguments) {
        error = std::string(syntax->name) + " takes " + std::to_string(syntax->arguments) + " value" +
                (syntax->arguments == 1 ? "" : "s") + ", not " + std::to_string(words.size() - 1);
        return false;
    }
    auto coordinate = [&](std::size_t index, float& out) {
        if (!parseCoordinate(words[index], out)) {
            error = "bad number " + quoted(words[index]);
            return false;
        }
        if (std::fabs(out) > InputScript::MAX_COORDINATE) {
            error = "coordinate " + quoted(words[index]) + " out of range (-100000 to 100000)";
            return false;
        }
        return true;
    };
    // A drag needs at least one frame, while "wait 0" is accepted.
    auto frames = [&](std::size_t index, bool positive) {
        if (parseFrames(words[index], step.frames) && (!positive || step.frames > 0))
            return true;
        error = "bad frame count " + quoted(words[index]) + " (a whole number" + (positive ? " from 1" : "") +
                " up to " + std::to_string(InputScript::MAX_FRAMES) + ")";
        return false;
    };
    switch (syntax->kind) {
    case InputScript::Kind::WAIT:
        return frames(1, false);
    case InputScript::Kind::DOWN:
    case InputScript::Kind::MOVE:
    case InputScript::Kind::UP:
    case InputScript::Kind::TAP:
        // The && chain stops at the first bad value, so the message names that one.
        return coordinate(1, step.from.x) && coordinate(2, step.from.y);
    case InputScript::Kind::DRAG:
        return coordinate(1, step.from.x) && coordinate(2, step.from.y) && coordinate(3, step.to.x) &&
               coordinate(4, step.to.y) && frames(5, true);
    // The notches pass through the coordinate check too and share its limit and its messages.
    case InputScript::Kind::WHEEL:
        return coordinate(1, step.from.x) && coordinate(2, step.from.y) && coordinate(3, step.notches);
    default:
        return true;
    }
}

} // namespace

bool InputScript::parse(const std::string& text, std::string& error)
{
    // Cleared before any check, so a refused text leaves no steps of an earlier one behind.
    m_steps.clear();
    if (text.size() > MAX_BYTES) {
        error = tooLarge(text.size());
        return false;
    }
    // Editors on some systems start a text with a byte-order mark.
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    std::vector<Step> steps;
    std::istringstream in(text.compare(0, BOM.size(), BOM) == 0 ? text.substr(BOM.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches the line in an
        // editor.
        ++number;
        // Lines ending in CR LF keep the CR after getline; left in place, it would make "quit" an
        // unknown step.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string_view> words = splitWords(line);
        // '#' counts just at the start of the first word. In "tap 1 2 # x" it is an ordinary word,
        // and the line fails with 4 values.
        if (words.empty() || words[0].front() == '#')
            continue;
        Step step;
        step.line = number;
        std::string message;
        if (!parseStep(line, step, message)) {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
        steps.push_back(std::move(step));
    }
    m_steps = std::move(steps);
    return true;
}

bool InputScript::loadFile(const std::string& path, std::string& error)
{
    m_steps.clear();
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ec))
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot read " + path;
        return false;
    }
    // Read no further than one byte past the limit.
    std::string text(MAX_BYTES + 1, '\0');
    // A file shorter than the buffer ends the read early; gcount tells how many bytes came, and
    // the text is cut to that.
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (text.size() > MAX_BYTES) {
        // The text holds at most one byte over the limit, so the true size is asked for; if that
        // fails, the bytes read are reported.
        std::uintmax_t size = std::filesystem::file_size(path, ec);
        error = path + ": " + tooLarge(ec ? text.size() : std::size_t(size));
        return false;
    }
    if (!parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace engine
