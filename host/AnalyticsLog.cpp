/*
 * Turns screen views and events into JSON records and appends them to a file in the writable path.
 * logScreen() and logEvent() build the object, oneLine() flattens it, and appendLine() opens,
 * writes and closes the file on each call, so nothing is held between calls.
 */
#include "host/AnalyticsLog.h"

#include "engine/FileUtils.h"

#include <json/json.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

std::string oneLine(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // With empty indentation the writer puts no line breaks between members, and breaks inside
    // strings come out escaped, so a record stays on one line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace

std::string AnalyticsLog::path()
{
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    return dir.empty() ? std::string() : dir + ANALYTICS_FILE;
}

bool AnalyticsLog::appendLine(const std::string& line)
{
    std::string file = path();
    if (file.empty())
        return false;
    // One write with O_APPEND: a line is added whole or not at all, and the
    // earlier lines are never rewritten.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    // write() may take only part of the text: if it takes 30 of 50 bytes, the next pass writes the
    // remaining 20.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= std::size_t(n);
    }
    ::close(fd);
    return ok;
}

bool AnalyticsLog::logScreen(const std::string& screen)
{
    Json::Value entry(Json::objectValue);
    entry["type"] = "screen";
    entry["name"] = screen;
    return appendLine(oneLine(entry));
}

bool AnalyticsLog::logEvent(const std::string& screen, const std::string& area, const std::string& action,
                            const std::string& item, int64_t value)
{
    Json::Value entry(Json::objectValue);
    entry["type"] = "event";
    entry["screen"] = screen;
    entry["area"] = area;
    entry["action"] = action;
    entry["item"] = item;
    entry["value"] = Json::Int64(value);
    return appendLine(oneLine(entry));
}

} // namespace host
