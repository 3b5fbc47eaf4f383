/*
 * Follows an AI template draft from the request text, through the cutting of the answer, to the
 * values left in the editor. The earlier tests call each step directly; the last one runs the
 * whole sequence through AIUtilityBuilderState against a fake provider server. A usable answer
 * replaces the prompt and drops its RTF copy, while an empty or failed one leaves the template and
 * reports through the status. A listed reference template changes the request, the token limit and
 * the treatment of the answer.
 */
#include "builder/output/template/TemplateDrafting.h"

#include "ai/support/FakeProviderServer.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "core/Defaults.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::templateDrafting;
using test::FakeResponse;
using test::providerServer;

namespace {

const QString builtIns = "details, collections, date, time, datetime, timestamp, weekday, month, year, unix, uuid, clipboard";

// Types pair with the variable names by position, and the left sides of the formulas give the
// computed tokens gst and total. Together with the one collection this fixes which tokens an
// answer may keep: clientname, amount, gst, total, collection1 and the built-in ones.
BuilderEditorValues invoiceApp() {
    BuilderEditorValues v;
    v.templateStyle = "Bill";
    v.variableNames = "Client Name, Amount";
    v.variableTypes = {"String", "Currency"};
    v.selectedCollections = {"Clients"};
    v.formulaRules = "GST = Amount * 18%\nTotal = Amount + GST";
    v.prompt = "Bill {{clientname}}";
    v.predefinedDetails = "Acme Ltd";
    return v;
}

QByteArray textReply(const QString& text) {
    return QJsonDocument(QJsonObject{{"output_text", text}}).toJson(QJsonDocument::Compact);
}

}  // namespace

// The whole prompt is compared word for word, so a change of wording has to be made here too. The
// single collection becomes collection1, and the allowed list runs inputs, computed fields,
// collections, then built-ins.
TEST(TemplateDrafting, PromptNamesTheConfigurationAndTheAllowedTokens) {
    Clip acme;
    acme.key = "/acme";
    acme.name = "Acme Corp";
    acme.text = "Main St";
    acme.files = {"/x/a.png"};
    EXPECT_EQ(templateDraftPrompt(invoiceApp(), "Invoice Maker", {acme}, QString()),
              "Create a concise, ready-to-use Bill template for action Invoice Maker.\n"
              "Configured source collections (use only when relevant): Clients.\n"
              "Configured user inputs (use only these; do not invent more): Client Name, Amount. "
              "Types: Client Name: String, Amount: Currency.\n"
              "Use these calculated fields where relevant: gst, total. Represent the result of the configured "
              "formulas; do not explain the math.\n"
              "Selected collection information for context only (do not invent or add fields):\n"
              "/acme · Acme Corp: Main St [1 media files]\n"
              "Allowed collection placeholders: {{collection1}}. Allowed input placeholders: {{clientname}}, "
              "{{amount}}. Use computed and built-in live fields only when configured or needed.\n"
              "STRICT LENGTH: return 1 to 6 short, non-empty lines total, with no more than 18 words per line. Each "
              "line should be part of the finished template, not an explanation. Use only configured collections, "
              "variables, and computed formula values. No introduction, conclusion, repeated instructions, extra "
              "headings, or markdown fences.\n"
              "Return only editable template text. Do not invent facts.\nCurrent draft/purpose:\nBill {{clientname}}\n"
              "Brand details:\nAcme Ltd\nReference text:\n\nAllowed tokens: clientname, amount, gst, total, "
              "collection1, " + builtIns);

    // Nothing configured, a reference attached: "none" everywhere and no calculation block.
    BuilderEditorValues bare;
    // A listed reference swaps the strict length paragraph for one on following its layout. The
    // text of the reference comes in as a separate argument, and an unset style is written as
    // Blank.
    bare.referenceTemplatePaths = {"/refs/quote.pdf"};
    EXPECT_EQ(templateDraftPrompt(bare, "Memo", {}, "Quote No. 1"),
              "Create a concise, ready-to-use Blank template for action Memo.\n"
              "Configured source collections (use only when relevant): none.\n"
              "Configured user inputs (use only these; do not invent more): none. Types: .\n"
              "Selected collection information for context only (do not invent or add fields):\n"
              "No individual records selected; use only configured collection placeholders.\n"
              "Allowed collection placeholders: none. Allowed input placeholders: none. Use computed and built-in live "
              "fields only when configured or needed.\n"
              "A reference template is attached. Follow its visual hierarchy and document purpose, but adapt it to "
              "ONLY the configured collections, inputs, calculations, and brand details. Keep wording lean; omit "
              "sections that require unconfigured information. Do not copy sample personal or financial data.\n"
              "Return only editable template text. Do not invent facts.\nCurrent draft/purpose:\n\nBrand details:\n"
              "\nReference text:\nQuote No. 1\nAllowed tokens: " + builtIns);
}

// Fences go together with their language word, even in mid-line; runs of spaces and tabs shrink to
// one space, and empty lines vanish without counting. Eight lines of twenty words with a limit of
// 6 become six lines of eighteen. The caller sets only the line limit, and 0 leaves nothing.
TEST(TemplateDrafting, LimitTemplateLinesStripsFencesAndCutsLinesAndWords) {
    const QString twenty = "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 w20";
    const QString eighteen = "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18";
    const struct {
        QString text;
        int limit;
        QString limited;
    } cases[] = {
        {"```markdown\n" + QStringList(8, twenty).join("\n") + "\n```", 6, QStringList(6, eighteen).join("\n")},
        {"  A \n\n\tB\r\n```\nC\nD", 6, "A\nB\nC\nD"},
        {"Total ```js  {{amount}}\t  due", 6, "Total {{amount}} due"},
        {"```\n```", 6, ""},
        {"A\nB", 1, "A"},
        {"A", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(limitTemplateLines(c.text, c.limit), c.limited) << c.text.toStdString();
}

// Without a reference the tokens are checked against the configuration: [Client Name] matches an
// input and becomes {{clientname}}, while {{due_date}} and {{collection2}} are not allowed and
// turn into the words Due Date and Collection2. With a reference the answer is kept as it came,
// seven lines and fences included. Emptiness is judged after the cleaning, so bare fences count as
// no answer.
TEST(TemplateDrafting, AnAnswerReplacesTheTemplateOnlyWhenSomethingIsLeft) {
    const QByteArray rtf = "{\\rtf1 Bill}";
    const struct {
        QString answer;
        bool reference;
        QString prompt;   // empty: the template stays
        QString status;
    } cases[] = {
        {"```\n```", false, "", emptyStatus},
        {" \n\t", false, "", emptyStatus},
        {"[Signature]\n[Timestamp]", false, "", emptyStatus},   // placeholders the rules remove
        {"```\nDear [Client Name],\n{{due_date}}\n\nTotal {{total}}\n{{collection2}}\n```", false,
         "Dear {{clientname}},\nDue Date\nTotal {{total}}\nCollection2",
         "Concise draft ready · 4 lines maximum, based on your configured inputs and formulas. Review and edit it."},
        {"```\n1\n2\n3\n4\n5\n6\n7\n```", true, "```\n1\n2\n3\n4\n5\n6\n7\n```",
         "Concise reference-based draft ready using GPT-4.1 Mini. Review and edit it."},
    };
    for (const auto& c : cases) {
        BuilderEditorValues v = invoiceApp();
        // Old RTF and a set busy flag go in, so that the test sees what becomes of both. A
        // replaced prompt must lose the RTF, which still holds the former text; a kept prompt must
        // keep it.
        v.templateRTFData = rtf;
        v.templateBusy = true;
        applyTemplateDraft(v, c.answer, c.reference, "GPT-4.1 Mini");
        // The flag has to fall on every outcome, as the draft button stays disabled while it is
        // set.
        EXPECT_FALSE(v.templateBusy);
        EXPECT_EQ(v.status, c.status) << c.answer.toStdString();
        if (c.prompt.isEmpty()) {
            EXPECT_EQ(v.prompt, "Bill {{clientname}}");
            EXPECT_EQ(v.templateRTFData, rtf);
        } else {
            EXPECT_EQ(v.prompt, c.prompt);
            EXPECT_FALSE(v.templateRTFData);
        }
    }
}

TEST(TemplateDrafting, DraftsThroughTheSelectedModel) {
    QTemporaryDir dir;
    const QString note = dir.filePath("note.txt");
    test::writeFile(note, "plain notes give no text");
    Defaults defaults;
    AIUtilityBuilderState state("Invoice Maker", defaults, [] { return QList<Clip>(); });
    // Requests of earlier runs are cleared first, so the later size and first() checks speak of
    // this run alone. The callback must come on every path, also without a model or after a
    // provider error, or the wait runs out after 15 seconds.
    const auto draft = [&] {
        providerServer().requests.clear();
        bool done = false;
        generateTemplateWithAI(state, [&] { done = true; });
        EXPECT_TRUE(nubo::test::waitFor([&] { return done; }, 15000));
    };

    // Without a model nothing is asked.
    providerServer().reset();
    draft();
    EXPECT_TRUE(providerServer().requests.isEmpty());
    EXPECT_EQ(state.values().status, noModelStatus);

    state.edit([](BuilderEditorValues& v) {
        v = invoiceApp();
        v.apiKey = "sk-draft";
    });
    // The cases share one state and depend on their order: the empty answer leaves the invoice
    // prompt, the reference draft replaces it, and the failed request must leave that second
    // prompt in place.
    const struct {
        QStringList references;
        FakeResponse reply;
        int maxTokens;
        QString prompt;
        QString status;
    } cases[] = {
        {{}, FakeResponse::json(textReply("```markdown\n```")), plainTokens, "Bill {{clientname}}", emptyStatus},
        {{note}, FakeResponse::json(textReply("```\nA {{amount}}\n```")), referenceTokens, "```\nA {{amount}}\n```",
         "Concise reference-based draft ready using GPT-4.1 Mini. Review and edit it."},
        {{}, FakeResponse::json(R"({"error":{"message":"Incorrect API key provided"}})", 401), plainTokens,
         "```\nA {{amount}}\n```", failedPrefix},
    };
    for (const auto& c : cases) {
        state.edit([&](BuilderEditorValues& v) { v.referenceTemplatePaths = c.references; });
        providerServer().handler = [&](const auto&) { return c.reply; };
        draft();
        ASSERT_EQ(providerServer().requests.size(), 1);
        const QJsonObject body = providerServer().requests.first().json();
        EXPECT_EQ(body["max_output_tokens"].toInt(), c.maxTokens);
        EXPECT_EQ(providerServer().requests.first().header("Authorization"), "Bearer sk-draft");
        EXPECT_FALSE(state.values().templateBusy);
        EXPECT_EQ(state.values().prompt, c.prompt);
        // The failed case fixes only the start of the status, because the provider's own message
        // follows failedPrefix.
        EXPECT_THAT(state.values().status.toStdString(), ::testing::StartsWith(c.status.toStdString()));
    }
    EXPECT_THAT(state.values().status.toStdString(), ::testing::HasSubstr("Incorrect API key provided"));
}
