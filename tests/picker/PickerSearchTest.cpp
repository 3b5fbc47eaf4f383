/*
 * Drives the picker's search over the saved shortcuts and collection records of a real DB in a
 * temporary folder. A test fills the DB, sets the query and filters, and calls restart; the scan
 * then runs in steps from the event loop and stops after a page of five rows or at the end of the
 * lists. Loading more resumes at the stored scan position and appends to the results. The later
 * tests compare the text index with plain row-by-row matching and check when the index is built
 * and how much work it saves.
 */
#include "picker/PickerSearch.h"

#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/PickerSettings.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

using namespace nubo;

namespace {

// The order of the fields matters: db is built from the folder's path and defaults, and search
// from defaults. They are destroyed in reverse, so the search goes before the database it scans.
class PickerSearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Runs the queued scan steps until the current page is complete.
    void settle() {
        // The wait lets the queued steps run. A failed assertion leaves only this helper, so the
        // calling test still goes on to its own expectations.
        ASSERT_TRUE(nubo::test::waitFor([&] { return !search.isLoading(); }, 5000));
    }
    // Uses the query and filters as they stand, so a test has to set them before calling this.
    void restart() {
        search.restart(db);
        settle();
    }
    void loadMore() {
        search.loadMore(db);
        settle();
    }
    QStringList keys() const {
        QStringList out;
        for (const Clip& row : search.results())
            out << row.key;
        return out;
    }
    // The alias becomes the row's code with a "/" in front: "acme" is found as "/acme".
    static CollectionRecord record(const QString& collection, const QString& alias,
                                   QMap<QString, QString> values = {}, QStringList files = {}) {
        return CollectionRecord{.collection = collection, .name = "Name of " + alias, .alias = alias,
                                .values = std::move(values), .files = std::move(files)};
    }

    QTemporaryDir folder;
    Defaults defaults;   // in memory
    DB db{defaults, folder.path()};
    PickerSearch search{defaults};
};

// The name repeats the key, so a query for part of a code can match through the name as well.
Clip clip(const QString& key, const QString& group = "Personal", const QString& text = {}) {
    return Clip{.key = key, .name = "Name of " + key, .text = text, .group = group};
}

}  // namespace

TEST_F(PickerSearchTest, PagesFiveRowsAtATimeShortcutsThenRecordsResumingMidStep) {
    // "keep" is missing at positions 1 and 3, so the fifth row of the first page
    // is position 6: the second item of the second step.
    QList<Clip> clips;
    for (int i = 0; i < 8; ++i)
        clips << clip(QString("/c%1").arg(i), "Personal", i == 1 || i == 3 ? "drop" : "keep");
    db.setClips(clips);
    db.setCollectionRecords({record("Customers", "r0", {{"Note", "keep"}}),
                             record("Customers", "r1", {{"Note", "drop"}}),
                             record("Customers", "r2", {{"Note", "keep"}})});
    search.setValue("keep");

    search.restart(db);
    EXPECT_TRUE(search.isLoading());
    EXPECT_TRUE(search.results().isEmpty()) << "the scan runs in queued steps, never inside restart";
    settle();
    EXPECT_EQ(keys(), (QStringList{"/c0", "/c2", "/c4", "/c5", "/c6"}));
    // The scan position is that of the next row to examine: "/c6" sits at 6, so the next page
    // starts at 7.
    EXPECT_EQ(search.scanIndex(), 7);
    EXPECT_FALSE(search.isExhausted());

    // Only "/c7", "/r0" and "/r2" are left. Three rows do not fill a page, so the scan reaches the
    // end and is exhausted.
    loadMore();
    EXPECT_EQ(keys(), (QStringList{"/c0", "/c2", "/c4", "/c5", "/c6", "/c7", "/r0", "/r2"}));
    EXPECT_TRUE(search.isExhausted());

    search.loadMore(db);   // nothing more to find
    EXPECT_FALSE(search.isLoading());

    // A blank query lists everything in scan order.
    search.setValue("  ");
    restart();
    EXPECT_EQ(keys(), (QStringList{"/c0", "/c1", "/c2", "/c3", "/c4"}));
}

// The clip's text is "2+2" too, yet it is not listed: a query that reads as a calculation replaces
// the search instead of adding a row to it.
TEST_F(PickerSearchTest, CalculationGivesOneRowAndNoScan) {
    db.setClips({clip("/sum", "Personal", "2+2")});
    search.setValue("2+2");
    search.restart(db);   // no task: the state is final at once
    ASSERT_EQ(search.results().size(), 1);
    const Clip& row = search.results().front();
    EXPECT_EQ(row.key, "= 4");
    EXPECT_EQ(row.text, "4");
    EXPECT_EQ(row.name, "Calculation result");
    EXPECT_EQ(row.group, "Calculator");
    EXPECT_EQ(row.isMathResult, std::optional<bool>(true));
    EXPECT_TRUE(row.files.isEmpty());
    EXPECT_TRUE(search.isExhausted());
    EXPECT_FALSE(search.isLoading());

    // The stored text "2+2" contains this query, so the empty result shows that a failed
    // calculation does not fall back to a text search.
    search.setValue("2+");   // looks like a calculation, does not evaluate
    search.restart(db);
    EXPECT_TRUE(search.results().isEmpty());
    EXPECT_TRUE(search.isExhausted());
    EXPECT_FALSE(search.isLoading());
}

// With no query set, all four records fit on one page. The row text is the name followed by one
// line per field in key order, where upper case sorts first, so "Zip" comes before "city". Direct
// media paste is on only for "pics", which has files and no fields: "pic1" has a caption as well,
// and "bare" has no files.
TEST_F(PickerSearchTest, RecordRowsCarryTheirFieldsSortedAndMediaFlag) {
    db.setClips({});
    db.setCollectionRecords({
        record("Customers", "acme", {{"city", "Lyon"}, {"Zip", "69001"}}),
        record("Customers", "bare"),
        record("Media", "pics", {}, {"/m/a.png", "/m/b.png"}),
        record("Media", "pic1", {{"Caption", "sea"}}, {"/m/c.png"}),
    });
    restart();
    ASSERT_EQ(search.results().size(), 4);
    const Clip& acme = search.results()[0];
    EXPECT_EQ(acme.key, "/acme");
    EXPECT_EQ(acme.name, "Name of acme");
    EXPECT_EQ(acme.text, "Name of acme\nZip: 69001\ncity: Lyon");
    EXPECT_EQ(acme.group, "Customers");
    EXPECT_EQ(acme.groups, std::nullopt);
    EXPECT_EQ(search.results()[1].text, "Name of bare");
    EXPECT_EQ(search.results()[1].directMediaPaste, std::optional<bool>(false));
    EXPECT_EQ(search.results()[2].files, (QStringList{"/m/a.png", "/m/b.png"}));
    EXPECT_EQ(search.results()[2].directMediaPaste, std::optional<bool>(true));
    EXPECT_EQ(search.results()[3].directMediaPaste, std::optional<bool>(false));
}

// A record is left out when a shortcut has the same code and belongs to the record's collection,
// both compared without case. "/ACME" covers "acme" through its further group "customers". "/beta"
// is only in "Work", so the record "beta" is listed beside it. In the second round the shortcuts
// change places: "/acme" now covers its record through its main group, and "beta" has no shortcut
// left.
TEST_F(PickerSearchTest, RecordStandsBehindASavedShortcutOfItsCollection) {
    Clip acme = clip("/ACME", "Work");
    acme.groups = QStringList{"customers"};
    db.setClips({acme, clip("/beta", "Work")});
    db.setCollectionRecords({record("Customers", "acme"), record("Customers", "beta")});
    restart();
    EXPECT_EQ(keys(), (QStringList{"/ACME", "/beta", "/beta"}));

    // A changed shortcut list is indexed afresh before records are judged.
    db.setClips({clip("/acme", "Customers")});
    restart();
    EXPECT_EQ(keys(), (QStringList{"/acme", "/beta"}));
}

// "!" and "&" separate the codes of a batch, and a leading backslash stands for the stored "/".
// Batch parts are not looked up in names: "a" occurs in "Name of /c", but "a!b" does not return
// "/c". Suffixes such as "-b-u" and "-low" are cut off before matching, as is white space around
// the query.
TEST_F(PickerSearchTest, MatchesCodeNameOrTextBatchesAndIgnoresStyleSuffixes) {
    db.setClips({clip("/a.media", "Media files"), clip("/b"), clip("/c", "Personal", "Hello World"),
                 clip("/HELLO")});
    const struct {
        const char* query;
        QStringList keys;
    } cases[] = {
        {"hello", {"/c", "/HELLO"}},
        {" hello-b-u ", {"/c", "/HELLO"}},
        {"name of /B", {"/b"}},
        {"a!b", {"/a.media", "/b"}},
        {"\\b&zz", {"/b"}},
        {"HELLO-low", {"/c", "/HELLO"}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        search.setValue(c.query);
        restart();
        EXPECT_EQ(keys(), c.keys) << c.query;
        EXPECT_TRUE(search.isExhausted()) << c.query;
    }
}

// A clip counts for its main group and its further groups alike. "/mixed" is in Secret and Work,
// so it shows while hidden collections are off and also when only hidden ones are wanted.
// "/secret" has no visible collection and drops out of the first case. Collection and category
// filters ignore case here. "System generated" takes in collections without a definition:
// "/further" gets there through "Personal", while "/rec" is only in the defined "ledger".
TEST_F(PickerSearchTest, FiltersByCollectionCategoryAndHiddenCollections) {
    Clip mixed = clip("/mixed", "Secret");
    mixed.groups = QStringList{"Work"};
    Clip further = clip("/further", "Personal");
    further.groups = QStringList{"ledger"};
    db.setClips({mixed, clip("/secret", "secret"), clip("/work", "Work"), further});
    db.setCollectionRecords({record("SECRET", "hiddenrec"), record("Ledger", "rec")});
    db.setHiddenCollections({"Secret"});
    db.setCollectionDefinitions({CollectionDefinition{.name = "ledger", .category = "Finance"}});

    const struct {
        bool showHidden;
        bool hiddenOnly;
        const char* category;
        const char* collection;
        QStringList keys;
    } cases[] = {
        {false, false, "All categories", "All collections", {"/mixed", "/work", "/further", "/rec"}},
        {true, false, "All categories", "All collections",
         {"/mixed", "/secret", "/work", "/further", "/hiddenrec", "/rec"}},
        {false, true, "All categories", "All collections", {"/mixed", "/secret", "/hiddenrec"}},
        {false, false, "All categories", "LEDGER", {"/further", "/rec"}},
        {false, false, "finance", "All collections", {"/further", "/rec"}},
        {false, false, "System generated", "All collections", {"/mixed", "/work", "/further"}},
        {false, true, "All categories", "work", {"/mixed"}},
    };
    for (const auto& c : cases) {
        search.setShowHiddenCollections(c.showHidden);
        search.setShowHiddenOnly(c.hiddenOnly);
        search.setCategory(c.category);
        search.setCollection(c.collection);
        restart();
        // The second case has six rows, one more than a page, so a single restart would not show
        // them all.
        while (!search.isExhausted())
            loadMore();
        EXPECT_EQ(keys(), c.keys) << c.showHidden << c.hiddenOnly << " " << c.category << " / "
                                  << c.collection;
    }
}

TEST_F(PickerSearchTest, RestartEndsARunningScan) {
    QList<Clip> clips;
    for (int i = 0; i < 200; ++i)
        clips << clip(QString("/n%1").arg(i), "Personal", i % 2 ? "new" : "old");
    db.setClips(clips);
    search.setStepBudgetNs(0);
    search.setTextIndexEnabled(false);   // five rows a step: the scan is still under way below
    // No row contains this word, so the page never fills and the scan would run on through all 200
    // rows.
    search.setValue("nothing");
    search.restart(db);
    ASSERT_TRUE(nubo::test::waitFor([&] { return search.scanIndex() > 20; }, 5000));
    ASSERT_TRUE(search.isLoading());

    search.setValue("new");
    restart();
    EXPECT_EQ(keys(), (QStringList{"/n1", "/n3", "/n5", "/n7", "/n9"}));
    // The abandoned scan has not woken up to write into the new one.
    QTest::qWait(20);
    EXPECT_EQ(search.results().size(), 5);
    EXPECT_FALSE(search.isLoading());
    // Five of the 100 "new" rows fill the page, so the scan has stopped but is not at its end.
    EXPECT_FALSE(search.isExhausted());
}

TEST_F(PickerSearchTest, FilterSettingsAreReadOnceAndWrittenBack) {
    defaults.setBool(pickerSettings::showHiddenCollections.key, true);
    defaults.setString(pickerSettings::collection.key, "Work");
    // The settings are read on construction. The fixture's own search was built before these
    // values were stored, so a new one is needed.
    PickerSearch fresh(defaults);
    EXPECT_TRUE(fresh.showHiddenCollections());
    EXPECT_EQ(fresh.collection(), "Work");
    EXPECT_EQ(fresh.category(), "All categories");

    fresh.setShowHiddenCollections(false);
    fresh.setCollection("All collections");
    EXPECT_EQ(defaults.boolValue(pickerSettings::showHiddenCollections.key), false);
    EXPECT_EQ(defaults.stringValue(pickerSettings::collection.key), "All collections");

    Defaults empty;
    PickerSearch unset(empty);
    EXPECT_FALSE(unset.showHiddenCollections());
    EXPECT_EQ(unset.collection(), "All collections");
}

TEST_F(PickerSearchTest, FoldedTextIndexFindsTheSameRowsAsFieldByFieldMatching) {
    // Matches sit on both sides of the index's search windows, records match
    // on their code or row text, and a few texts only match if fields ran
    // together.
    constexpr int window = int(PickerSearch::textIndexWindow);
    // The filler rows make the list longer than one index window, and put() then overwrites single
    // positions. Rows window - 1 and window are the last of the first window and the first of the
    // second, where a wrong boundary would lose or repeat a match.
    QList<Clip> clips;
    for (int i = 0; i < window + 100; ++i)
        clips << clip(QString("/f%1").arg(i), "Personal", "plain filler");
    const auto put = [&](int at, const QString& key, const QString& text, const QString& name = "N") {
        clips[at] = Clip{.key = key, .name = name, .text = text, .group = "Personal"};
    };
    put(0, "/ecole1", "L'ÉCOLE est fermée");
    put(window - 1, "/ecole2", "une école");
    put(window, "/strasse", "Straße");
    put(window + 1, "/kelvin", "300 \u212A");   // Kelvin sign folds to "k"
    put(300, "/sigma", "ΣΟΦΊΑ");
    put(511, "/final", "σοφίας");
    put(512, "/astral", QString::fromUtf8("\xF0\x90\x90\x80"));   // an upper-case letter outside the BMP
    put(513, "/lone", QString("a") + QChar(0xD800) + "b");       // a lone surrogate
    // Code "/ab", name "cd" and text "ef" would contain "bc" and "de" if the fields were joined
    // without a break. In the same way "filler/f" would span two neighbouring rows.
    put(window + 99, "/ab", "ef", "cd");
    db.setClips(clips);
    db.setCollectionRecords({record("Customers", "école", {{"Note", "ÉCOLE"}}), record("Customers", "rec"),
                             record("Media", "m1", {{"B", "two"}, {"A", "one"}}),
                             record("Media", "m2", {{"Caption", QString("x") + QChar(0xDC00)}})});

    const QString queries[] = {"ÉCOLE", "école", "ß", "\u1E9E", "k", "ς", "σοφ", "ΣΟΦΊ",
                               QString::fromUtf8("\xF0\x90\x90\xA8"), "bc", "de", "filler/f", "/ab",
                               "filler", "", "/f1!/f2", "nowhere", QString("n") + QChar(u'\0'),
                               "one\nb: two", "m1name", "/REC", QString(QChar(0xFFFD)), "ab"};
    // Every page: the rows so far and where the scan stopped.
    const auto pages = [&](const QString& query) {
        // The scan position is recorded with the rows, so the two ways of matching have to stop
        // each page at the same place as well as find the same rows.
        search.setValue(query);
        restart();
        QList<std::pair<QStringList, qsizetype>> out{{keys(), search.scanIndex()}};
        while (!search.isExhausted()) {
            loadMore();
            out.append({keys(), search.scanIndex()});
        }
        return out;
    };
    for (const QString& query : queries) {
        // The run without the index comes first and serves as the reference.
        search.setTextIndexEnabled(false);
        const auto plain = pages(query);
        search.setTextIndexEnabled(true);
        search.restart(db);   // starts the index builds
        // Without this wait the comparison could run before the index is complete and would not
        // show that the index itself gives the right rows.
        ASSERT_TRUE(nubo::test::waitFor([&] { return search.textIndexReady(db); }, 5000));
        EXPECT_EQ(pages(query), plain) << query.toStdString();
    }

    // The index is still switched on from the loop. Case is folded but accents are not: the code
    // "/ecole2" does not contain "école", and that row matches through its text.
    search.setValue("école");
    restart();
    EXPECT_EQ(keys(), (QStringList{"/ecole1", "/ecole2", "/école"}));
    // This query spans a line break, but inside a single row text, "A: one" followed by "B: two",
    // so it is a proper match.
    search.setValue("one\nb: two");
    restart();
    EXPECT_EQ(keys(), (QStringList{"/m1"}));
    for (const char* across : {"bc", "de", "filler/f", "m1name"}) {
        search.setValue(across);
        restart();
        EXPECT_TRUE(keys().isEmpty()) << across << ": no match across fields or rows";
    }
}

// At five rows a step, 6,000 rows would take 1,200 steps, far above the limit of 40 checked at the
// end.
TEST_F(PickerSearchTest, SparseQueryPassesWholeWindowsOfRowsInOneStep) {
    // Matched row by row, one scan step examines five rows; through the
    // text indexes it passes a window of rows that cannot match, so a query
    // with one hit in 6,000 rows is answered in a handful of steps.
    QList<Clip> clips;
    QList<CollectionRecord> records;
    for (int i = 0; i < 3000; ++i) {
        clips << clip(QString("/c%1").arg(i), "Personal", "plain filler text");
        records << record("Customers", QString("r%1").arg(i), {{"Note", "plain"}});
    }
    clips[2500].text = "the one sparse hit";
    // The last record is the last row of the whole scan. With two hits the page is not full, so
    // the scan has to pass every row to finish.
    records[2999].values = {{"Note", "a Sparse Hit too"}};
    db.setClips(clips);
    db.setCollectionRecords(records);
    search.setValue("nowhere");   // runs to the records, so every index gets built
    restart();
    ASSERT_TRUE(nubo::test::waitFor([&] { return search.textIndexReady(db); }, 5000));

    // The smallest budget is set after the indexes are built, so the count below covers the search
    // alone. With no time to spare, a low count can only come from rows being skipped in bulk.
    search.setStepBudgetNs(0);
    search.setValue("sparse hit");
    search.restart(db);
    int steps = 0;
    // Each pass of the event loop counts as one step. The upper limit ends the loop if the scan
    // never finishes.
    while (search.isLoading() && steps < 10'000) {
        QCoreApplication::processEvents();
        ++steps;
    }
    EXPECT_EQ(keys(), (QStringList{"/c2500", "/r2999"}));
    EXPECT_TRUE(search.isExhausted());
    EXPECT_LE(steps, 40);
}

// After the first restart, a changed list makes the index out of date at once, and it is rebuilt
// from the event loop without another restart. Readiness is therefore checked twice: false right
// after the change, before any event has run, and true after waiting. An emptied record list has
// to become ready too.
TEST_F(PickerSearchTest, ChangedListsAreIndexedWithoutWaitingForAQuery) {
    db.setClips({clip("/a")});
    db.setCollectionRecords({record("Customers", "r")});
    restart();
    ASSERT_TRUE(nubo::test::waitFor([&] { return search.textIndexReady(db); }, 5000));

    // An edit in the main window while the picker is closed.
    db.setClips({clip("/a"), clip("/b")});
    EXPECT_FALSE(search.textIndexReady(db));
    EXPECT_TRUE(nubo::test::waitFor([&] { return search.textIndexReady(db); }, 5000));
    db.setCollectionRecords({});
    EXPECT_TRUE(nubo::test::waitFor([&] { return search.textIndexReady(db); }, 5000));
}
