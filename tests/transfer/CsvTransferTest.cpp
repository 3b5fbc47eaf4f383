#include "core/DB.h"
#include "core/Defaults.h"
#include "core/RunningWrite.h"
#include "support/SizedFiles.h"
#include "support/TestTime.h"
#include "transfer/CsvTransfer.h"
#include "transfer/RowImport.h"
#include "transfer/ShortcutCsv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

// An export of a large library still under way as the program quits is
// finished before it ends: the whole file, and nothing else, is in the
// chosen folder.
TEST(CsvTransfer, AQuitFinishesAnExportUnderWay) {
    QTemporaryDir profile;
    QTemporaryDir chosen;
    Defaults defaults;   // in memory
    DB db(defaults, profile.path());
    QList<Clip> clips;
    for (int i = 0; i < 5'000; ++i)
        clips << Clip{.key = QStringLiteral("/s%1").arg(i), .name = QStringLiteral("Shortcut %1").arg(i), .text = "Text"};
    db.setClips(clips);
    RowImport rows(db, [](const QString&) {});
    CsvTransfer csv(db, rows, [](const QString&) {});
    const QString path = QDir(chosen.path()).filePath("shortcuts.csv");

    csv.exportCSV(path);
    RunningWrite::finishAll(test::scaledMs(30'000), test::scaledMs(5000));
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"shortcuts.csv"});
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto text = CsvTransfer::decodeFile(written.readAll());
    ASSERT_TRUE(text);
    EXPECT_EQ(ShortcutCsv::parseCSV(*text).size(), db.clips().size() + 1) << "the header and every shortcut";
}

// A file picked by mistake, gigabytes of it, is refused by its size before a
// byte is read; one at the limit is read and imported.
TEST(CsvTransfer, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    for (const auto& c : test::sizesAround(CsvTransfer::largestFile)) {
        SCOPED_TRACE(c.what);
        // The phrase fills the file: a hole, read as NULs.
        test::writeSized(path, (ShortcutCsv::header + "\n/big,").toUtf8(), c);
        const test::CountedReads reads(path);
        const CsvTransfer::FileRead csv = CsvTransfer::readFile(path);
        if (c.refused) {
            EXPECT_EQ(csv.failure, "Could not import big.csv: it is larger than 128 MB.");
            EXPECT_EQ(reads.count(), 0);
        } else {
            EXPECT_EQ(csv.failure, "");
            EXPECT_GT(reads.count(), 0);
            ASSERT_FALSE(csv.read.rows.isEmpty());
            EXPECT_EQ(csv.read.rows.last().value(0), "/big");
        }
    }
}
