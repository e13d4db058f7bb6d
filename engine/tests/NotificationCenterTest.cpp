/*
 * Checks that posts to the shared notification centre reach the right observers in the right
 * order, including when callbacks change the list or destroy the centre. The fixture fetches the
 * instance before a test and destroys it afterwards, so no observer carries over into the next
 * test. Observers are told apart by address, often that of a local int whose value is irrelevant.
 * Their callbacks append to a string log, and the tests compare its contents after each post.
 */
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class Payload : public Ref
{
public:
    Payload() = default;
};

class Watcher
{
public:
    explicit Watcher(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onEvent(Ref*) { m_log->push_back(m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class NotificationCenterTest : public ::testing::Test
{
protected:
    void SetUp() override { center = NotificationCenter::getInstance(); }
    void TearDown() override { NotificationCenter::destroyInstance(); }

    // Borrowed, and stale as soon as destroyInstance() has run; the last test therefore calls
    // getInstance() again for its final check.
    NotificationCenter* center = nullptr;
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, DeliversByNameInTheOrderObserversWereAdded)
{
    int a = 0, b = 0, c = 0;
    Ref* seen = nullptr;
    Payload* payload = new Payload();
    center->addObserver(&a, "img", [&](Ref* o) {
        log.push_back("a");
        seen = o;
    });
    center->addObserver(&b, "img", [&](Ref*) { log.push_back("b"); });
    center->addObserver(&c, "other", [&](Ref*) { log.push_back("c"); });
    // The same observer under the same name is already registered, so this callback is ignored and
    // the first one stays: "duplicate" never shows up in the log.
    center->addObserver(&a, "img", [&](Ref*) { log.push_back("duplicate"); });

    center->postNotification("img", payload);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen, payload);
    center->postNotification("nobody");
    EXPECT_EQ(log.size(), 2u);
    // Gives up the reference that came with new; posting does not take it over.
    payload->release();
}

TEST_F(NotificationCenterTest, ObjectFilterAndMemberCallbacks)
{
    Payload* mine = new Payload();
    Payload* theirs = new Payload();
    Watcher filtered(&log, "filtered");
    Watcher open(&log, "open");
    // An observer with an object hears only posts that carry that very object, while one without
    // hears each post of the name.
    center->addObserver(&filtered, &Watcher::onEvent, "n", mine);
    center->addObserver(&open, &Watcher::onEvent, "n");

    center->postNotification("n", theirs);
    center->postNotification("n", mine);
    // A post without an object does not match the filter either. The three posts give "open", then
    // "filtered" and "open", then "open".
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"open", "filtered", "open", "open"}));
    mine->release();
    theirs->release();
}

TEST_F(NotificationCenterTest, RemovalStopsDelivery)
{
    int a = 0, b = 0;
    center->addObserver(&a, "x", [&](Ref*) { log.push_back("ax"); });
    center->addObserver(&a, "y", [&](Ref*) { log.push_back("ay"); });
    center->addObserver(&b, "x", [&](Ref*) { log.push_back("bx"); });

    center->removeObserver(&a, "x");
    EXPECT_FALSE(center->hasObserver(&a, "x"));
    EXPECT_TRUE(center->hasObserver(&a, "y"));
    center->postNotification("x");
    EXPECT_EQ(log, (std::vector<std::string>{"bx"}));

    // The result is the number of entries removed: "x" went earlier, so only "y" is left to count.
    EXPECT_EQ(center->removeAllObservers(&a), 1);
    EXPECT_EQ(center->removeAllObservers(&a), 0);
    center->postNotification("y");
    EXPECT_EQ(log.size(), 1u);
    // Removing a name that was never registered must be a harmless no-op.
    center->removeObserver(&a, "never added");
}

TEST_F(NotificationCenterTest, ObserversMayChangeTheListFromInsideACallback)
{
    int a = 0, b = 0, c = 0, d = 0;
    // a removes itself and b (later in the list); c adds d.
    center->addObserver(&a, "n", [&](Ref*) {
        log.push_back("a");
        center->removeObserver(&a, "n");
        // b has not had its turn in the running post, so its removal must take effect at once and
        // not at the next post.
        center->removeObserver(&b, "n");
    });
    center->addObserver(&b, "n", [&](Ref*) { log.push_back("b"); });
    center->addObserver(&c, "n", [&](Ref*) {
        log.push_back("c");
        // An observer added during a post waits for the next one. By then a, b and c are all gone,
        // so d is alone in the second log.
        center->addObserver(&d, "n", [&](Ref*) { log.push_back("d"); });
        center->removeAllObservers(&c);
    });

    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    log.clear();
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"d"}));
}

TEST_F(NotificationCenterTest, TheSharedCentreMayBeDestroyedFromACallback)
{
    int a = 0, b = 0;
    center->addObserver(&a, "quit", [&](Ref*) {
        log.push_back("a");
        NotificationCenter::destroyInstance();
    });
    center->addObserver(&b, "quit", [&](Ref*) { log.push_back("b"); });
    center->postNotification("quit");
    EXPECT_EQ(log.front(), "a");
    // A fresh, empty centre afterwards.
    EXPECT_FALSE(NotificationCenter::getInstance()->hasObserver(&b, "quit"));
}

} // namespace
} // namespace engine
