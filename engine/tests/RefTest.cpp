/*
 * Checks the helpers that hand a newly created object to the autorelease pool on success or
 * destroy it on failure. A Probe reports its init() calls and its destruction to a Counts object
 * that outlives it, so the outcome can be read once the probe is gone. The pool is shared by all
 * tests, so the fixture drains it before and after each one.
 */
#include "engine/Ref.h"

#include "engine/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// What a Probe saw, kept outside it so it can be read after the probe is gone.
struct Counts
{
    int initCalls = 0;
    int destroyed = 0;
};

// Counts its init() calls and its destruction; init() answers as told.
class Probe : public Ref
{
public:
    Probe(Counts* counts, bool initResult) : m_counts(counts), m_initResult(initResult) {}
    ~Probe() override { ++m_counts->destroyed; }

    bool init()
    {
        ++m_counts->initCalls;
        return m_initResult;
    }

private:
    // Borrowed; it must outlive the probe, whose destructor writes to it.
    Counts* m_counts;
    bool m_initResult;
};

class RefTest : public ::testing::Test
{
protected:
    void SetUp() override { AutoreleasePool::getInstance()->drain(); }
    // Has to happen here, while counts still exists: a probe left in the pool would otherwise
    // write to a destroyed member later.
    void TearDown() override { AutoreleasePool::getInstance()->drain(); }

    Counts counts;
};

TEST_F(RefTest, AutoreleaseIfKeepsAnInitialisedObjectUntilThePoolDrains)
{
    auto* probe = new Probe(&counts, true);
    EXPECT_EQ(autoreleaseIf(probe, true), probe);
    // The pool takes over the reference from new without adding one, so a single drain is enough
    // to destroy the probe.
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(probe));
    EXPECT_EQ(counts.destroyed, 0);

    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(counts.destroyed, 1);
}

TEST_F(RefTest, AutoreleaseIfDestroysAFailedObjectAtOnce)
{
    // This probe's init() would succeed; the flag passed to autoreleaseIf() alone decides that it
    // is destroyed.
    auto* probe = new Probe(&counts, true);
    EXPECT_EQ(autoreleaseIf(probe, false), nullptr);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
}

TEST_F(RefTest, AutoreleaseIfInitCallsInitOnceAndFollowsItsAnswer)
{
    for (bool initResult : {true, false}) {
        SCOPED_TRACE(initResult ? "init succeeds" : "init fails");
        counts = Counts();
        auto* probe = new Probe(&counts, initResult);
        Probe* result = autoreleaseIfInit(probe);
        if (initResult) {
            EXPECT_EQ(result, probe);
            EXPECT_EQ(counts.destroyed, 0);
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(counts.destroyed, 1);
        }
        EXPECT_EQ(counts.initCalls, 1);
        AutoreleasePool::getInstance()->drain();
        // Both rounds end at one destruction: the successful probe dies in the drain, and the
        // failed one must not be destroyed a second time.
        EXPECT_EQ(counts.destroyed, 1);
    }
}

} // namespace
} // namespace engine
