/*
 * Exercises the HTTP client end to end against a loopback server, so replies, failures, timeouts
 * and shutdown are real transfers without outside traffic. A typical test builds a request, sends
 * it, polls until the transfer has finished, and then calls dispatchResponses on the test's own
 * thread, which is where callbacks are expected to run. Callbacks copy what they saw into an
 * Outcome or a Listener, and the assertions read those copies afterwards. The fixture shares one
 * server and the client singleton within a test, and tears the client down before the server and
 * the autorelease pool. Several tests also follow reference counts to pin down how long a
 * callback's target stays alive.
 */
#include "engine/AutoreleasePool.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace engine {
namespace {

// What a completion callback saw.
struct Outcome
{
    // Counted rather than flagged, so a second delivery of the same response shows up as 2.
    int calls = 0;
    bool succeed = false;
    // Starts at -1 because 0 is a real result here: it is what a transfer without any HTTP status
    // reports.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    void* userData = nullptr;
};

// The callback holds a reference to `out`, so the Outcome must stay at the same address until the
// response has been dispatched. Text and bytes are copied out of the response, which the tests do
// not keep. A repeated call overwrites every field except the counter.
HttpResponseCallback record(Outcome& out)
{
    return [&out](HttpClient*, HttpResponse* response) {
        ++out.calls;
        out.succeed = response->isSucceed();
        out.code = response->getResponseCode();
        out.body.assign(response->getResponseData().begin(), response->getResponseData().end());
        out.error = response->getErrorBuffer();
        out.tag = response->getHttpRequest()->getTag();
        out.userData = response->getHttpRequest()->getUserData();
    };
}

// A caller object that must outlive its requests.
class Listener : public Ref
{
public:
    explicit Listener(bool* deleted) : m_deleted(deleted) {}
    void onDone(HttpClient*, HttpResponse* response)
    {
        ++calls;
        lastCode = response->getResponseCode();
    }
    int calls = 0;
    long lastCode = 0;

private:
    // Being private, it rules out stack objects and a plain delete, so a Listener can go only
    // through its reference count. The flag lives outside the object because the tests read it
    // after the object is gone; it must therefore outlive the listener.
    ~Listener() override { *m_deleted = true; }
    bool* m_deleted;
};

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A proxy from the environment must not see loopback requests.
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        ::setenv("no_proxy", "127.0.0.1", 1);
        client = HttpClient::getInstance();
        client->setTimeoutForConnect(5);
        client->setTimeoutForRead(10);
    }
    // The client goes first, so the server is still there while its transfers are ended. The pool
    // is drained last, after both users of the network have stopped.
    void TearDown() override
    {
        HttpClient::destroyInstance();
        server.stop();
        AutoreleasePool::getInstance()->drain();
    }

    // The caller gets no reference to give back: tests using this helper send the request and
    // leave the object to the autorelease pool.
    HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url)
    {
        HttpRequest* request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        return request;
    }

    // Waits (bounded) until `count` transfers have finished; nothing is delivered meanwhile.
    bool waitForFinished(std::size_t count)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The deadline is looked at only while the count is short, so a count reached late still
        // returns true. More finished transfers than asked for also end the wait.
        while (client->getFinishedCount() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    test::LoopbackHttpServer server;
    HttpClient* client = nullptr;
};

TEST_F(HttpClientTest, GetDeliversOnlyFromDispatchWithTagAndUserData)
{
    Outcome out;
    int userData = 7;
    HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url("/notice/banner.png"));
    request->setTag("banner.png");
    request->setUserData(&userData);
    request->setResponseCallback(record(out));
    client->send(request);
    // The transfer may already be over by this line, yet 1 is expected: a request stays pending
    // until its response is dispatched, not merely until it has finished.
    EXPECT_EQ(client->getPendingCount(), 1u);

    ASSERT_TRUE(waitForFinished(1));
    EXPECT_EQ(out.calls, 0);
    client->dispatchResponses();
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.succeed);
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.body, "echo:/notice/banner.png");
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.tag, "banner.png");
    EXPECT_EQ(out.userData, &userData);
    EXPECT_EQ(client->getPendingCount(), 0u);

    // A second dispatch finds nothing left, so the counter must stay at 1.
    client->dispatchResponses();
    EXPECT_EQ(out.calls, 1);
    std::vector<test::LoopbackHttpServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/notice/banner.png");
}

TEST_F(HttpClientTest, PostSendsTheBodyBytesAndHeaders)
{
    Outcome out;
    // The explicit length keeps the zero byte in the middle: 4 characters, the zero, then 8 more
    // make 13. Built from the literal alone, the string would stop after 4, and the test would not
    // show that the body is sent by size.
    const std::string body("QUJD\0ZGVm+/==", 13);
    HttpRequest* request = makeRequest(HttpRequest::Type::POST, server.url("/VelkoraGameData/GameData.aspx"));
    request->setRequestData(body.data(), body.size());
    request->setHeaders({"X-Pocket: 1"});
    request->setResponseCallback(record(out));
    client->send(request);
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();

    EXPECT_TRUE(out.succeed);
    EXPECT_EQ(out.body, "echo:" + body);
    std::vector<test::LoopbackHttpServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    // The header went out as X-Pocket; the server's record is looked up in lower case.
    EXPECT_EQ(seen[0].headers["x-pocket"], "1");
    EXPECT_EQ(seen[0].headers["content-length"], "13");
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures)
{
    // A port that was just free: nobody listens there.
    std::string closedUrl;
    {
        // The inner scope ends this server before any request is sent, while the URL string lives
        // on.
        test::LoopbackHttpServer gone;
        closedUrl = gone.url("/x");
    }
    struct Case
    {
        std::string url;
        long code;
    };
    // A reply with an error status keeps that status, whereas a request that gets no HTTP reply
    // reports 0. Both count as failures and both must carry an error text.
    const Case cases[] = {
        {server.url("/status/404"), 404},
        {server.url("/status/500"), 500},
        {closedUrl, 0},
        {"file:///etc/hostname", 0},
        {"ftp://127.0.0.1/x", 0},
        {"", 0},
        {"not a url", 0},
    };
    // Sized up front because the callbacks keep references to the elements; growing the vector
    // later could move them and leave those references dangling.
    std::vector<Outcome> outs(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        HttpRequest* request = makeRequest(HttpRequest::Type::GET, cases[i].url);
        request->setResponseCallback(record(outs[i]));
        client->send(request);
    }
    ASSERT_TRUE(waitForFinished(std::size(cases)));
    client->dispatchResponses();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(outs[i].calls, 1);
        EXPECT_FALSE(outs[i].succeed);
        EXPECT_EQ(outs[i].code, cases[i].code);
        EXPECT_NE(outs[i].error, "");
    }
    // Indexes 0 and 3 refer to the rows of the table above, so reordering it breaks these checks.
    // An error status still delivers the body the server sent.
    EXPECT_EQ(outs[0].body, "status 404");
    // Another scheme never reads a local file.
    EXPECT_EQ(outs[3].body, "");
}

TEST_F(HttpClientTest, HeaderLinesWithLineBreaksAreRefused)
{
    Outcome out;
    HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url("/ok"));
    // One list entry that would become two header lines on the wire. The request must fail through
    // its callback, and the empty server log shows that nothing was sent at all.
    request->setHeaders({"X-A: 1\r\nX-Injected: 2"});
    request->setResponseCallback(record(out));
    client->send(request);
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.succeed);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut)
{
    client->setTimeoutForRead(1);
    Outcome out;
    HttpRequest* request = makeRequest(HttpRequest::Type::POST, server.url("/silent"));
    request->setRequestData("x", 1);
    request->setResponseCallback(record(out));
    client->send(request);
    // The setting applies to requests sent later only.
    client->setTimeoutForRead(0);
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.succeed);
    EXPECT_EQ(out.code, 0);
    EXPECT_NE(out.error, "");
}

TEST_F(HttpClientTest, RequestsCompleteInTheOrderSent)
{
    std::vector<std::string> order;
    // The failing path sits in the middle to show that an error keeps its place in the order
    // instead of overtaking or dropping behind its neighbours.
    for (const char* path : {"/a", "/status/404", "/c"}) {
        HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url(path));
        request->setTag(path);
        request->setResponseCallback(
            [&order](HttpClient*, HttpResponse* response) { order.push_back(response->getHttpRequest()->getTag()); });
        client->send(request);
    }
    ASSERT_TRUE(waitForFinished(3));
    client->dispatchResponses();
    EXPECT_EQ(order, (std::vector<std::string>{"/a", "/status/404", "/c"}));
}

TEST_F(HttpClientTest, TheTargetIsRetainedUntilItsCallbackHasRun)
{
    bool deleted = false;
    // Starts as true so that the check below also fails if the callback never runs.
    bool deletedDuringCallback = true;
    Listener* listener = new Listener(&deleted);
    HttpRequest* request = new HttpRequest();
    request->setUrl(server.url("/ok"));
    request->setResponseCallback(listener, [&](HttpClient*, HttpResponse*) { deletedDuringCallback = deleted; });
    // One reference from `new` and one taken when the listener was set as the callback's target.
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    client->send(request);
    request->release();  // the caller's reference, as after any send
    listener->release(); // the caller goes away before the reply

    ASSERT_TRUE(waitForFinished(1));
    // Drained before the check, so that a reference parked in the pool cannot be what keeps the
    // listener alive.
    AutoreleasePool::getInstance()->drain();
    EXPECT_FALSE(deleted);

    client->dispatchResponses();
    EXPECT_FALSE(deletedDuringCallback);
    EXPECT_TRUE(deleted);
}

TEST_F(HttpClientTest, MemberCallbackSeesTheResponse)
{
    bool deleted = false;
    Listener* listener = new Listener(&deleted);
    HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url("/status/204"));
    request->setResponseCallback(listener, &Listener::onDone);
    client->send(request);
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->lastCode, 204);
    // Nothing has drained the pool in this test, so the target's extra reference must have been
    // dropped by the dispatch itself.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
    EXPECT_TRUE(deleted);
}

TEST_F(HttpClientTest, ACallbackMaySendTheNextRequest)
{
    Outcome second;
    HttpRequest* first = makeRequest(HttpRequest::Type::GET, server.url("/first"));
    first->setResponseCallback([&](HttpClient* c, HttpResponse*) {
        HttpRequest* next = HttpRequest::create();
        next->setUrl(server.url("/second"));
        next->setResponseCallback(record(second));
        c->send(next);
    });
    client->send(first);
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();
    AutoreleasePool::getInstance()->drain();
    // Asks for 1 again, not 2: the finished count is expected to cover only undelivered responses.
    // If it kept the first one, this would return before the second reply arrived.
    ASSERT_TRUE(waitForFinished(1));
    client->dispatchResponses();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.body, "echo:/second");
}

TEST_F(HttpClientTest, ShutdownAbortsATransferAndReleasesPendingTargets)
{
    client->setTimeoutForRead(0); // would wait for ever
    bool deleted = false;
    Listener* listener = new Listener(&deleted);
    // Two requests to a path that does not answer: the first occupies the client while the second
    // stays queued, so shutdown meets both states. The single request seen by the server below
    // confirms it.
    for (int i = 0; i < 2; ++i) {
        HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url("/silent"));
        request->setResponseCallback(listener, &Listener::onDone);
        client->send(request);
    }
    listener->release();
    AutoreleasePool::getInstance()->drain();
    // Let the first transfer start.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.requests().size(), 1u);

    // The requests hold the last references to the listener, so it is deleted only if both the
    // running and the queued one are let go.
    HttpClient::destroyInstance();
    EXPECT_TRUE(deleted);
    client = HttpClient::getInstance(); // TearDown destroys this fresh one
}

} // namespace
} // namespace engine
