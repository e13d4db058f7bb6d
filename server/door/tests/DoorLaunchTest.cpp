// Launches of the game against the real pocketpool-door, started on a free
// loopback port in a temporary folder: the welcome notice with its picture,
// the welcome gift paid once, a server that is down or talks nonsense, HTTPS.
#include "app/tests/LoopbackHttp.h"
#include "app/tests/ShellFixture.h"

#include "server/door/DoorStore.h"

#include "scenes/GameScenes.h"
#include "scenes/TitleScene.h"
#include "ui/PopLayer.h"

#include "app/DoorEnvelope.h"
#include "app/DoorSettings.h"
#include "app/GameApplication.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

#include <json/json.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program; its pid, or -1.
pid_t spawn(const std::vector<std::string>& args)
{
    // execv returns only when it fails, and then the child leaves with 127 through _exit, which
    // skips the parent's exit handlers and unflushed output. The caller still gets a valid pid in
    // that case and learns of the failure from the exit status.
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. The strings belong to args,
        // which lives on in the child's copy of the memory.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs a program to its end; its exit status, or -1.
int run(const std::vector<std::string>& args)
{
    pid_t pid = spawn(args);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    // A program ended by a signal has no exit status and gives -1, so a crash cannot pass for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// pocketpool-door serve on a free port, stopped when the object goes.
class DoorProcess
{
public:
    // Waits until the server has written its port, which it does once it listens: up to 1000
    // rounds of 5 ms, so at least 5 seconds before giving up. The port file is removed first, or
    // the port of an earlier server on the same folder would be read. A port still 0 afterwards
    // means the server did not come up, which the tests assert on.
    DoorProcess(const std::string& data, const std::vector<std::string>& extra = {})
    {
        std::string portFile = data + "/port";
        ::unlink(portFile.c_str());
        std::vector<std::string> args = {POCKETPOOL_DOOR_PROGRAM, "serve", "--data", data, "--port", "0",
                                         "--port-file",           portFile};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = spawn(args);
        for (int i = 0; i < 1000 && m_port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::ifstream in(portFile);
            in >> m_port;
        }
    }
    ~DoorProcess()
    {
        // The guard matters: after a failed fork the pid is -1, and kill with -1 signals every
        // process it may reach. Waiting after SIGTERM reaps the child and makes sure the server is
        // gone before the test goes on.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

const std::pair<const char*, engine::Size> PICTURES[] = {
    {"logo/logo_m.png", {300, 200}},
    {"bg/main_bg.png", {480, 800}},
    {"title/title.png", {440, 190}},
};

class DoorLaunchTest : public ShellFixture
{
protected:
    // Builds the least a launch needs: the pictures of the logo and title scenes, the popup's
    // pictures and the string of the gift toast. The door folder is separate from the game's data
    // folder, as on two machines.
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const auto& [name, size] : PICTURES)
            writePicture(name, static_cast<int>(size.width), static_cast<int>(size.height));
        writePopupPictures();
        writeStringPlist("raw/string_e.xml", {{"giftreceived", "A gift has arrived"}});
        door = m_dir + "door";
        std::filesystem::create_directories(door);
        // The settings are shared by the whole process, so an address or CA file left by an
        // earlier test is dropped here and again in TearDown.
        DoorSettings::reset();
        // The device the gifts are addressed to, in the phone number's place.
        m_host->language = "en";
        m_host->country = "US";
        m_host->id = m_host->phone = "0123456789abcdef0123456789abcdef";
    }

    void TearDown() override
    {
        // The application goes first, while the fixture's world it was built on still exists.
        m_app.reset();
        DoorSettings::reset();
        ShellFixture::TearDown();
    }

    // With the program put in front, the verb stands at index 1, so --data goes in at index 2:
    // "notice-list" becomes program, notice-list, --data, folder. args must therefore start with
    // the verb.
    int verb(std::vector<std::string> args)
    {
        args.insert(args.begin(), POCKETPOOL_DOOR_PROGRAM);
        args.insert(args.begin() + 2, {"--data", door});
        return run(args);
    }

    // One launch from the logo to the title, frames paced so that the
    // exchange can finish while the logo shows; the title, or null.
    TitleScene* launch()
    {
        if (m_app) {
            // The previous launch ends as the program would, then its world is rebuilt on the same folders.
            m_app.reset();
            resetWorld();
            engine::FileUtils* files = engine::FileUtils::getInstance();
            files->setWritablePath(m_dir + "data");
            files->setResourceRoot(m_dir + "res");
            engine::UserDefault::getInstance()->reloadFromPath(dataPath(engine::UserDefault::FILE_NAME));
        }
        registerGameScenes();
        m_app = std::make_unique<GameApplication>();
        if (!m_app->applicationDidFinishLaunching())
            return nullptr;
        // At most 600 frames with a pause of 2 ms each, so at least 1.2 seconds of real time for
        // the exchange. The loop ends as soon as the title runs; if it never does, the result is
        // null.
        for (int i = 0; i < 600 && !running<TitleScene>(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more frame lets the title act on what the launch brought before the test looks at
        // it.
        frames(1);
        return running<TitleScene>();
    }

    // The picture holder of the notice popup, once its picture is in.
    engine::Node* noticePicture(PopLayer* popup)
    {
        for (int i = 0; i < 500; ++i) {
            // The holder has no name to look up, so it is recognised by its height in the panel
            // and by having exactly one child. That child, the picture itself, is what is
            // returned. Frames go on between the tries because the picture may arrive after the
            // popup opens.
            for (engine::Node* child : popup->getPanel()->getChildren())
                if (child->getPositionY() == 89.0f && child->getChildrenCount() == 1)
                    return child->getChildren().front();
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }

    // Reads the save file instead of the game's memory, to show that the gift was written to disk.
    // -1 marks a file that does not load, a value no test expects.
    int savedHearts()
    {
        SaveData saved;
        return SaveDataFile::load(saved) ? saved.getHeartCnt() : -1;
    }

    // Opens the server's database a second time, next to the running server, and so sees what the
    // server has stored. A failed open gives an empty list, which the size checks of the tests
    // catch.
    std::vector<DoorStore::Gift> gifts()
    {
        DoorStore store;
        std::string error;
        return store.open(door, error) ? store.gifts("") : std::vector<DoorStore::Gift>{};
    }

    std::string door;
    std::unique_ptr<GameApplication> m_app;
};

// The content is set through the program's own verbs, then two launches run against one server. A
// launch without a gift has 30 hearts, as the tests below find, so 35 shows the 5 paid once; a
// second payment would give 40.
TEST_F(DoorLaunchTest, FirstLaunchShowsTheWelcomeNoticeAndPaysTheGiftOnce)
{
    std::string picture = m_dir + "welcome.png";
    writeFile(picture, pngBytes(448, 605));
    ASSERT_EQ(verb({"notice-set", "--lang", "en", "--picture", picture}), 0);
    ASSERT_EQ(verb({"gift-welcome", "--gift", R"({"heart":5,"move":1})"}), 0);
    DoorProcess server(door);
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(DoorSettings::setAddress("http://127.0.0.1:" + std::to_string(server.port())));

    TitleScene* title = launch();
    ASSERT_NE(title, nullptr);
    PopLayer* notice = title->getTopPopup();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPopSize().height, 700.0f);
    ASSERT_NE(noticePicture(notice), nullptr);
    ASSERT_EQ(m_host->toasts.size(), 1u);
    EXPECT_EQ(m_host->toasts[0].text, "A gift has arrived");
    SaveData* save = AppManager::sharedAppManager()->getSaveData();
    EXPECT_EQ(save->getHeartCnt(), 35);
    EXPECT_EQ(save->getMoveItemCnt(), 3);
    EXPECT_EQ(savedHearts(), 35);
    // The welcome gift has become a gift of its own in the store, addressed to this device and
    // marked taken, which is what keeps the second launch from being paid.
    ASSERT_EQ(gifts().size(), 1u);
    EXPECT_NE(gifts()[0].taken, 0) << "the server marked the gift taken";
    EXPECT_EQ(gifts()[0].device, m_host->phone);

    std::string pictureFile;
    // Finds the downloaded picture by the start of the name that pictureName in the server's
    // main.cpp gives it; rfind from position 0 tests only the beginning.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir + "data"))
        if (entry.path().filename().string().rfind("notice-en-", 0) == 0)
            pictureFile = entry.path().string();
    ASSERT_FALSE(pictureFile.empty());
    struct stat before
    {
    };
    ASSERT_EQ(::stat(pictureFile.c_str(), &before), 0);

    // The second launch: the notice again from the same file, no gift.
    title = launch();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getTopPopup(), nullptr);
    ASSERT_NE(noticePicture(title->getTopPopup()), nullptr);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(pictureFile.c_str(), &after), 0);
    // A picture stored as a new file would have another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the picture was not fetched again";
    EXPECT_EQ(AppManager::sharedAppManager()->getSaveData()->getHeartCnt(), 35);
    EXPECT_EQ(savedHearts(), 35);
    EXPECT_EQ(gifts().size(), 1u);
    // The host outlives both launches and collects their toasts, so the one from the first launch
    // is still counted here.
    EXPECT_EQ(m_host->toasts.size(), 1u) << "no second gift toast";
}

// The probe listens on a free port and is destroyed at the end of its block, which yields a port
// that was usable a moment ago and now has no listener. The connection should be refused, and the
// launch must neither hang nor change the 30 hearts.
TEST_F(DoorLaunchTest, ServerDownStartsNormallyWithoutNotice)
{
    int port = 0;
    {
        LoopbackHttp probe;
        ASSERT_TRUE(probe.start());
        port = probe.port();
    }
    ASSERT_TRUE(DoorSettings::setAddress("http://127.0.0.1:" + std::to_string(port)));
    auto start = Clock::now();
    TitleScene* title = launch();
    ASSERT_NE(title, nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    frames(30);
    EXPECT_EQ(title->getTopPopup(), nullptr);
    EXPECT_EQ(AppManager::sharedAppManager()->getSaveData()->getHeartCnt(), 30);
}

TEST_F(DoorLaunchTest, AServerTalkingNonsenseChangesNothing)
{
    const std::string key = DoorSettings::key();
    // Everything but the result code stays the same: a notice text and a gift of 50 hearts. If a
    // case were accepted by mistake, a popup or 80 hearts would give it away.
    auto reply = [](const char* result) {
        Json::Value r;
        r["ifid"] = "VD_GAMEINFO";
        r["result"] = result;
        r["noti_txt"] = R"({"en":"Gotcha"})";
        r["gift_idx"] = 3;
        r["gift_desc"] = R"({"heart":50})";
        r["curtime"] = 1700000000;
        return Json::StyledWriter().write(r);
    };
    // One block whose padding byte deciphers to 0.
    char block[32] = {};
    char zeros[16] = {};
    // PKCS5 padding adds a full block to 16 bytes of input, hence the 32 byte buffer. Only the
    // first block is sent, so the receiver finds a data byte where a padding length from 1 to 16
    // belongs.
    utils::SEED_CBC_PKCS5_ENCRYPT(key.data(), zeros, zeros, 16, block);
    // The cases are ordered by how far each reply gets: decoding, deciphering, padding, JSON and
    // finally the result code. what names the case in a failed check.
    struct Case
    {
        const char* what;
        std::string body;
    } cases[] = {
        {"not Base64", "<html>Service Unavailable</html>"},
        {"wrong key", door::wrap("another-16b-key!", reply("VD_0000"))},
        {"bad padding", base64_encode(reinterpret_cast<unsigned char*>(block), 16)},
        {"not JSON", door::wrap(key, "VD_0000 gift 3")},
        {"wrong result", door::wrap(key, reply("VD_0001"))},
        {"empty result", door::wrap(key, reply(""))},
    };
    // Each case has its own server and its own launch. The handler may hold c by reference because
    // the server ends with the round.
    for (const Case& c : cases) {
        LoopbackHttp server;
        server.server().Post(door::PATH, [&](const httplib::Request&, httplib::Response& answer) {
            answer.set_content(c.body, "text/plain");
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(DoorSettings::setAddress(server.url()));
        TitleScene* title = launch();
        ASSERT_NE(title, nullptr) << c.what;
        frames(30);
        EXPECT_EQ(title->getTopPopup(), nullptr) << c.what;
        AppManager* manager = AppManager::sharedAppManager();
        EXPECT_EQ(manager->getSaveData()->getHeartCnt(), 30) << c.what;
        // With no accepted reply the game's clock stays at the device's time plus 9 hours, 32400
        // seconds. The curtime of the reply would miss this by far more than the 60 seconds
        // allowed for a slow run.
        EXPECT_LT(std::abs(manager->getSvrTimeMs() / 1000 - (std::time(nullptr) + 9 * 3600)), 60) << c.what;
        EXPECT_EQ(VarList::getInstance()->getSVR_Gift_Kind(), 0) << c.what;
    }
}

TEST_F(DoorLaunchTest, HttpsWithTheServersOwnCertificate)
{
    std::string certs = m_dir + "certs/";
    std::filesystem::create_directories(certs);
    std::string script =
        "cd '" + certs +
        "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj '/CN=test CA' && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=localhost' && "
        "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nextendedKeyUsage=serverAuth\\n' > server.ext && "
        "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt "
        "-days 2 -extfile server.ext";
    ASSERT_EQ(run({"/bin/sh", "-c", "(" + script + ") >/dev/null 2>&1"}), 0);
    ASSERT_EQ(verb({"notice-set", "--lang", "en", "--text", "Over|TLS"}), 0);
    DoorProcess server(door, {"--cert", certs + "server.crt", "--key", certs + "server.key"});
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(DoorSettings::setAddress("https://127.0.0.1:" + std::to_string(server.port())));

    // Without our CA the certificate is not trusted: nothing arrives.
    TitleScene* title = launch();
    ASSERT_NE(title, nullptr);
    frames(30);
    EXPECT_EQ(title->getTopPopup(), nullptr);

    // Server, address and notice stay as they were and only the CA file is new, so the notice that
    // now appears shows that the missing CA had held it back. The "|" of the text arrives as a
    // line break.
    DoorSettings::setCaFile(certs + "ca.crt");
    title = launch();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getTopPopup(), nullptr);
    EXPECT_EQ(title->getTopPopup()->getMessageLabel()->getString(), "Over\nTLS");
}

} // namespace
