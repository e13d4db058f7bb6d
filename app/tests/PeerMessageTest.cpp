/*
 * Checks the JSON messages that the two players exchange. PeerMessage builds a message, sends it
 * as text inside a game service command, and on arrival parses it and compares its command.
 * PeerFields then reads single fields with a check of presence, type and range, and remembers the
 * first problem. What is sent ends up in the fixture's list, from which the first test reads it
 * back as the receiver would.
 */
#include "TempWritablePath.h"

#include "app/PeerMessage.h"

#include <json/json.h>

#include <cmath>
#include <limits>
#include <vector>

class PeerMessageTest : public TempWritablePath
{
protected:
    void SetUp() override
    {
        TempWritablePath::SetUp();
        // Takes the place of the game service: it keeps each command text and answers with an
        // empty object.
        m_host->gameServiceReply = [this](const std::string& text) {
            m_sent.push_back(text);
            return std::string("{}");
        };
    }
    std::vector<std::string> m_sent;
};

TEST_F(PeerMessageTest, AMessageTravelsStyledInsideSendmessageAndFloatsComeBackExactly)
{
    Json::Value message = PeerMessage::make("msg_main_ball");
    // Neither value has a short decimal form, so a writer that rounds too early would change them.
    // Widening a float to double is exact, so any loss would come from the text.
    const float x = 123.456789f, y = 1.0f / 3.0f;
    message["x"] = double(x);
    message["y"] = double(y);
    PeerMessage::send(message);
    ASSERT_EQ(m_sent.size(), 1u);
    Json::Value command;
    ASSERT_TRUE(Json::Reader().parse(m_sent[0], command));
    EXPECT_EQ(command["command"].asString(), "sendmessage");
    // There are two layers: the outer command is JSON, and its ret_msg holds the message as JSON
    // text again.
    const std::string text = command["ret_msg"].asString();
    EXPECT_NE(text.find('\n'), std::string::npos) << "styled text";
    Json::Value back;
    ASSERT_TRUE(PeerMessage::parse(text, back));
    EXPECT_TRUE(PeerMessage::is(back, "msg_main_ball"));
    PeerFields fields(back);
    float bx = 0.0f, by = 0.0f;
    EXPECT_TRUE(fields.readFloat("x", bx));
    EXPECT_TRUE(fields.readFloat("y", by));
    // Exact comparison on purpose, since both players must work with the same number.
    EXPECT_EQ(bx, x);
    EXPECT_EQ(by, y);
}

TEST_F(PeerMessageTest, OnlyAnObjectWithAStringCommandIsAMessage)
{
    Json::Value message;
    // A number too large for a double does not parse at all.
    for (const char* bad : {"{\"command\": \"x\", \"f\": 1e400}", "", "not json", "[1]", "{}", "{\"command\": 5}",
                            "{\"command\": null}", "\"text\""}) {
        EXPECT_FALSE(PeerMessage::parse(bad, message)) << bad;
        // The value starts as null and is shared by the rows, so a rejected text must not leave
        // parts of itself behind.
        EXPECT_TRUE(message.isNull());
    }
    EXPECT_TRUE(PeerMessage::parse("{\"command\": \"ping\"}", message));
}

TEST_F(PeerMessageTest, CommandsCompareWholeIgnoringCase)
{
    Json::Value message;
    ASSERT_TRUE(PeerMessage::parse("{\"command\": \"Msg_Main_TrunEnd\"}", message));
    EXPECT_TRUE(PeerMessage::is(message, "msg_main_trunend"));
    // One text longer than the command and one shorter: neither a beginning nor an extension
    // counts as equal.
    EXPECT_FALSE(PeerMessage::is(message, "msg_main_trunend_Ack"));
    EXPECT_FALSE(PeerMessage::is(message, "msg_main_trun"));
    // An empty command is still a string, so the message parses, but it does not match a real
    // command.
    ASSERT_TRUE(PeerMessage::parse("{\"command\": \"\"}", message));
    EXPECT_FALSE(PeerMessage::is(message, "msg_main_init"));
}

TEST(PeerFieldsTest, EachReadChecksPresenceTypeAndRange)
{
    Json::Value message;
    // The number 1e39 fits a double, so the text parses, but it lies above the largest float,
    // about 3.4e38. The fields "b" and "flag" are there to show that true and 1 do not stand in
    // for each other.
    ASSERT_TRUE(PeerMessage::parse(R"({"command": "x", "i": 5, "f": 2.5, "b": true, "s": "text",
        "big": 1e39, "real": 5.5, "flag": 1})",
                                   message));
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each also
        // checks the value it read, so a true result means the right value too.
        bool (*read)(PeerFields&);
        bool ok;
        // Empty when the read succeeds. Reading "i", which is 5, with the limits 0 and 4 gives "i"
        // is 5, outside 0-4.
        const char* problem;
    };
    const Case cases[] = {
        {"int",
         [](PeerFields& f) {
             int v = 0;
             return f.readInt("i", v, 0, 10) && v == 5;
         },
         true, ""},
        {"int above",
         [](PeerFields& f) {
             int v = 0;
             return f.readInt("i", v, 0, 4);
         },
         false, "\"i\" is 5, outside 0-4"},
        {"int missing",
         [](PeerFields& f) {
             int v = 0;
             return f.readInt("n", v, 0, 4);
         },
         false, "no \"n\""},
        {"int from a fraction",
         [](PeerFields& f) {
             int v = 0;
             return f.readInt("real", v, 0, 9);
         },
         false, "\"real\" is not an int"},
        {"int from a bool",
         [](PeerFields& f) {
             int v = 0;
             return f.readInt("b", v, 0, 9);
         },
         false, "\"b\" is not an int"},
        {"float",
         [](PeerFields& f) {
             float v = 0;
             return f.readFloat("f", v) && v == 2.5f;
         },
         true, ""},
        {"float from an int",
         [](PeerFields& f) {
             float v = 0;
             return f.readFloat("i", v) && v == 5.0f;
         },
         true, ""},
        {"float beyond single precision",
         [](PeerFields& f) {
             float v = 0;
             return f.readFloat("big", v);
         },
         false, "\"big\" is not a finite float"},
        {"float from a string",
         [](PeerFields& f) {
             float v = 0;
             return f.readFloat("s", v);
         },
         false, "\"s\" is not a number"},
        {"bool",
         [](PeerFields& f) {
             bool v = false;
             return f.readBool("b", v) && v;
         },
         true, ""},
        {"bool from a number",
         [](PeerFields& f) {
             bool v = false;
             return f.readBool("flag", v);
         },
         false, "\"flag\" is not a bool"},
        {"string",
         [](PeerFields& f) {
             std::string v;
             return f.readString("s", v) && v == "text";
         },
         true, ""},
        {"string from a number",
         [](PeerFields& f) {
             std::string v;
             return f.readString("i", v);
         },
         false, "\"i\" is not a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each row, because a problem stays in it once it is noted.
        PeerFields fields(message);
        EXPECT_EQ(c.read(fields), c.ok);
        EXPECT_EQ(fields.ok(), c.ok);
        EXPECT_EQ(fields.problem(), c.problem);
    }
}

TEST(PeerFieldsTest, TheFirstProblemIsKeptAndAFailedReadLeavesItsOutput)
{
    Json::Value message;
    ASSERT_TRUE(PeerMessage::parse(R"({"command": "x", "a": "no", "b": 3})", message));
    PeerFields fields(message);
    // The start values 7 and 9 differ from anything a failed read might plausibly write, such as
    // 0.
    int a = 7, b = 0, c = 9;
    EXPECT_FALSE(fields.readInt("a", a, 0, 9));
    // A read after a failure still works and fills its output, although the reader as a whole
    // keeps its problem.
    EXPECT_TRUE(fields.readInt("b", b, 0, 9));
    EXPECT_FALSE(fields.readInt("c", c, 0, 9));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 9);
    // The missing "c" is a later problem and must not replace the first one.
    EXPECT_EQ(fields.problem(), "\"a\" is not an int");
}
