/*
 * Decides by name which files belong to the game and clears away temporaries of interrupted
 * writes. isGameFile and removeStaleTemporaries share the list in names() and the test in
 * isTemporaryOf, so a file added to the list is covered by both.
 */
#include "app/GameFiles.h"

#include "app/AppManager.h"
#include "app/SaveDataFile.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "host/DeviceInfo.h"
#include "host/MqttGameService.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace GameFiles {

namespace {

// The name mkstemp gives a temporary of `file`: six letters or digits after ".tmp".
bool isTemporaryOf(const std::string& name, const std::string& file)
{
    const std::string stem = file + ".tmp";
    // The exact length keeps longer names out: for "a.dat" the stem "a.dat.tmp" has 9 characters,
    // so only names of 15 can match. It also ensures that the loop below checks six characters.
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        // isalnum is undefined for negative values other than EOF, hence the cast for bytes above
        // 0x7f.
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

} // namespace

const std::vector<std::string>& names()
{
    static const std::vector<std::string> files = {SaveDataFile::FILE_NAME, engine::UserDefault::FILE_NAME,
                                                   host::DeviceInfo::DEVICE_ID_FILE, AppManager::DOWNLOAD_LIST_FILE,
                                                   host::MqttGameService::TOKEN_FILE};
    return files;
}

bool isGameFile(const std::string& name)
{
    for (const std::string& file : names()) {
        if (name == file || isTemporaryOf(name, file))
            return true;
    }
    return false;
}

// Call it only while none of these files is being written: a temporary still in use looks the same
// as a stale one and would be deleted.
int removeStaleTemporaries()
{
    const std::string& folder = engine::FileUtils::getInstance()->getWritablePath();
    if (folder.empty())
        return 0;
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened or read further ends the loop through ec, and the count so
    // far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // scan.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        for (const std::string& file : names()) {
            // Only a successful deletion counts; after it the entry is gone, so the other names
            // need no test.
            if (isTemporaryOf(name, file) && engine::FileUtils::removeFile(it->path().string())) {
                ++removed;
                break;
            }
        }
    }
    return removed;
}

} // namespace GameFiles
