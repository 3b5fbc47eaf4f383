/*
 * Checks the model behind the bulk import sheet without any widget: how pasted text becomes rows,
 * and how an import moves from ready to working to finished. The import itself is a callback that
 * the test supplies, so the test decides when it ends.
 */
#include "transfer/BulkSheetModel.h"

#include <gtest/gtest.h>

using namespace nubo;

// Each line picks its own separator. With a tab in it, commas and quotes are plain text, as in
// "x,y"; without one it is read by commas, with quoted cells and doubled quotes. Blank lines drop
// out, a trailing separator adds an empty cell, and U+2028 ends a line.
TEST(BulkSheetModel, SplitsPastedLinesByTabOrComma) {
    const QString text = "\r\n  \n"
                         "ty,\"Thanks, \"\"friend\"\"\"\r\n"
                         "site\thttps://a.example/x,y\t\"q\"\t\n"
                         "a,b,\n"
                         "x\u2028y";
    const QList<QStringList> expected = {
        {"ty", "Thanks, \"friend\""},
        {"site", "https://a.example/x,y", "\"q\"", ""},
        {"a", "b", ""},
        {"x"},
        {"y"},
    };
    EXPECT_EQ(BulkSheetModel::rowsFromText(text), expected);
}

TEST(BulkSheetModel, PassesTickedCollectionsInListOrderAndEndsAfterTheImport) {
    QList<QStringList> rows;
    QStringList passed;
    bool download = false;
    // Kept instead of called, which holds the model in its importing state until the test calls
    // it.
    std::function<void()> finishImport;
    BulkSheetModel model("  \n ", {"Personal", "Work", "Clients"},
                         [&](const QList<QStringList>& r, bool d, const QStringList& c, std::function<void()> done) {
                             rows = r;
                             download = d;
                             passed = c;
                             finishImport = std::move(done);
                         });
    EXPECT_FALSE(model.canImport());
    EXPECT_EQ(model.collectionLabel(), "Choose one or more collections");

    model.setText("ty, Thanks");
    // Ticked as Work, then Personal, yet reported as Personal, Work: the order of the list counts.
    // Clients is toggled twice and so ends unticked.
    model.toggleCollection("Work");
    model.toggleCollection("Personal");
    model.toggleCollection("Clients");
    model.toggleCollection("Clients");
    EXPECT_EQ(model.collectionLabel(), "Personal, Work");
    model.setDownloadMediaURLs(true);
    EXPECT_EQ(model.mainButtonTitle(), "Download & import");

    bool finished = false;
    QObject::connect(&model, &BulkSheetModel::finished, [&] { finished = true; });
    model.startImport();
    EXPECT_TRUE(model.importing());
    EXPECT_FALSE(model.canImport());
    EXPECT_EQ(model.mainButtonTitle(), QString::fromUtf8("Working\u2026"));
    model.toggleCollection("Clients");   // locked while importing
    EXPECT_EQ(passed, (QStringList{"Personal", "Work"}));
    EXPECT_TRUE(download);
    EXPECT_EQ(rows, (QList<QStringList>{{"ty", " Thanks"}}));
    EXPECT_FALSE(finished);

    finishImport();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(model.importing());
    EXPECT_EQ(model.chosenCollections(), (QStringList{"Personal", "Work"}));
    EXPECT_EQ(model.text(), "ty, Thanks");   // the text outlives the import
}
