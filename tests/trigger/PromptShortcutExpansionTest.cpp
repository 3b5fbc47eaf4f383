#include "trigger/PromptShortcutExpansion.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace nubo;

TEST(PromptShortcutExpansion, CanonicalAliasDropsOneSigilAndOneTypeSuffix) {
    const struct { const char* code; const char* alias; } cases[] = {
        {"  /Logo.MEDIA ", "logo"}, {"\\acme", "acme"}, {"//double", "/double"},
        {"/site.web", "site"},      {"/x.ai.app", "x.ai"}, {"/mail.e", "mail"},
        {"/plain", "plain"},        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(promptCanonicalAlias(c.code), c.alias) << c.code;
}

TEST(PromptShortcutExpansion, ReplacesMentionsByTextAndCollectsMediaAndLabelsOnce) {
    const QList<Clip> clips{
        Clip{.key = "/sig", .name = "Signature", .text = "  Best, Ana  "},
        Clip{.key = "/logo.media", .name = "Logo", .text = "", .files = {"/m/logo.png", "/m/shared.png"}},
        Clip{.key = "/sig", .name = "Second signature", .text = "never used"},
    };
    const QList<CollectionRecord> records{
        CollectionRecord{.collection = "Client", .name = "ACME Ltd", .alias = "acme",
                         .values = {{"Terms", "30 days"}, {"Address", "1 Road"}}, .files = {"/m/shared.png"}},
        CollectionRecord{.collection = "Client", .name = "Bare", .alias = "bare"},
        CollectionRecord{.collection = "Client", .name = "Not me", .alias = "sig"},
    };
    const auto expansion = expandPromptShortcutMentions(
        "Use \\LOGO, sign with /sig. Bill /acme and \\bare; again /sig!", clips, records);
    EXPECT_EQ(expansion.text,
              "Use Logo, sign with Best, Ana. Bill Address: 1 Road\nTerms: 30 days and Bare; again Best, Ana!");
    EXPECT_EQ(expansion.mediaPaths, (QStringList{"/m/logo.png", "/m/shared.png"}));
    EXPECT_EQ(expansion.labels, (QStringList{"Logo", "Signature", "ACME Ltd", "Bare"}));
}

TEST(PromptShortcutExpansion, LeavesWhatIsNotAMentionAlone) {
    const QList<Clip> clips{Clip{.key = "/tone", .name = "Tone", .text = "calm"},
                            Clip{.key = "/end.", .name = "Dot code", .text = "dotted"}};
    const struct { const char* prompt; const char* expanded; } cases[] = {
        {"a/tone and http://x/tone", "a/tone and http://x/tone"},   // inside words and paths
        {"/tones /ton", "/tones /ton"},                             // no partial codes
        {"\\\\tone", "\\\\tone"},
        {"(/tone) /end.", "(calm) dotted"},                         // a code's own dot beats the full stop
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto expansion = expandPromptShortcutMentions(c.prompt, clips, {});
        EXPECT_EQ(expansion.text, c.expanded) << c.prompt;
    }
    EXPECT_TRUE(expandPromptShortcutMentions("/tones", clips, {}).labels.isEmpty());
}

TEST(PromptShortcutExpansion, KeepsAtMostTenMediaPaths) {
    QList<Clip> clips;
    QString prompt;
    for (int i = 0; i < 4; ++i) {
        QStringList files;
        for (int f = 0; f < 4; ++f) files << QStringLiteral("/m/%1-%2.png").arg(i).arg(f);
        clips << Clip{.key = QStringLiteral("/c%1").arg(i), .name = QStringLiteral("C%1").arg(i), .files = files};
        prompt += QStringLiteral(" /c%1").arg(i);
    }
    const auto expansion = expandPromptShortcutMentions(prompt, clips, {});
    ASSERT_EQ(expansion.mediaPaths.size(), 10);
    EXPECT_EQ(expansion.mediaPaths.last(), "/m/2-1.png");
    EXPECT_EQ(expansion.labels.size(), 4);
}
