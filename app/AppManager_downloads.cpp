// AppManager: the list of downloaded pictures, deleted at exit.
#include "app/AppManager.h"

#include "app/BuildConstants.h"
#include "app/GameFiles.h"
#include "app/utils.h"

#include "engine/FileUtils.h"

#include <memory>

namespace {

void scramble(std::string& bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build::FILE_XOR_MASK);
}

std::string readList()
{
    unsigned long length = 0;
    std::unique_ptr<unsigned char[]> data(utils::loadFile(AppManager::DOWNLOAD_LIST_FILE, "rb", &length));
    if (!data)
        return std::string();
    std::string text(reinterpret_cast<const char*>(data.get()), length);
    scramble(text);
    return text;
}

} // namespace

std::string AppManager::writablePathOf(const std::string& name) const
{
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    return dir.empty() ? std::string() : dir + name;
}

bool AppManager::isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

bool AppManager::isDownloadFileName(const std::string& name)
{
    return isPlainFileName(name) && name.find(',') == std::string::npos && !GameFiles::isGameFile(name);
}

void AppManager::addDownImgFiles(const char* name)
{
    // A name that could reach outside the writable path or name one of the
    // game's files is never recorded, and the separator would split it.
    if (!name || !isDownloadFileName(name))
        return;
    std::string text = readList() + name + ",";
    scramble(text);
    utils::saveFile(DOWNLOAD_LIST_FILE, text.data(), static_cast<int>(text.size()));
}

void AppManager::checkDownImgFiles()
{
    std::string listPath = writablePathOf(DOWNLOAD_LIST_FILE);
    if (listPath.empty() || !utils::bExistFile(listPath.c_str()))
        return;
    std::string text = readList();
    std::vector<std::string> names = utils::split(text.data(), ",");
    for (const std::string& name : names) {
        // Only names the downloader may have written are deleted; a damaged or
        // altered list must not remove the save, the settings or anything else.
        if (!isDownloadFileName(name))
            continue;
        engine::FileUtils::removeFile(writablePathOf(name));
    }
    engine::FileUtils::removeFile(listPath);
}
