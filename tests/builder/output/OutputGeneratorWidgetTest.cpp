/*
 * Runs OutputGenerator from snapshot to finished result against a fake provider server, checking
 * the request sent, the status, the output text and the file written. A test adjusts the snapshot
 * prepared in SetUp, gives the server a handler, and calls run(), which starts a generation and
 * waits until the generator is no longer busy. The server, the KeyStore backend and the
 * environment variable are shared across tests, so SetUp puts them into a known state. Files go
 * under a temporary directory.
 */
#include "builder/output/OutputGenerator.h"

#include "builder/output/AITextPDFCanvas.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "ai/support/FakeProviderServer.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;
using test::FakeResponse;
using test::providerServer;

namespace {

// Marker text is enough as an image, because the received bytes are stored without being decoded
// as a picture.
const QByteArray pngBytes = "png-bytes";
const QByteArray mp4Bytes = "mp4-bytes";

QByteArray textReply(const QString& text) {
    return QJsonDocument(QJsonObject{{"output_text", text}}).toJson(QJsonDocument::Compact);
}

// The name differs from the id, so a status that quotes "Profile oa" shows that the name was used.
CollectionAIModelProfile profile(const char* id, const char* provider) {
    return {.id = id, .name = QStringLiteral("Profile ") + id, .provider = provider, .model = "m1",
            .keyAccount = QStringLiteral("acct.") + id};
}

class OutputGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        providerServer().reset();
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
        // The shared data folder is moved under the temporary directory, where a test can check
        // that no PDF ends up in it.
        qputenv("NUBO_DATA_DIR", dir.filePath("data").toUtf8());
        editor.name = "Quote";
        editor.attachmentDirectory = dir.filePath("Attachments");
        // This key serves text and video requests. Image requests take theirs from the keyring,
        // which starts empty.
        editor.apiKey = "sk-text";
        editor.modelProfiles = {profile("oa", "OpenAI"), profile("gem", "Google Gemini")};
        editor.selectedModelProfileID = "oa";
        editor.outputFormat = "Text";
        editor.prompt = "Write a short quote.";
    }
    void TearDown() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
        qunsetenv("NUBO_DATA_DIR");
    }

    // Runs one generation to its end.
    void run() {
        // generate() returns while a request may still be under way, so the results can be read
        // only after the wait. A timeout is reported with the last status.
        generator.generate(editor);
        EXPECT_TRUE(nubo::test::waitFor([&] { return !generator.busy(); }, 15000)) << generator.status().toStdString();
    }
    // Also used after successful runs, so it shows that a failure clears the earlier text and
    // path.
    void expectFailed(const QString& status) {
        EXPECT_EQ(generator.status(), status);
        EXPECT_TRUE(generator.output().isEmpty()) << generator.output().toStdString();
        EXPECT_TRUE(generator.outputPath().isEmpty());
    }
    // A folder that does not exist gives an empty list, so checks for "no files" also hold when it
    // was never created.
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files); }
    QString generatedFolder() const { return dir.filePath("Attachments/Generated"); }
    // The profile's own folder, beside its attachments; never the data folder shared by every account.
    QString pdfFolder() const { return dir.filePath("AIOutputs"); }

    // Members are destroyed in reverse order, so the generator goes first, while the directory and
    // the keyring still exist.
    QTemporaryDir dir;
    MemorySecretStore keyring;
    BuilderEditorSnapshot editor;
    // Only {{date}} gets a value, and a fixed one, so expected texts do not depend on the day.
    // Other tokens come back unchanged.
    OutputGenerator generator{nullptr, [](const QString& token) {
                                  return token == u"{{date}}" ? QStringLiteral("December 13, 2026") : token;
                              }};
};

}  // namespace

TEST_F(OutputGeneratorTest, TextFormatsSendOneRequestAndOnlyPdfWritesAFile) {
    // The collections are given out of name order, and the request numbers them by name: Clients
    // is 1 and Quotes is 2.
    editor.selectedCollections = {"Quotes", "Clients"};
    editor.clips = {Clip{.key = "/acme", .name = "Acme", .text = "Main St", .group = "Clients"}};
    editor.variableNames = "Amount, Note";
    editor.inputValues = {{"Amount", "10"}};
    editor.formulaRules = "Total = Amount * 2";
    editor.predefinedDetails = "Acme Ltd";
    editor.shortcutPrefix = "INV-42";
    editor.formulaInitialized = true;   // no slots: the key is the prefix alone
    // All four formats must send exactly this text. Inputs without a value, such as Quotes and
    // Note, keep their line with nothing after the colon, and Total is 10 * 2 with two decimals.
    const QString request =
        "Action: Quote\nInstructions: Write a short quote.\nPredefined details: Acme Ltd\nSelected collection "
        "records:\n/acme — Acme: Main St\nVariable details:\nCollection 1 (Clients): Acme: Main St\nCollection 2 "
        "(Quotes): \nVariable Amount: 10\nVariable Note: \nCalculated values:\nTotal: 20.00\nReturn only the final "
        "finished output. Use only supplied data; do not invent missing facts.";
    // The blanks around the reply must be gone from the output.
    providerServer().handler = [](const auto&) { return FakeResponse::json(textReply(" \n Dear Acme \n")); };
    for (const char* format : {"Text", "Email", "WhatsApp", "PDF"}) {
        // Cleared for each format, so the count below covers one run only.
        providerServer().requests.clear();
        editor.outputFormat = format;
        run();
        ASSERT_EQ(providerServer().requests.size(), 1) << format;
        const QJsonObject body = providerServer().requests.first().json();
        EXPECT_EQ(body["input"].toString(), request) << format;
        EXPECT_EQ(body["max_output_tokens"], OutputGenerator::textTokens);
        EXPECT_EQ(providerServer().requests.first().header("Authorization"), "Bearer sk-text");
        EXPECT_EQ(generator.status(), OutputGenerator::readyStatus) << format;
        EXPECT_EQ(generator.output(), "Dear Acme");
    }
    // PDF is the last format in the loop, so the path left in the generator is the PDF's.
    const QFileInfo pdf(generator.outputPath());
    EXPECT_EQ(pdf.absolutePath(), QFileInfo(pdfFolder()).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/AIOutputs")));
    EXPECT_TRUE(QRegularExpression("^INV-42-[0-9A-F]{6}\\.pdf$").match(pdf.fileName()).hasMatch())
        << pdf.fileName().toStdString();
    // Opens the stored bytes as a PDF, which the file extension alone would not prove.
    EXPECT_TRUE(AITextPDFCanvas::opensAsPDF([&] {
        QFile file(pdf.filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }()));

    // Empty records give the two headings back to back.
    editor.clips.clear();
    editor.selectedCollections.clear();
    editor.outputFormat = "Text";
    run();
    // Requests were not cleared before this run, hence last() and not first().
    EXPECT_TRUE(providerServer().requests.last().json()["input"].toString().contains(
        "\nSelected collection records:\n\nVariable details:\n"));
}

TEST_F(OutputGeneratorTest, HtmlPagesComeFromTheModelUnlessTheTemplateHasPlaceholders) {
    editor.outputFormat = "HTML";
    editor.name = "Q<3> Page";
    // The reply is not an HTML document, so it has to be escaped and placed inside a generated
    // page.
    providerServer().handler = [](const auto&) { return FakeResponse::json(textReply("Tom & <Jerry>")); };
    run();
    ASSERT_EQ(providerServer().requests.size(), 1);
    const QJsonObject body = providerServer().requests.first().json();
    EXPECT_EQ(body["max_output_tokens"], OutputGenerator::pageTokens);
    // The name goes into the request as typed; only the page needs it escaped. Sections without
    // data keep their headings.
    EXPECT_EQ(body["input"].toString(),
              "Create a complete, responsive, accessible HTML page for Q<3> Page. Return only a standalone HTML "
              "document with embedded CSS and no markdown fences. Use the supplied information accurately and do not "
              "invent facts.\n\nPage requirements:\nWrite a short quote.\n\nFixed brand details:\n\n\nSaved "
              "collection records:\n\n\nUser variables:\n\n\nCalculated values:\n");
    EXPECT_TRUE(generator.output().contains("Tom &amp; &lt;Jerry&gt;"));
    EXPECT_FALSE(generator.output().contains("Q<3>"));   // the title arrives escaped
    QFile page(generator.outputPath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(page.readAll()), generator.output());
    // In "Q<3> Page" the "<" becomes one hyphen and "> " another, giving Q-3-Page.
    EXPECT_TRUE(QRegularExpression("/Generated/Q-3-Page-[0-9A-F]{8}\\.html$").match(generator.outputPath()).hasMatch());

    // A reply that is already a full document is kept as it is, apart from trimming; wrapping it
    // would nest one page in another.
    const QString whole = "<!DOCTYPE html><html><body>Hi</body></html>";
    providerServer().handler = [&](const auto&) { return FakeResponse::json(textReply("\n" + whole + "\n")); };
    run();
    EXPECT_EQ(generator.output(), whole);

    // With placeholders the page is filled locally: no request at all.
    providerServer().requests.clear();
    // {{details}} is filled from predefinedDetails, so the page reads "Total 42".
    editor.prompt = "Total {{details}}";
    editor.predefinedDetails = "42";
    run();
    EXPECT_TRUE(providerServer().requests.isEmpty());
    EXPECT_TRUE(generator.output().contains("Total 42"));
    EXPECT_EQ(generator.status(), OutputGenerator::readyStatus);
}

TEST_F(OutputGeneratorTest, TemplatesAreFilledLocallyAndCheckedFirst) {
    editor.variableNames = "Client Name";
    editor.inputValues = {{"Client Name", "Acme"}};
    editor.outputFormat = "PDF";
    // The placeholder {{clientname}} finds the variable "Client Name" although case and spacing
    // differ.
    editor.prompt = "Dear {{clientname}}, on {{date}}";
    // A rich twin that no longer holds the template's text is not used.
    editor.templateRTFData = QByteArray("{\\rtf1\\ansi An older template}");
    run();
    EXPECT_TRUE(providerServer().requests.isEmpty());
    EXPECT_EQ(generator.output(), "Dear Acme, on December 13, 2026");
    EXPECT_EQ(generator.status(), OutputGenerator::readyStatus);
    EXPECT_EQ(files(pdfFolder()).size(), 1);

    // Unknown fields are reported in the order they occur, repeats included. No collection is
    // selected, so collection2 is unknown as well.
    editor.prompt = "Dear {{Due_Date}} {{collection2}} {{Due_Date}}";
    run();
    expectFailed("Template has fields outside your configured inputs: Due_Date, collection2, Due_Date. Remove them "
                 "or set the matching input count.");

    editor.prompt = "{{details}}";   // renders to nothing
    run();
    expectFailed(OutputGenerator::emptyStatus);
    // Still the one file of the first run: neither the rejected template nor the empty one wrote a
    // PDF.
    EXPECT_EQ(files(pdfFolder()).size(), 1);
}

TEST_F(OutputGeneratorTest, ImagesUseTheImageProfilesKeyAndModel) {
    editor.outputFormat = "Image";
    editor.prompt = "A poster for {{amount}} with {{date}}";
    editor.variableNames = "Amount";
    editor.inputValues = {{"Amount", "5"}};
    editor.imageModelID = "img-model";
    // "gem" is in neither profile list used below, so the choice falls to the first profile able
    // to make images, if there is one.
    editor.imageModelProfileID = "gem";

    editor.modelProfiles = {profile("claude", "Anthropic")};
    run();
    expectFailed("Add an OpenAI or Gemini image-generation profile in API configuration.");
    editor.modelProfiles = {profile("oa", "OpenAI")};
    run();
    // The text key is set in the snapshot, yet it must not stand in for the image profile's own
    // missing key.
    expectFailed("Add an API key for Profile oa in API configuration to generate images.");
    // A keyring that could not be read is not a missing key.
    KeyStore::resetCache();
    // The cache was reset first so that the earlier lookup cannot answer in place of the store,
    // which now fails.
    keyring.failing = true;
    run();
    expectFailed("Could not read the API key from the system keyring.");
    keyring.failing = false;
    // All three refusals happened before anything was sent.
    EXPECT_TRUE(providerServer().requests.isEmpty());

    KeyStore::save("sk-image", "acct.oa");
    providerServer().handler = [](const auto&) {
        // The image arrives as base64 inside JSON, and the stored file must hold the decoded
        // bytes.
        return FakeResponse::json(R"({"created":1,"data":[{"b64_json":")" + pngBytes.toBase64() + R"("}]})");
    };
    run();
    ASSERT_EQ(providerServer().requests.size(), 1);
    const auto& sent = providerServer().requests.first();
    EXPECT_EQ(sent.target, "/v1/images/generations");
    EXPECT_EQ(sent.header("Authorization"), "Bearer sk-image");
    EXPECT_EQ(sent.json()["model"], "img-model");
    EXPECT_EQ(sent.json()["prompt"], "A poster for 5 with {{date}}");   // live tokens reach the service unchanged
    // An image has no text of its own, so the output is a caption built from the filled prompt.
    EXPECT_EQ(generator.output(), "Generated image · A poster for 5 with {{date}}");
    EXPECT_EQ(generator.status(), OutputGenerator::readyStatus);
    QFile image(generator.outputPath());
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), pngBytes);

    // Switching to PDF after the run started changes nothing about this run.
    providerServer().handler = [](const auto&) {
        // The reply is sent slowly, so the run is still going when the format changes below.
        FakeResponse slow(200, R"({"created":1,"data":[{"b64_json":")" + pngBytes.toBase64() + R"("}]})");
        slow.trickleMs = 2;
        return slow;
    };
    generator.generate(editor);
    // A run must keep the settings it was started with. If it read the format again at the end,
    // this image would be handled as a PDF.
    editor.outputFormat = "PDF";
    ASSERT_TRUE(nubo::test::waitFor([&] { return !generator.busy(); }, 15000));
    EXPECT_TRUE(generator.outputPath().endsWith(".png"));
    EXPECT_TRUE(files(pdfFolder()).isEmpty());
}

TEST_F(OutputGeneratorTest, VideosNeedAGeminiTextProfile) {
    editor.outputFormat = "Video";
    editor.videoModelID = "veo-x";
    run();
    // The selected profile is "oa", and the Gemini profile in the same list is not picked in its
    // place.
    expectFailed("Choose a Google Gemini model profile for video generation. Video API access can require a paid "
                 "Google AI plan.");

    editor.selectedModelProfileID = "gem";
    // With the right profile selected, an empty text key is the next reason to stop, and this
    // message carries the failure prefix.
    editor.apiKey = "";
    run();
    expectFailed(OutputGenerator::failedPrefix + "Add a Google Gemini API key in API configuration first.");

    editor.apiKey = "gk";
    providerServer().handler = [](const auto&) {
        return FakeResponse::json(R"({"output_video":{"data":")" + mp4Bytes.toBase64() + R"("}})");
    };
    // Calls generate() directly because the progress status has to be read before the wait; run()
    // would return only after it was replaced.
    generator.generate(editor);
    EXPECT_EQ(generator.status(), "Generating video with veo-x… this can take a few minutes.");
    ASSERT_TRUE(nubo::test::waitFor([&] { return !generator.busy(); }, 15000));
    EXPECT_EQ(generator.status(), OutputGenerator::readyStatus);
    EXPECT_EQ(generator.output(), "Generated video · Write a short quote.");
    EXPECT_TRUE(QRegularExpression("/Generated/Quote-[0-9A-F]{8}\\.mp4$").match(generator.outputPath()).hasMatch());
    // Exactly one file shows that the two refused runs stored nothing.
    EXPECT_EQ(files(generatedFolder()), QStringList{QFileInfo(generator.outputPath()).fileName()});
    // Gemini gets its key in this header, not as a bearer token.
    EXPECT_EQ(providerServer().requests.first().header("x-goog-api-key"), "gk");
}

TEST_F(OutputGeneratorTest, FailuresLeaveNoEarlierResultBehind) {
    providerServer().handler = [](const auto&) { return FakeResponse::json(textReply("first")); };
    run();
    // There has to be an earlier result, or the checks below could not tell whether a failure
    // clears it.
    ASSERT_EQ(generator.output(), "first");

    // Covers a provider error whose message is passed on, valid JSON of the wrong shape, and a
    // reply of blanks only. The last counts as an empty result, so its status has no failure
    // prefix.
    const struct {
        FakeResponse reply;
        QString status;
    } cases[] = {
        {FakeResponse::json(R"({"error":{"message":"Incorrect API key provided"}})", 401),
         OutputGenerator::failedPrefix + "OpenAI error: Incorrect API key provided"},
        {FakeResponse::json("[1,2]"), OutputGenerator::failedPrefix + "Could not read the model response."},
        {FakeResponse::json(textReply(" \n\t")), OutputGenerator::emptyStatus},
    };
    for (const auto& c : cases) {
        // The handler refers to the current case, so the run has to end within the same pass of
        // the loop.
        providerServer().handler = [&](const auto&) { return c.reply; };
        run();
        expectFailed(c.status);
    }
}

TEST_F(OutputGeneratorTest, PdfNamesStayInsideTheOutputsFolder) {
    editor.outputFormat = "PDF";
    providerServer().handler = [](const auto&) { return FakeResponse::json(textReply("Body")); };
    // "../../evil" is cut down to "evil", and an empty prefix falls back to the editor's name. For
    // "/" the empty stem matches any name, so that case checks only the folder and the first
    // character.
    const struct {
        const char* prefix;
        const char* stem;
    } cases[] = {{"../../evil", "evil-"}, {"/", ""}, {"", "Quote-"}};
    for (const auto& c : cases) {
        editor.shortcutPrefix = c.prefix;
        editor.formulaInitialized = true;
        run();
        const QFileInfo written(generator.outputPath());
        // The parent folder would differ if a ".." or a slash from the prefix reached the path.
        EXPECT_EQ(written.absolutePath(), QFileInfo(pdfFolder()).absoluteFilePath()) << c.prefix;
        EXPECT_TRUE(written.fileName().startsWith(c.stem)) << written.fileName().toStdString();
        // A leading "-" would read as an option to the programs the file is handed to.
        EXPECT_FALSE(written.fileName().startsWith(u'-')) << written.fileName().toStdString();
    }
    // The last part is random, so only the length is compared: 6 characters of prefix, a hyphen, 6
    // hex digits and ".pdf" make 17.
    EXPECT_EQ(OutputGenerator::pdfFileName("INV-42", "App").size(), QStringLiteral("INV-42-ABCDEF.pdf").size());
    // Bytes that do not open as a PDF are never stored as one.
    EXPECT_FALSE(AITextPDFCanvas::opensAsPDF({}));
    // A correct header is not enough; the document has to open.
    EXPECT_FALSE(AITextPDFCanvas::opensAsPDF("%PDF-1.4 not really"));
}

TEST_F(OutputGeneratorTest, AFailedWriteKeepsTheResultTextButNamesNoFile) {
    // A plain file takes the place of a parent folder, so no folder can be created beneath it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Only the image case needs this key; the other two use the text key from the snapshot.
    keyring.items.insert("acct.oa", "sk-image");
    // One handler serves all formats, telling image requests from text requests by their path.
    providerServer().handler = [](const test::RecordedRequest& request) {
        if (request.target == "/v1/images/generations")
            return FakeResponse::json(R"({"created":1,"data":[{"b64_json":")" + pngBytes.toBase64() + R"("}]})");
        return FakeResponse::json(textReply("The text"));
    };
    // These are beginnings, not whole outputs, because the HTML case wraps the reply in a page of
    // its own.
    const struct {
        const char* format;
        const char* output;
    } cases[] = {{"HTML", "<!doctype html>"}, {"Image", "Generated image · Write a short quote."}, {"PDF", "The text"}};
    for (const auto& c : cases) {
        editor.outputFormat = c.format;
        // Blocks every format: HTML and images are stored below the attachments, and PDFs in a
        // folder beside them, which is also under the blocker.
        editor.attachmentDirectory = dir.filePath("blocker/Attachments");
        qputenv("NUBO_DATA_DIR", dir.filePath("blocker/data").toUtf8());
        run();
        // Each names the folder it could not make and the system's reason.
        EXPECT_EQ(generator.status(), OutputGenerator::failedPrefix + blocker.fileName() + ": " + qt_error_string(EEXIST) + ".")
            << c.format;
        // Unlike the failures checked by expectFailed, the text stays here, since the model did
        // answer and only the storing went wrong.
        EXPECT_TRUE(generator.output().startsWith(QString::fromUtf8(c.output))) << generator.output().toStdString();
        EXPECT_TRUE(generator.outputPath().isEmpty()) << c.format;
    }
}
