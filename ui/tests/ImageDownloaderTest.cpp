// Remote pictures: fetched once into the writable path, placed in the node
// that asked for them unless the placement was cancelled.
#include "app/tests/LoopbackHttp.h"
#include "app/tests/ShellFixture.h"

#include "ui/ImageDownloader.h"
#include "ui/ImageNotificationCenter.h"
#include "ui/imgstruct.h"

#include "engine/Node.h"
#include "engine/Sprite.h"

#include <atomic>
#include <filesystem>

namespace {

// Runs the downloader against a local server whose answer depends on the picture name: an error,
// an oversized body, a broken transfer or a good picture. `served` counts the requests that
// arrived, which is how a test proves that the network was or was not used.
class ImageDownloaderTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Creates the manager up front. Tests purge it later to act out an exit, which deletes the
        // files on its download list.
        AppManager::sharedAppManager();
        // The pattern takes exactly one path segment after /pictures/, and matches[1] is that
        // name.
        server.server().Get(R"(/pictures/([^/]+))", [this](const httplib::Request& request, httplib::Response& answer) {
            ++served;
            std::string name = request.matches[1];
            if (name == "missing.png") {
                answer.status = 404;
                return;
            }
            if (name == "huge.png") {
                // One byte over the cap is the smallest body that has to be refused.
                answer.set_content(std::string(ImageDownloader::MAX_PICTURE_BYTES + 1, 'x'), "image/png");
                return;
            }
            if (name == "cut.png") {
                // Promises more than it sends, then hangs up.
                std::string half = pngBytes(200, 100);
                // The announced length is twice what is sent. The first call, at offset 0, writes
                // the half; the next sees an offset above 0 and returns false, which breaks the
                // connection off. `half` is captured by value because the provider runs after this
                // handler has returned.
                answer.set_content_provider(half.size() * 2, "image/png",
                                            [half](size_t offset, size_t, httplib::DataSink& sink) {
                                                if (offset > 0)
                                                    return false;
                                                sink.write(half.data(), half.size());
                                                return true;
                                            });
                return;
            }
            // Every other name gets the same 200 x 100 picture, the size behind the scale factors
            // expected below.
            answer.set_content(pngBytes(200, 100), "image/png");
        });
        ASSERT_TRUE(server.start());
    }

    void TearDown() override
    {
        // The server stops first, then pending placements are cancelled, and only then do the
        // client and the notification center go. The base fixture is torn down last.
        server.stop();
        ImageDownloader::setNowArrayNoAvailable();
        engine::HttpClient::destroyInstance();
        ImageNotificationCenter::purgeInstance();
        ShellFixture::TearDown();
    }

    std::string picture(const std::string& name) { return server.url("/pictures/" + name); }

    // Files of the writable path other than the settings store.
    std::vector<std::string> dataFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir + "data"))
            if (entry.path().filename() != engine::UserDefault::FILE_NAME)
                names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to make the result
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    LoopbackHttp server;
    // Atomic because the server's handler counts on its own thread while the test reads the value.
    std::atomic<int> served{0};
};

TEST_F(ImageDownloaderTest, AFileAlreadyThereIsPlacedAtOnceWithoutTheNetwork)
{
    writeFile(dataPath("banner.png"), pngBytes(200, 100));
    engine::Node* node = engine::Node::create();
    // Width 100 on a 200 wide picture gives a scale of 0.5; the negative height keeps the
    // picture's own, so that scale is 1. The null result means that no download was started.
    EXPECT_EQ(ImageDownloader::SendHttpRequest(picture("banner.png").c_str(), node, "banner.png", 100.0f, -1.0f, true,
                                               10.0f, 20.0f, 0.5f, 1.0f, false),
              nullptr);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* sprite = node->getChildren().front();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().y, 1.0f);
    EXPECT_EQ(served, 0);
}

TEST_F(ImageDownloaderTest, ADownloadIsStoredListedAndPlacedInItsNode)
{
    engine::Node* node = engine::Node::create();
    // No size is passed in the request, so the picture is stretched to the node: 400 / 200 = 2
    // across and 50 / 100 = 0.5 down.
    node->setContentSize(engine::Size(400.0f, 50.0f));
    ImageDownloader* downloader = ImageDownloader::SendHttpRequest(picture("banner.png").c_str(), node, "banner.png");
    ASSERT_NE(downloader, nullptr);
    EXPECT_EQ(ImageDownloader::runningCount(), 1u);
    // Nothing is placed when the request is sent; the sprite arrives while pumpHttp delivers the
    // answer.
    EXPECT_EQ(node->getChildrenCount(), 0u);
    ASSERT_TRUE(pumpHttp());
    EXPECT_EQ(ImageDownloader::runningCount(), 0u);
    EXPECT_EQ(readFile(dataPath("banner.png")), pngBytes(200, 100));
    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* sprite = node->getChildren().front();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, 0.0f);
    // Listed for removal at exit.
    AppManager::purgeSharedAppManager();
    EXPECT_FALSE(exists(dataPath("banner.png")));
}

TEST_F(ImageDownloaderTest, TwoRequestsForOneNameBothDownloadAndEachPlacesItsOwn)
{
    engine::Node* first = engine::Node::create();
    engine::Node* second = engine::Node::create();
    ASSERT_NE(ImageDownloader::SendHttpRequest(picture("twice.png").c_str(), first, "twice.png"), nullptr);
    // Sent before the first download has stored its file, so this request finds nothing on disk
    // and goes out as well. That is why `served` reaches 2.
    ASSERT_NE(ImageDownloader::SendHttpRequest(picture("twice.png").c_str(), second, "twice.png"), nullptr);
    ASSERT_TRUE(pumpHttp());
    EXPECT_EQ(served, 2);
    EXPECT_EQ(first->getChildrenCount(), 1u);
    EXPECT_EQ(second->getChildrenCount(), 1u);
    // A later request finds the file.
    engine::Node* third = engine::Node::create();
    EXPECT_EQ(ImageDownloader::SendHttpRequest(picture("twice.png").c_str(), third, "twice.png"), nullptr);
    EXPECT_EQ(third->getChildrenCount(), 1u);
    EXPECT_EQ(served, 2);
}

// Run under the sanitizer build: a placement into a destroyed node would be a use after free.
TEST_F(ImageDownloaderTest, ACancelledPlacementAddsNothingAfterTheScreenIsGone)
{
    engine::Node* screen = engine::Node::create();
    screen->retain();
    engine::Node* holder = engine::Node::create();
    screen->addChild(holder);
    // Empties the pool so that the retain above is all that holds the screen, and the screen all
    // that holds the holder. The release below then destroys both while the download is still
    // under way.
    engine::AutoreleasePool::getInstance()->drain();
    ASSERT_NE(ImageDownloader::SendHttpRequest(picture("late.png").c_str(), holder, "late.png"), nullptr);
    // Has to come before the release, because a placement does not retain its target node.
    ImageDownloader::setNowArrayNoAvailable();
    screen->release();
    engine::AutoreleasePool::getInstance()->drain();
    ASSERT_TRUE(pumpHttp());
    EXPECT_TRUE(exists(dataPath("late.png"))) << "the download still completes and is stored";
}

TEST_F(ImageDownloaderTest, FailuresLeaveNoFileAndPlaceNothing)
{
    // `sent` says whether the request is expected to go out. The last five rows are turned down at
    // once with a null result, for their name or their address.
    struct Case
    {
        const char* what;
        std::string url;
        const char* name;
        bool sent;
    } cases[] = {
        {"not found", picture("missing.png"), "missing.png", true},
        {"over the size cap", picture("huge.png"), "huge.png", true},
        {"cut short", picture("cut.png"), "cut.png", true},
        {"no server", "http://127.0.0.1:1/pictures/a.png", "a.png", true},
        {"a folder in the name", picture("b.png"), "pics/b.png", false},
        {"a parent in the name", picture("c.png"), "..", false},
        {"not http", "file:///etc/hostname", "hostname", false},
        {"the save file's name", picture("rerozor.ura"), "rerozor.ura", false},
        {"empty name", picture("d.png"), "", false},
    };
    for (const Case& c : cases) {
        engine::Node* node = engine::Node::create();
        ImageDownloader* downloader = ImageDownloader::SendHttpRequest(c.url.c_str(), node, c.name);
        EXPECT_EQ(downloader != nullptr, c.sent) << c.what;
        // The downloader is gone once its download has completed.
        std::string notification = downloader ? downloader->getNotificationName() : "";
        ASSERT_TRUE(pumpHttp(20.0)) << c.what;
        EXPECT_EQ(node->getChildrenCount(), 0u) << c.what;
        // Checked after each row, so neither a partial file nor one left by an earlier row can
        // slip through.
        EXPECT_EQ(dataFiles(), std::vector<std::string>{}) << c.what;
        // A request that was turned down has no notification to look up. For the others, the
        // observer must be gone after a failure too, or it would stay registered for good.
        if (!notification.empty()) {
            EXPECT_FALSE(ImageNotificationCenter::getInstance()->hasObserver(ImageNotificationCenter::getInstance(),
                                                                             notification))
                << c.what;
        }
    }
}

TEST_F(ImageDownloaderTest, ABackgroundDownloadOnlyStoresTheFileAndKeepsIt)
{
    // This call takes no node, so there is nothing to place and storing the file is its whole
    // effect.
    ASSERT_NE(ImageDownloader::SendHttpRequestdown(picture("kept.png").c_str(), "kept.png"), nullptr);
    ASSERT_TRUE(pumpHttp());
    EXPECT_TRUE(exists(dataPath("kept.png")));
    EXPECT_EQ(ImageDownloader::SendHttpRequestdown(picture("kept.png").c_str(), "kept.png"), nullptr) << "fetched once";
    EXPECT_EQ(served, 1);
    // Not on the download list: the next launch still has it.
    AppManager::purgeSharedAppManager();
    EXPECT_TRUE(exists(dataPath("kept.png")));
}

TEST_F(ImageDownloaderTest, AFileThatIsNotAPictureYieldsNoSprite)
{
    // The file exists, so nothing is downloaded and the result is null, just as after a successful
    // placement. Only the child count shows that no sprite was made.
    writeFile(dataPath("junk.png"), "not a picture");
    engine::Node* node = engine::Node::create();
    EXPECT_EQ(ImageDownloader::SendHttpRequest(picture("junk.png").c_str(), node, "junk.png"), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(ImageNotificationCenter::getSpriteFromWriteablePath("junk.png"), nullptr);
}

} // namespace
