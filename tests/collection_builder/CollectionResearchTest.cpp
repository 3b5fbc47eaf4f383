/*
 * Drives CollectionResearch against a fake HTTP server and checks both directions of the exchange.
 * A test builds a profile, sends one request through research(), then reads the request the server
 * recorded or the result made from a prepared reply. The three request formats are covered, along
 * with address building, source extraction and error mapping. The server is shared by all tests,
 * so it is reset before each test and each loop round; otherwise earlier requests would be counted
 * again.
 */
#include "collection_builder/CollectionResearch.h"

#include "ai/support/FakeProviderServer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

CollectionAIModelProfile profileFor(const QString& provider, std::optional<QString> baseURL = std::nullopt) {
    return {"p", "Profile", provider, "m1", "acct", std::move(baseURL), {}, {}, {}};
}

// Turns the callback style of CollectionResearch::request into a plain return value: await hands
// over the context object and the done callback, and the result passed to done comes back here.
Result<ResearchReply> research(const CollectionAIModelProfile& profile, bool webSearch,
                               const QString& key = QStringLiteral("sk-test"), const QString& model = "m1") {
    return test::await<ResearchReply>([&](QObject* context, auto done) {
        CollectionResearch::request({profile, key, model, QStringLiteral("Find things"), webSearch, 18000}, context,
                                    done);
    });
}

class CollectionResearchTest : public ::testing::Test {
protected:
    void SetUp() override { providerServer().reset(); }
    // Call it only after a request has reached the server, since first() needs a non-empty list.
    // The size check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The reference points into the server's list, so use it before the next
    // reset.
    const test::RecordedRequest& only() {
        EXPECT_EQ(providerServer().requests.size(), 1);
        return providerServer().requests.first();
    }
};

TEST_F(CollectionResearchTest, EachKindSendsItsRequestWithAndWithoutSearch) {
    struct Case {
        const char* provider;
        const char* target;
        const char* keyHeader;
        const char* keyValue;
    };
    // The provider name picks the format whatever its case, as ANTHROPIC shows. Each format
    // carries the key in its own header, and only the first puts Bearer before it.
    const Case cases[] = {
        {"OpenAI", "/v1/responses", "Authorization", "Bearer sk-test"},
        {"ANTHROPIC", "/v1/messages", "x-api-key", "sk-test"},
        {"Google Gemini", "/v1beta/models/m1:generateContent", "x-goog-api-key", "sk-test"},
    };
    for (const Case& c : cases) {
        for (const bool search : {true, false}) {
            providerServer().reset();
            // A trailing blank passes the key test (the server drops it from the header).
            ASSERT_TRUE(research(profileFor(c.provider), search, "sk-test ")) << c.provider;
            const test::RecordedRequest& sent = only();
            EXPECT_EQ(sent.target, c.target);
            EXPECT_EQ(sent.header(c.keyHeader), c.keyValue) << c.provider;
            EXPECT_EQ(sent.header("Content-Type"), "application/json");
            const QJsonObject body = sent.json();
            EXPECT_EQ(body.contains("tools"), search) << c.provider;
            // Without search no format may send tool_choice. With search this line demands
            // nothing, and the check for the value required applies to the responses format alone.
            EXPECT_FALSE(!search && body.contains("tool_choice"));
            const QString kind = c.target;
            if (kind.endsWith("responses")) {
                EXPECT_EQ(body["input"].toString(), "Find things");
                EXPECT_EQ(body["max_output_tokens"].toInt(), 18000);
                if (search) {
                    EXPECT_EQ(body["tools"].toArray()[0].toObject()["type"].toString(), "web_search");
                    EXPECT_EQ(body["tool_choice"].toString(), "required");
                }
            } else if (kind.endsWith("messages")) {
                EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
                EXPECT_EQ(body["max_tokens"].toInt(), 18000);
                EXPECT_EQ(body["messages"].toArray()[0].toObject()["content"].toString(), "Find things");
                if (search) {
                    const QJsonObject tool = body["tools"].toArray()[0].toObject();
                    EXPECT_EQ(tool["type"].toString(), "web_search_20250305");
                    EXPECT_EQ(tool["max_uses"].toInt(), 8);
                }
            } else {
                EXPECT_EQ(body["generationConfig"].toObject()["maxOutputTokens"].toInt(), 18000);
                EXPECT_EQ(body["contents"].toArray()[0].toObject()["parts"].toArray()[0].toObject()["text"].toString(),
                          "Find things");
                // Testing for an object accepts an empty one, while a missing key would fail.
                if (search) EXPECT_TRUE(body["tools"].toArray()[0].toObject()["google_search"].isObject());
            }
        }
    }
}

TEST_F(CollectionResearchTest, AddressesFollowTheBaseAndEscapeTheModel) {
    const QString server = providerServer().baseURL();
    // All slashes at the end of the base are dropped, and v1 is added unless the path already ends
    // in it. That comparison minds case, so a base ending in /V1 still gets a second segment,
    // /V1/v1/responses.
    const std::pair<QString, const char*> bases[] = {
        {server + "/v1/", "/v1/responses"},
        {server + "/v1//", "/v1/responses"},
        {server + "/api", "/api/v1/responses"},
        {server + "/V1", "/V1/v1/responses"},
    };
    for (const auto& [base, target] : bases) {
        providerServer().reset();
        ASSERT_TRUE(research(profileFor("xAI", base), false)) << base.toStdString();
        EXPECT_EQ(only().target, target);
    }
    providerServer().reset();
    ASSERT_TRUE(research(profileFor("gemini"), false, "k", "gemini 2/../x"));
    // The slashes in the model name become %2F and the blank %20, so the name stays one path
    // segment and its two dots cannot climb to another address.
    EXPECT_EQ(only().target, "/v1beta/models/gemini%202%2F..%2Fx:generateContent");

    // A key never travels in clear text to another computer.
    const auto plain = CollectionResearch::makeRequest(
        {profileFor("OpenAI", "http://example.com/v1"), "k", "m1", "p", false, 10});
    // makeRequest is called directly, so the refusal is seen in its result without sending
    // anything.
    EXPECT_FALSE(plain);
}

TEST_F(CollectionResearchTest, RepliesGiveTextAndWebSources) {
    struct Case {
        const char* provider;
        const char* reply;
        const char* text;
        QStringList sources;
    };
    // Text pieces are joined with a line break. Only http and https addresses count as sources,
    // and repeats are kept: the first case lists the same one twice. An output_text that is
    // present but empty still wins over the output array. In the Anthropic case the block of type
    // other adds no text, and the empty web entry of the Gemini case adds no source. An empty
    // object is a valid reply without text.
    const Case cases[] = {
        {"OpenAI",
         R"({"output":[{"content":[{"text":"A","annotations":[{"url":"https://a.org"},{"url":"ftp://x"},{"url":"no-scheme"}]},{"text":"B","annotations":[{"url":"https://a.org"}]}]}]})",
         "A\nB", {"https://a.org", "https://a.org"}},
        {"OpenAI", R"({"output_text":"","output":[{"content":[{"text":"ignored"}]}]})", "", {}},
        {"Anthropic",
         R"({"content":[{"type":"web_search_tool_result","content":[{"url":"https://s.org/1"}]},{"type":"text","text":"Hi","url":"http://s.org/2"},{"type":"other","text":"no"}]})",
         "Hi", {"https://s.org/1", "http://s.org/2"}},
        {"Google Gemini",
         R"({"candidates":[{"content":{"parts":[{"text":"G1"},{"text":"G2"}]},"groundingMetadata":{"groundingChunks":[{"web":{"uri":"https://g.org"}},{"web":{}}]}}]})",
         "G1\nG2", {"https://g.org"}},
        {"OpenAI", "{}", "", {}},
    };
    for (const Case& c : cases) {
        providerServer().reset();
        // The handler holds c by reference, so it may run only while the cases array is alive.
        providerServer().handler = [&](const test::RecordedRequest&) { return FakeResponse::json(c.reply); };
        const auto reply = research(profileFor(c.provider), true);
        // gtest evaluates the streamed message only on failure, so error() is not called on a good
        // reply.
        ASSERT_TRUE(reply) << c.reply << ": " << reply.error().toStdString();
        EXPECT_EQ(reply->text, c.text) << c.reply;
        EXPECT_EQ(reply->sources, c.sources) << c.reply;
    }
}

TEST_F(CollectionResearchTest, FailuresCarryTheirCodeAndMessage) {
    struct Case {
        const char* provider;
        const char* key;
        FakeResponse response;
        int code;
        QString message;
    };
    const QByteArray longBody(800, 'x');
    // An HTTP failure keeps its status as the code, and the message starts with the provider name.
    // A JSON error message is used if there is one, else the body cut to 500 characters, so 800
    // become 500. Bytes that are not valid UTF-8 give the general text. Code 2 stands for a
    // successful reply that is not a JSON object. Code 1 covers a blank key and a key with a line
    // break inside.
    const Case cases[] = {
        {"OpenAI", "sk", FakeResponse(401, R"({"error":{"message":"Bad key"}})"), 401, "OpenAI error: Bad key"},
        {"Anthropic", "sk", FakeResponse(500, longBody, "text/plain"), 500, "Anthropic error: " + QString(500, 'x')},
        {"Google Gemini", "sk", FakeResponse(502, QByteArray("\xff\xfe", 2), "text/plain"), 502,
         "Google Gemini error: Request failed"},
        {"OpenAI", "sk", FakeResponse::json("[1,2]"), 2, "Could not read the model response."},
        {"OpenAI", "  \n ", FakeResponse::json("{}"), 1, "Add an API key for the selected model first."},
        {"OpenAI", "sk\nInjected: 1", FakeResponse::json("{}"), 1, "Add an API key for the selected model first."},
    };
    for (const Case& c : cases) {
        providerServer().reset();
        providerServer().handler = [&](const test::RecordedRequest&) { return c.response; };
        const auto reply = research(profileFor(c.provider), true, c.key);
        ASSERT_FALSE(reply) << c.provider;
        EXPECT_EQ(reply.failure().code, c.code) << c.message.toStdString();
        EXPECT_EQ(reply.failure().message, c.message);
        if (c.code == 1) EXPECT_TRUE(providerServer().requests.isEmpty());   // nothing was sent
        else EXPECT_EQ(reply.failure().domain, CollectionResearch::errorDomain);
    }
}

}  // namespace
}  // namespace nubo
