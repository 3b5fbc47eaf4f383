/*
 * Sends prompts through SharedAIClient to a local fake provider and checks both the recorded HTTP
 * request and the Result that comes back. Each test builds a profile with profileFor() and passes
 * it to ask(), which waits for the client's callback. Profiles without a base URL reach the fake
 * server through the environment variables that providerServer() sets. That server is shared by
 * the tests, so the fixture resets it before each one, and a test that sends several requests must
 * reset it again before calling only().
 */
#include "ai/SharedAIClient.h"

#include "ai/HttpTransport.h"

#include "support/FakeProviderServer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

// With no base URL the client uses the provider's default address. The three trailing members stay
// empty because sending a request does not need them.
CollectionAIModelProfile profileFor(const QString& provider, const QString& model = QStringLiteral("m1"),
                                    std::optional<QString> baseURL = std::nullopt) {
    return {"p", "P", provider, model, "acct", std::move(baseURL), {}, {}, {}};
}

// Turns the callback interface into a plain return value. The lambda captures by reference, which
// works because await() hands back the result before the arguments go out of scope. The 256 is the
// output limit that the wire format test looks for in each body.
Result<QString> ask(const CollectionAIModelProfile& profile, const QList<AIImage>& images = {},
                    const QString& key = QStringLiteral("sk-test")) {
    return test::await<QString>([&](QObject* context, auto done) {
        SharedAIClient::generate(profile, key, QStringLiteral("Hello"), images, 256, context, done);
    });
}

class SharedAIClientTest : public ::testing::Test {
protected:
    void SetUp() override { providerServer().reset(); }
    // Expects exactly one request since the last reset(). EXPECT_EQ does not stop the test and
    // first() needs a non-empty list, so call this only after a request has arrived. The reference
    // points into the server's list, so read it before the next reset().
    const test::RecordedRequest& only() {
        EXPECT_EQ(providerServer().requests.size(), 1);
        return providerServer().requests.first();
    }
};

TEST_F(SharedAIClientTest, ProviderLabelChoosesTheRequestKind) {
    struct Case { const char* provider; const char* target; };
    // The label is matched by substring and without regard to case. Anthropic is tested before
    // Gemini, so "anthropic via gemini" goes to /v1/messages. Labels that match neither family use
    // the Responses request.
    const Case cases[] = {
        {"Google Gemini", "/v1beta/models/m1:generateContent"},
        {"gemini", "/v1beta/models/m1:generateContent"},
        {"Vertex Google", "/v1beta/models/m1:generateContent"},
        {"Anthropic", "/v1/messages"},
        {"my anthropic proxy", "/v1/messages"},
        {"anthropic via gemini", "/v1/messages"},
        {"OpenAI", "/v1/responses"},
        {"xAI", "/v1/responses"},
        {"OpenAI-compatible", "/v1/responses"},
        {"", "/v1/responses"},
    };
    for (const auto& c : cases) {
        // Without this, the second case would find two recorded requests and only() would fail.
        providerServer().reset();
        const auto answer = ask(profileFor(c.provider));
        ASSERT_TRUE(answer) << c.provider << ": " << answer.error().toStdString();
        EXPECT_EQ(*answer, "") << c.provider;   // "{}" is an empty answer, not an error
        EXPECT_EQ(only().method, "POST");
        EXPECT_EQ(only().target, c.target) << c.provider;
        EXPECT_EQ(only().header("Content-Type"), "application/json");
    }
}

TEST_F(SharedAIClientTest, ResponsesAddressFollowsTheBase) {
    const QString server = providerServer().baseURL();
    struct Case { QString base; const char* target; };
    // Trailing slashes are dropped first, then /v1 is added unless the base already ends in it. So
    // "/proxy//" becomes "/proxy" and then "/proxy/v1/responses". The comparison is
    // case-sensitive, which is why "/V1" still gets its own "/v1".
    const Case cases[] = {
        {server + "/v1/", "/v1/responses"},
        {server, "/v1/responses"},
        {server + "/proxy//", "/proxy/v1/responses"},
        {server + "/V1", "/V1/v1/responses"},
    };
    for (const auto& c : cases) {
        providerServer().reset();
        ASSERT_TRUE(ask(profileFor("OpenAI-compatible", "m1", c.base))) << c.base.toStdString();
        EXPECT_EQ(only().target, c.target) << c.base.toStdString();
        EXPECT_EQ(only().header("Authorization"), "Bearer sk-test");
    }

    // makeRequest() builds the request without sending it, so the real xAI address can be checked
    // with no network traffic.
    const auto grok = SharedAIClient::makeRequest(CollectionAIModelProfile::curated().last(), "xk", "Hi", {}, 10);
    ASSERT_TRUE(grok);
    EXPECT_EQ(grok->url, QUrl("https://api.x.ai/v1/responses"));
    EXPECT_TRUE(grok->headers.contains(std::pair<QByteArray, QByteArray>("Authorization", "Bearer xk")));
}

TEST_F(SharedAIClientTest, KeyNeverLeavesOverPlainHttpOrBrokenHeaders) {
    struct Case { const char* base; const char* key; };
    const Case cases[] = {
        {"http://llm.example.com/v1", "sk"},   // plain http to another machine
        {"ftp://127.0.0.1/v1", "sk"},
        {"not a url at all", "sk"},
        {"", "sk"},
        {nullptr, "sk\r\nX-Injected: 1"},
    };
    for (const auto& c : cases) {
        providerServer().reset();
        // A null base marks the header case. It uses the Anthropic profile, whose key travels in
        // x-api-key, where a line break would begin a second header.
        const auto profile = c.base ? profileFor("OpenAI-compatible", "m1", QString::fromUtf8(c.base))
                                    : profileFor("Anthropic");
        const auto answer = ask(profile, {}, QString::fromUtf8(c.key));
        ASSERT_FALSE(answer) << (c.base ? c.base : c.key);
        EXPECT_EQ(answer.failure().domain, HttpTransport::urlErrorDomain);
        EXPECT_EQ(answer.failure().code, HttpTransport::badURLCode);
        // The header case is aimed at this server, so an empty list shows that the request was
        // stopped before sending.
        EXPECT_TRUE(providerServer().requests.isEmpty());
    }
    // The other side of the rule: https is accepted for any of these hosts, and plain http for the
    // local machine. A check that refused everything would fail here.
    EXPECT_TRUE(SharedAIClient::responsesURL(QStringLiteral("https://llm.example.com/v1")));
    EXPECT_TRUE(SharedAIClient::responsesURL(QStringLiteral("http://localhost:8080")));
}

TEST_F(SharedAIClientTest, SendsEachWireFormatWithImages) {
    // The length is given explicitly: four escaped bytes plus four letters make 8.
    const QList<AIImage> jpeg{{QByteArray("\xff\xd8\xff\xe0jpeg", 8), "image/jpeg"}};
    const QString b64 = QString::fromLatin1(jpeg.first().data.toBase64());

    ASSERT_TRUE(ask(profileFor("OpenAI"), jpeg));
    QJsonObject body = only().json();
    EXPECT_EQ(body["model"], "m1");
    EXPECT_EQ(body["max_output_tokens"], 256);
    const QJsonObject message = body["input"].toArray().first().toObject();
    EXPECT_EQ(message["role"], "user");
    const QJsonArray content = message["content"].toArray();
    EXPECT_EQ(content[0].toObject(), (QJsonObject{{"type", "input_text"}, {"text", "Hello"}}));
    EXPECT_EQ(content[1].toObject(), (QJsonObject{{"type", "input_image"},
                                                  {"image_url", "data:image/png;base64," + b64},
                                                  {"detail", "high"}}));

    providerServer().reset();
    ASSERT_TRUE(ask(profileFor("OpenAI")));
    // With no images the input is a bare string instead of a list of messages.
    EXPECT_EQ(only().json()["input"], "Hello");

    providerServer().reset();
    ASSERT_TRUE(ask(profileFor("Anthropic"), jpeg));
    EXPECT_EQ(only().header("x-api-key"), "sk-test");
    EXPECT_EQ(only().header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(only().hasHeader("Authorization"));
    body = only().json();
    EXPECT_EQ(body["max_tokens"], 256);
    const QJsonArray parts = body["messages"][0]["content"].toArray();
    EXPECT_EQ(parts[0].toObject(), (QJsonObject{{"type", "text"}, {"text", "Hello"}}));
    EXPECT_EQ(parts[1]["source"].toObject(),
              (QJsonObject{{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", b64}}));

    providerServer().reset();
    ASSERT_TRUE(ask(profileFor("Google Gemini", "tuned/my model"), jpeg));
    // The slash in the model name stays a path separator, while the space is percent-encoded.
    EXPECT_EQ(only().target, "/v1beta/models/tuned/my%20model:generateContent");
    EXPECT_EQ(only().header("x-goog-api-key"), "sk-test");
    body = only().json();
    EXPECT_EQ(body["generationConfig"].toObject(), (QJsonObject{{"maxOutputTokens", 256}}));
    EXPECT_EQ(body["contents"][0]["role"], "user");
    const QJsonArray geminiParts = body["contents"][0]["parts"].toArray();
    EXPECT_EQ(geminiParts[0].toObject(), (QJsonObject{{"text", "Hello"}}));
    EXPECT_EQ(geminiParts[1]["inlineData"].toObject(), (QJsonObject{{"mimeType", "image/jpeg"}, {"data", b64}}));
}

TEST_F(SharedAIClientTest, ReadsEveryReplyShape) {
    struct Case { const char* provider; const char* body; const char* answer; };
    // A present output_text wins even when empty, so the "ignored" text is not used. Otherwise the
    // texts are joined with line breaks: "one" and "two" give "one\ntwo", and the numeric 3 is
    // skipped. A non-object entry such as 5 in the output list discards the whole list, including
    // "a". Anthropic counts only blocks of type text, and Gemini reads only the first candidate,
    // passing over parts without text.
    const Case cases[] = {
        {"OpenAI", R"({"output_text":"","output":[{"content":[{"text":"ignored"}]}]})", ""},
        {"OpenAI", R"({"output_text":"direct"})", "direct"},
        {"xAI", R"({"output":[{"type":"message","content":[{"type":"output_text","text":"one"}]},
                              {"content":[{"text":"two"},{"text":3}]}]})", "one\ntwo"},
        {"OpenAI", R"({"output":[{"content":[{"text":"a"}]}, 5]})", ""},
        {"Anthropic", R"({"content":[{"type":"tool_use","text":"no"},{"type":"text","text":"yes"}]})", "yes"},
        {"Google Gemini", R"({"promptFeedback":{}})", ""},
        {"Google Gemini", R"({"candidates":[{"content":{"parts":[{"text":"a"},{"inlineData":{}},{"text":"b"}]}},
                                            {"content":{"parts":[{"text":"other"}]}}]})", "a\nb"},
        {"Google Gemini", R"({"candidates":[{"content":"text"}]})", ""},
    };
    for (const auto& c : cases) {
        // The handler holds a reference to c, which stays valid because ask() finishes within the
        // same iteration.
        providerServer().handler = [&](const auto&) { return FakeResponse::json(c.body); };
        const auto answer = ask(profileFor(c.provider));
        ASSERT_TRUE(answer) << c.body;
        EXPECT_EQ(*answer, QString::fromUtf8(c.answer)) << c.body;
    }
}

TEST_F(SharedAIClientTest, DescribesFailedRequests) {
    const QByteArray longText(2000, 'x');
    QString accents;
    // Each pair is two UTF-16 units but one visible character. The error text is cut at 500
    // visible characters, so 1000 units remain in the expected message.
    for (int i = 0; i < 600; ++i) accents += QStringLiteral("e\u0301");
    struct Case { const char* provider; int status; QByteArray body; QString domain; int code; QString message; };
    // For an HTTP error the status becomes the failure code and the profile's provider label
    // starts the message. The detail comes from error.message, from a plain error string, or from
    // the raw body, with a fixed text when the bytes are not valid UTF-8. The last row parses as
    // JSON but is not an object, so it fails with code 2 despite status 200.
    const Case cases[] = {
        {"OpenAI", 401, R"({"error":{"message":"Incorrect API key provided"}})", "WexaAI", 401,
         "OpenAI error: Incorrect API key provided"},
        {"xAI", 400, R"({"error":"plain text error"})", "WexaAI", 400, "xAI error: plain text error"},
        {"Anthropic", 500, longText, "WexaAI", 500, "Anthropic error: " + QString(500, 'x')},
        {"Anthropic", 500, accents.toUtf8(), "WexaAI", 500, "Anthropic error: " + accents.left(1000)},
        {"Google Gemini", 502, QByteArray("\xff\xfe\x80 bad", 7), "WexaAI", 502, "Google Gemini error: Request failed"},
        {"OpenAI", 500, "", "WexaAI", 500, "OpenAI error: "},
        {"OpenAI", 200, "[1,2]", "WexaAI", 2, "Could not read the model response."},
    };
    for (const auto& c : cases) {
        // The JSON bodies are also sent as text/plain, so the error detail must be found without
        // relying on the content type.
        providerServer().handler = [&](const auto&) { return FakeResponse{c.status, c.body, "text/plain"}; };
        const auto answer = ask(profileFor(c.provider));
        ASSERT_FALSE(answer) << c.status;
        EXPECT_EQ(answer.failure().domain, c.domain);
        EXPECT_EQ(answer.failure().code, c.code);
        EXPECT_EQ(answer.failure().message, c.message);
    }

    providerServer().handler = [](const auto&) { return FakeResponse::json("not json"); };
    EXPECT_EQ(ask(profileFor("OpenAI")).failure().domain, "QJsonParseError");

    // A hostile reply ends at the cap instead of filling the memory.
    providerServer().handler = [](const auto&) {
        // The x's alone fill the limit, and the surrounding JSON takes the body 18 bytes past it.
        FakeResponse huge = FakeResponse::json("{\"output_text\":\"" + QByteArray(HttpRequest::replyLimit, 'x') + "\"}");
        // With no declared length, the client has to count the bytes as they arrive.
        huge.sendContentLength = false;
        return huge;
    };
    const auto tooLarge = ask(profileFor("OpenAI"));
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.failure().code, HttpClient::tooLargeCode);
    EXPECT_EQ(tooLarge.failure().message, "The reply was too large: more than 8 MB.");

    // Plain http is allowed on loopback, so this gets past the address check and fails at the
    // connection, giving the network layer's domain.
    const auto refused = ask(profileFor("OpenAI-compatible", "m", QStringLiteral("http://127.0.0.1:1")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().domain, "QNetworkReply");
}

// A reply that trickles a byte now and then never trips the idle limit: the
// request's overall deadline ends it, and says so.
TEST_F(SharedAIClientTest, ATricklingReplyEndsAtTheDeadline) {
    providerServer().handler = [](const auto&) {
        FakeResponse slow = FakeResponse::json("{\"output_text\":\"" + QByteArray(1000, 'x') + "\"}");
        // At one byte per 200 ms the 1018-byte body would need over 200 seconds, far beyond the
        // 1.5 second deadline.
        slow.trickleMs = 200;
        return slow;
    };
    HttpTransport::setDeadlineForTests(1500);
    const auto answer = ask(profileFor("OpenAI"));
    // Done before the first ASSERT, which leaves the test on failure and would keep the short
    // deadline for later tests.
    HttpTransport::setDeadlineForTests(0);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.failure().code, HttpClient::timedOutCode);
    EXPECT_EQ(answer.failure().message, "The server did not finish answering within 1.5 seconds.");
}

}  // namespace
}  // namespace nubo
