/*
 * Keeps match records as files in one folder, using the names themselves as the index. A new name
 * is built from the UTC time and a counter, so sorting by name gives age order, and trimming
 * relies on that order to drop the oldest. Each successful save ends with a trim, which also
 * clears out abandoned temporary files.
 */
#include "match/MatchRecordStore.h"

#include "engine/FileUtils.h"
#include "replay/MatchRecordFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr const char* PREFIX = "match-";
constexpr const char* SUFFIX = ".json";
constexpr auto STALE_TEMP = std::chrono::minutes(10);

bool isRecordName(const std::string& name)
{
    // Prefix and suffix take 11 characters, so at least one must stand between them; the length
    // test also keeps size() - 5 from wrapping.
    return name.size() > 11 && name.rfind(PREFIX, 0) == 0 && name.compare(name.size() - 5, 5, SUFFIX) == 0;
}

// A temporary file a killed writer left behind: "match-....json.tmpXXXXXX".
bool isTempName(const std::string& name)
{
    const size_t at = name.rfind(".json.tmp");
    // The 15 is the 9 characters of ".json.tmp" plus a 6-character ending.
    return name.rfind(PREFIX, 0) == 0 && at != std::string::npos && name.size() == at + 15;
}
} // namespace

MatchRecordStore::MatchRecordStore(std::string folder) : dir(std::move(folder)) {}

std::string MatchRecordStore::pathOf(const std::string& name) const
{
    return (fs::path(dir) / name).string();
}

std::string MatchRecordStore::newName() const
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // One past the highest number of this second, so a newer game never takes
    // the name of one trimmed away and sorts before the records it follows.
    const std::string stem = std::string(PREFIX) + stamp + "-";
    int highest = 0;
    for (const std::string& name : list())
        if (name.rfind(stem, 0) == 0)
            highest = std::max(highest, std::atoi(name.c_str() + stem.size()));
    // If 001 and 003 exist for this second, the result is 004; the gap is not reused. A folder not
    // yet made lists as empty and gives 001.
    char number[16];
    std::snprintf(number, sizeof number, "%03d", highest + 1);
    return stem + number + SUFFIX;
}

bool MatchRecordStore::save(const std::string& name, const MatchRecord& record) const
{
    // Refusing a slash keeps the file directly in the folder, and the name test ensures that list
    // and trim will find it.
    if (!isRecordName(name) || name.find('/') != std::string::npos)
        return false;
    std::error_code ec;
    // An error here is not reported by itself; the write that follows then fails and save returns
    // false before anything is trimmed.
    fs::create_directories(dir, ec);
    if (!engine::FileUtils::writeStringAtomic(pathOf(name), MatchRecordFile::toText(record)))
        return false;
    trim();
    return true;
}

std::vector<std::string> MatchRecordStore::list() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isRecordName(name) && it->is_regular_file(ec))
            names.push_back(name);
    }
    // Directory iteration has no defined order, and both newest and oldest are judged by position
    // in this list.
    std::sort(names.begin(), names.end());
    return names;
}

void MatchRecordStore::trim() const
{
    const std::vector<std::string> names = list();
    // Adding KEEP to i avoids an unsigned wrap when there are fewer names. With 52 records,
    // indexes 0 and 1 are removed.
    for (size_t i = 0; i + KEEP < names.size(); ++i)
        engine::FileUtils::removeFile(pathOf(names[i]));
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code timeError;
        const auto written = it->last_write_time(timeError);
        // A younger temporary file may belong to a write still in progress, so it is left, as is
        // one whose time cannot be read.
        if (isTempName(name) && !timeError && now - written > STALE_TEMP)
            engine::FileUtils::removeFile(it->path().string());
    }
}
