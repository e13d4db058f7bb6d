/*
 * Fetches pictures into the writable path and gets them into their nodes. A request is vetted,
 * then either served from a file already there or handed to the HTTP client with a new downloader
 * as its callback target. Completion writes the file and posts the downloader's notification,
 * whose handler in ImageNotificationCenter places the picture. The registry holds a reference to
 * each downloader until its completion, and clearing the target in the shared placement cancels
 * the placing without stopping the transfer.
 */
#include "ui/ImageDownloader.h"

#include "ui/ImageNotificationCenter.h"
#include "ui/imgstruct.h"

#include "app/AppManager.h"
#include "app/utils.h"

#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <vector>

namespace {

// Downloads under way, each retained.
std::vector<ImageDownloader*>& registry()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static std::vector<ImageDownloader*> running;
    return running;
}

// The name is later appended to the writable path as it stands, so this check has to come before a
// path is built from it.
bool isAcceptable(const char* url, const char* fileName)
{
    if (!url || !*url || !fileName || !*fileName)
        return false;
    std::string address = url;
    return (utils::istartsWith(address, "http://") || utils::istartsWith(address, "https://")) &&
           AppManager::isDownloadFileName(fileName);
}

std::string writablePathOf(const char* fileName)
{
    // An empty result means failure. Without this case the bare file name would be taken as
    // relative to the current folder.
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    return dir.empty() ? std::string() : dir + fileName;
}

} // namespace

ImageDownloader::ImageDownloader(engine::Node* node, bool flag, bool listed)
    : m_node(node), m_flag(flag), m_listed(listed)
{
}

ImageDownloader::~ImageDownloader()
{
    if (m_placement)
        m_placement->release();
}

ImageDownloader* ImageDownloader::SendHttpRequest(const char* url, engine::Node* node, const char* fileName)
{
    // A negative size tells place() to keep the picture's own scale on that axis, which is the
    // case without a node.
    float width = -1.0f;
    float height = -1.0f;
    if (node) {
        width = node->getContentSize().width;
        height = node->getContentSize().height;
    }
    return SendHttpRequest(url, node, fileName, width, height, false, 0.0f, 0.0f, 0.0f, 0.0f, false);
}

ImageDownloader* ImageDownloader::SendHttpRequest(const char* url, engine::Node* node, const char* fileName,
                                                  float width, float height, bool hasPosition, float x, float y,
                                                  float anchorX, float anchorY, bool flag)
{
    if (!isAcceptable(url, fileName))
        return nullptr;
    std::string path = writablePathOf(fileName);
    if (path.empty())
        return nullptr;

    // Autoreleased, so the early return below needs no cleanup. A downloader that keeps the
    // placement has to retain it.
    imgstruct* placement = imgstruct::create();
    placement->fileName = fileName;
    placement->target = node;
    placement->hasPosition = hasPosition;
    placement->x = x;
    placement->y = y;
    placement->anchorX = anchorX;
    placement->anchorY = anchorY;
    placement->width = width;
    placement->height = height;

    // The null returned from here is no failure: the picture may already be in the node. Callers
    // cannot tell it from a refused address.
    if (engine::FileUtils::getInstance()->isFileExist(path)) {
        if (node) {
            if (engine::Sprite* sprite = ImageNotificationCenter::getSpriteFromWriteablePath(fileName))
                ImageNotificationCenter::place(sprite, *placement);
        }
        return nullptr;
    }

    auto* downloader = new ImageDownloader(node, flag, true);
    // Without a node there is nothing to place, so the downloader gets no observer and no
    // placement and only fills the file. The name is kept on both sides: the downloader posts
    // under it, and the placement's handler removes the observer with it.
    if (node) {
        downloader->m_notificationName = ImageNotificationCenter::getInstance()->addObserver();
        placement->notificationName = downloader->m_notificationName;
        placement->retain();
        downloader->m_placement = placement;
    }
    return start(url, fileName, downloader);
}

ImageDownloader* ImageDownloader::SendHttpRequestdown(const char* url, const char* fileName)
{
    if (!isAcceptable(url, fileName))
        return nullptr;
    std::string path = writablePathOf(fileName);
    if (path.empty() || engine::FileUtils::getInstance()->isFileExist(path))
        return nullptr;
    // Not listed, so completion stores the file without calling addDownImgFiles.
    return start(url, fileName, new ImageDownloader(nullptr, false, false));
}

ImageDownloader* ImageDownloader::start(const char* url, const char* fileName, ImageDownloader* downloader)
{
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    // The tag carries the file name to the completion. For a download without a node it is the
    // only record of that name.
    request->setTag(fileName);
    request->setMaxResponseSize(MAX_PICTURE_BYTES);
    // The request keeps the downloader alive until its completion has run.
    request->setResponseCallback(downloader, &ImageDownloader::onHttpRequestCompleted);
    // Completion looks for the downloader in the registry, so it must not run before the push
    // below.
    engine::HttpClient::getInstance()->send(request);
    request->release();
    registry().push_back(downloader); // the creation reference
    return downloader;
}

void ImageDownloader::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    std::vector<ImageDownloader*>& running = registry();
    auto it = std::find(running.begin(), running.end(), this);
    // Taken off the registry first, so runningCount() and later cancellations no longer see it.
    // The reference itself is kept until the last step, because the members are still needed.
    bool owned = it != running.end();
    if (owned)
        running.erase(it);

    bool stored = false;
    if (response && response->isSucceed()) {
        const std::string& tag = response->getHttpRequest()->getTag();
        std::string path = writablePathOf(tag.c_str());
        const std::vector<char>& body = response->getResponseData();
        // Written under a temporary name and renamed: a download cut short
        // never leaves a file that a later launch would take as complete.
        stored = !path.empty() && !body.empty() && engine::FileUtils::writeFileAtomic(path, body.data(), body.size());
        if (stored && m_listed) {
            // The manager may be absent when the download ends. The file then stays on disk
            // unlisted.
            if (AppManager* manager = AppManager::sharedAppManagerIfExists())
                manager->addDownImgFiles(tag.c_str());
        }
    }
    if (!m_notificationName.empty()) {
        ImageNotificationCenter* centre = ImageNotificationCenter::getInstance();
        // On success imageLoaded removes the observer after placing. On failure it never runs, so
        // the observer is removed here instead.
        if (stored && m_placement)
            centre->postNotification(m_notificationName, m_placement);
        else
            centre->removeObserver(m_notificationName);
    }
    // Gives back the creation reference. No member may be used after this.
    if (owned)
        release();
}

void ImageDownloader::setNowArrayNoAvailable()
{
    for (ImageDownloader* downloader : registry())
        setNowArrayNoAvailableObject(downloader);
}

void ImageDownloader::setNowArrayNoAvailableObject(ImageDownloader* downloader)
{
    // Only the target is cleared. The notification is still posted, and imageLoaded then skips the
    // placing but still removes the observer.
    if (downloader && downloader->m_placement)
        downloader->m_placement->target = nullptr;
}

std::size_t ImageDownloader::runningCount()
{
    return registry().size();
}
