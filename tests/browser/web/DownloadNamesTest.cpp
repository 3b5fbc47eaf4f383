/*
 * Checks how a name suggested by a server or page becomes a file name in a given folder. One step
 * reduces the suggestion to a single plain name; the other reserves a path that neither an
 * existing file nor another running download holds, adding a number where needed.
 */
#include "browser/web/DownloadNames.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

TEST(DownloadNames, ASuggestedNameBecomesOnePlainFileName) {
    // Both kinds of slash count as separators and the last part is kept. Control characters are
    // dropped, and when nothing usable is left the name is "download". The long name is cut before
    // its ending: 176 letters plus ".pdf" make 180 bytes.
    const std::pair<QString, QString> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.ssh/authorized_keys", "authorized_keys"},
        {"C:\\Users\\x\\evil.exe", "evil.exe"},
        {"folder/", "download"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"a\nb\x01.txt", "ab.txt"},
        {QString(300, u'x') + ".pdf", QString(176, u'x') + ".pdf"},   // 180 bytes at most
    };
    for (const auto& [suggested, plain] : cases) EXPECT_EQ(DownloadNames::plainName(suggested), plain) << suggested.toStdString();
}

TEST(DownloadNames, RunningAndFinishedDownloadsNeverShareAName) {
    QTemporaryDir desktop;
    DownloadNames names;
    const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };
    const QString first = names.reserve(desktop.path(), "report.pdf");
    // No file exists yet, so the reservation alone pushes this one to "(2)".
    const QString second = names.reserve(desktop.path(), "report.pdf");
    // The file is written before the name is released, so the name is taken at every moment. The
    // third request finds the file and the second reservation, and gets "(3)".
    test::writeFile(first, "1");
    names.release(first);
    const QString third = names.reserve(desktop.path(), "report.pdf");
    EXPECT_EQ(name(first), "report.pdf");
    EXPECT_EQ(name(second), "report (2).pdf");
    EXPECT_EQ(name(third), "report (3).pdf");

    test::writeFile(desktop.filePath("notes"), "x");
    EXPECT_EQ(name(names.reserve(desktop.path(), "notes")), "notes (2)");
    EXPECT_EQ(name(names.reserve(desktop.path(), "archive.tar.gz")), "archive.tar.gz");
    // The number goes before the last ending alone, so ".tar" stays with the name.
    EXPECT_EQ(name(names.reserve(desktop.path(), "archive.tar.gz")), "archive.tar (2).gz");
    test::writeFile(desktop.filePath(".hidden"), "x");
    // A leading dot doesn't start an ending, so the number goes at the end and not before
    // ".hidden".
    EXPECT_EQ(name(names.reserve(desktop.path(), ".hidden")), ".hidden (2)");
}
