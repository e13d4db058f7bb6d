// One picture fetched over HTTP into the writable path, and optionally placed
// in a node once it is there. A file already present is used at once and never
// fetched again. Screens cancel their placements before they go away; the
// downloads still finish and are stored. Main thread only.
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
class Node;
} // namespace engine
class imgstruct;

class ImageDownloader : public engine::Ref
{
public:
    // Largest picture accepted, in bytes.
    static constexpr std::size_t MAX_PICTURE_BYTES = 8u << 20;

    // As below, scaled to node's content size (own size without a node), no
    // position, flag 0.
    static ImageDownloader* SendHttpRequest(const char* url, engine::Node* node, const char* fileName);
    // Places the picture of fileName in node (when given), fetching it from url
    // first unless the writable path already has it. The running downloader,
    // or null when nothing is fetched. Only http(s) addresses and plain file
    // names (no folders, no "..", none of the game's own files) are taken.
    static ImageDownloader* SendHttpRequest(const char* url, engine::Node* node, const char* fileName, float width,
                                            float height, bool hasPosition, float x, float y, float anchorX,
                                            float anchorY, bool flag);
    // Fetches url into fileName unless it exists; nothing is placed or listed.
    static ImageDownloader* SendHttpRequestdown(const char* url, const char* fileName);

    // Cancels the placement of every running download / of one.
    static void setNowArrayNoAvailable();
    static void setNowArrayNoAvailableObject(ImageDownloader* downloader);
    // Downloads under way.
    static std::size_t runningCount();

    const std::string& getNotificationName() const { return m_notificationName; }
    imgstruct* getPlacement() const { return m_placement; }
    bool getFlag() const { return m_flag; }

private:
    ImageDownloader(engine::Node* node, bool flag, bool listed);
    ~ImageDownloader() override;

    static ImageDownloader* start(const char* url, const char* fileName, ImageDownloader* downloader);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    std::string m_notificationName;
    engine::Node* m_node = nullptr; // not retained
    bool m_flag = false;
    bool m_listed = false;            // recorded in the download list when stored
    imgstruct* m_placement = nullptr; // retained
};
