#include "core/AtomicFile.h"
#include "core/RunningWrite.h"

#include "core/ClipArrayReader.h"
#include "core/support/ClipLists.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "platform/support/WatchedFifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;
using nubo::test::readBytes;
using nubo::test::fileMode;
using nubo::test::writeBytes;

// Small files sit in QSaveFile's buffer until commit(): a full disk used to
// leave them empty (or cut at a block) while the write said it succeeded.
TEST(AtomicFile, AWriteTheDiskCannotHoldFailsWithTheSystemsReasonAndKeepsTheOldFile) {
    struct Case { qsizetype size; rlim_t room; };
    const Case cases[] = {{100, 0}, {100, 60}, {15'000, 4096}, {40'000, 4096}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("collection-definitions.json");
        writeBytes(path, "[\"old\"]");
        QString reason;
        bool written = true;
        {
            test::FileSizeLimit full(c.room);
            written = AtomicFile::write(path, QByteArray(c.size, 'x'), &reason);
        }
        EXPECT_FALSE(written) << c.size;
        EXPECT_EQ(readBytes(path), "[\"old\"]") << c.size;
        EXPECT_EQ(reason, qt_error_string(EFBIG)) << c.size;   // never "Writing canceled by application"
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"collection-definitions.json"}) << c.size;
    }
}

// A copy on a full disk said "Failure to write block" (Qt's words, not the system's).
TEST(AtomicFile, ACopyTheDiskCannotHoldFailsWithTheSystemsReasonAndLeavesNothing) {
    QTemporaryDir dir;
    const QString source = dir.filePath("clip.mp4");
    writeBytes(source, QByteArray(64 * 1024, 'v'));
    for (const rlim_t room : {rlim_t(0), rlim_t(4096), rlim_t(40 * 1024)}) {
        QString reason;
        bool copied = true;
        {
            test::FileSizeLimit full(room);
            copied = AtomicFile::copy(source, dir.filePath("copy.mp4"), &reason);
        }
        EXPECT_FALSE(copied) << room;
        EXPECT_EQ(reason, qt_error_string(EFBIG)) << room;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mp4"}) << room;
    }
    QString reason;
    ASSERT_TRUE(AtomicFile::copy(source, dir.filePath("copy.mp4"), &reason)) << reason.toStdString();
    EXPECT_EQ(readBytes(dir.filePath("copy.mp4")), readBytes(source));
    EXPECT_EQ(fileMode(dir.filePath("copy.mp4")), 0600u);
    EXPECT_FALSE(AtomicFile::copy(source, dir.filePath("copy.mp4"), &reason));   // never over a file
    EXPECT_EQ(readBytes(dir.filePath("copy.mp4")), readBytes(source));
}


// A package that is a pipe nobody writes would hold its copy, and the quit
// that waits for it, for good: the copy is refused at once, leaves nothing
// beside its target, and never opens the pipe.
TEST(AtomicFile, ACopyOfAPipeIsRefusedAtOnceAndLeavesNothing) {
    QTemporaryDir from;
    QTemporaryDir to;
    const test::WatchedFifo pipe(from.filePath("package.zip"));
    QString reason;
    EXPECT_FALSE(AtomicFile::copy(from.filePath("package.zip"), to.filePath("saved.zip"), &reason));
    EXPECT_EQ(reason, "it is a pipe, not a file");
    EXPECT_TRUE(QDir(to.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(pipe.opened());
}
TEST(AtomicFile, WritesWholeFilesForTheOwnerOnly) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.json");
    ASSERT_TRUE(AtomicFile::write(fresh, "{}"));
    EXPECT_EQ(fileMode(fresh), 0600u);

    const QString older = dir.filePath("older.json");
    writeBytes(older, "[]");
    ASSERT_EQ(chmod(QFile::encodeName(older).constData(), 0644), 0);
    ASSERT_TRUE(AtomicFile::write(older, "[1]"));
    EXPECT_EQ(readBytes(older), "[1]");
    EXPECT_EQ(fileMode(older), 0600u);

    const QString nested = dir.filePath("a/b/c");
    ASSERT_TRUE(AtomicFile::makeFolder(nested));
    for (const QString& folder : {dir.filePath("a"), dir.filePath("a/b"), nested}) EXPECT_EQ(fileMode(folder), 0700u) << folder.toStdString();

    writeBytes(dir.filePath("blocked"), "a file");
    QString reason;
    EXPECT_FALSE(AtomicFile::makeFolder(dir.filePath("blocked/inside"), &reason));
    EXPECT_TRUE(reason.contains("blocked")) << reason.toStdString();
}

// A file the user chose (an export) was written through QSaveFile, whose
// temporary beside it no start knew of: a kill left it there for good. It
// goes through a noted unfinished file now: a stopped write leaves the folder
// as it was, a whole one replaces the old file in one step, for its owner only.
TEST(AtomicFile, AChosenFileIsReplacedWholeOrLeftAsItWas) {
    QTemporaryDir chosen;
    const QString path = chosen.filePath("shortcuts.csv");
    const QByteArray data = QByteArray(3 << 20, 'c') + "end";   // several pieces
    const auto everything = [&] { return QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    QString failure;
    {
        RunningWrite stopped(path);
        testing::internal::CaptureStderr();
        RunningWrite::finishAll(0, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(AtomicFile::writeChosen(path, data, &failure, &stopped));
        EXPECT_EQ(everything(), QStringList());
        writeBytes(path, "old");
        EXPECT_FALSE(AtomicFile::writeChosen(path, data, &failure, &stopped));
        EXPECT_EQ(everything(), QStringList{"shortcuts.csv"});
        EXPECT_EQ(readBytes(path), "old");
    }
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    RunningWrite write(path);
    ASSERT_TRUE(AtomicFile::writeChosen(path, data, &failure, &write)) << failure.toStdString();
    EXPECT_EQ(write.percent(), 100);
    EXPECT_EQ(readBytes(path), data);
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(everything(), QStringList{"shortcuts.csv"});

    // A link chosen keeps pointing at the file, as QSaveFile kept it.
    ASSERT_TRUE(QFile::link(path, chosen.filePath("latest.csv")));
    ASSERT_TRUE(AtomicFile::writeChosen(chosen.filePath("latest.csv"), "new", &failure)) << failure.toStdString();
    EXPECT_TRUE(QFileInfo(chosen.filePath("latest.csv")).isSymLink());
    EXPECT_EQ(readBytes(path), "new");
}

TEST(AtomicFile, RestrictToOwnerTightensATreeWithoutFollowingLinks) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString root = dir.filePath("Nubo");
    writeBytes(root + "/Profiles/p/Attachments/photo.png", "png");
    writeBytes(root + "/clips.json", "[]");
    const QString outside = elsewhere.filePath("shared.txt");
    writeBytes(outside, "not ours");
    ASSERT_TRUE(QFile::link(outside, root + "/link.txt"));
    for (const QString& folder : {root, root + "/Profiles", root + "/Profiles/p", root + "/Profiles/p/Attachments"})
        chmod(QFile::encodeName(folder).constData(), 0755);
    for (const QString& file : {root + "/clips.json", root + "/Profiles/p/Attachments/photo.png", outside})
        chmod(QFile::encodeName(file).constData(), 0644u);

    AtomicFile::restrictToOwner(root);

    EXPECT_EQ(fileMode(root), 0700u);
    EXPECT_EQ(fileMode(root + "/Profiles/p/Attachments"), 0700u);
    EXPECT_EQ(fileMode(root + "/clips.json"), 0600u);
    EXPECT_EQ(fileMode(root + "/Profiles/p/Attachments/photo.png"), 0600u);
    EXPECT_EQ(fileMode(outside), 0644u);
}

TEST(AtomicFile, TheFailureMessageNamesEveryFile) {
    const QString full = "No space left on device";
    struct Case {
        QStringList names;
        QString message;
    };
    const Case cases[] = {
        {{"defaults.json"}, "Could not save defaults.json: No space left on device. The last saved version is kept."},
        {{"defaults.json", "clips.json"},
         "Could not save defaults.json and clips.json: No space left on device. The last saved versions are kept."},
        {{"defaults.json", "clips.json", "collections.json"},
         "Could not save defaults.json, clips.json and collections.json: No space left on device. The last saved "
         "versions are kept."},
    };
    for (const Case& c : cases) EXPECT_EQ(AtomicFile::notSavedMessage(c.names, full + "."), c.message);
    EXPECT_EQ(AtomicFile::notSavedMessage("defaults.json", full), cases[0].message);
}

// A mapped file reads as a copied one does, and keeps its bytes while our own
// write replaces the file.
TEST(AtomicFile, AMappedFileGivesWhatAReadGivesAndOutlivesAReplacement) {
    QTemporaryDir dir;
    const QString full = dir.filePath("clips.json");
    const QString empty = dir.filePath("empty.json");
    writeBytes(full, "[{\"key\":\"/a\"}]");
    writeBytes(empty, "");
    for (const QString& path : {full, empty, dir.filePath("missing.json"), dir.path()}) {
        const AtomicFile::Contents read = AtomicFile::read(path, AtomicFile::listLimit);
        const AtomicFile::Contents mapped = AtomicFile::map(path, AtomicFile::listLimit);
        EXPECT_EQ(mapped.state, read.state) << path.toStdString();
        EXPECT_EQ(mapped.data, read.data) << path.toStdString();
    }

    const AtomicFile::Contents mapped = AtomicFile::map(full, AtomicFile::listLimit);
    ASSERT_TRUE(AtomicFile::write(full, "[]"));
    EXPECT_EQ(mapped.data, QByteArray("[{\"key\":\"/a\"}]"));
    EXPECT_TRUE(mapped.intact());
    EXPECT_EQ(AtomicFile::map(full, AtomicFile::listLimit).data, QByteArray("[]"));
}

// A pipe would hold the open until a writer came, a device never ends, and a
// file far larger than anything the store writes (a sparse one takes no disk)
// would fill the memory: each is refused before a byte is read.
TEST(AtomicFile, OnlyRegularFilesWithinTheirBoundAreRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath("device.json");
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString sparse = dir.filePath("sparse.json");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(AtomicFile::listLimit + 1));
    }
    const QString small = dir.filePath("small.json");
    writeBytes(small, "[]");
    const QString linked = dir.filePath("linked.json");
    ASSERT_TRUE(QFile::link(small, linked));
    const QString dangling = dir.filePath("dangling.json");
    ASSERT_TRUE(QFile::link(dir.filePath("gone.json"), dangling));

    using State = AtomicFile::State;
    struct Case { QString path; qint64 limit; State state; };
    const Case cases[] = {
        {pipe, AtomicFile::listLimit, State::Unreadable},
        {device, AtomicFile::listLimit, State::Unreadable},
        {sparse, AtomicFile::listLimit, State::Unreadable},
        {dir.path(), AtomicFile::listLimit, State::Unreadable},
        {small, 2, State::Read},
        {small, 1, State::Unreadable},
        {linked, 2, State::Read},   // a link to a regular file is that file
        {dangling, 2, State::Missing},
    };
    for (const Case& c : cases) {
        const std::string name = QFileInfo(c.path).fileName().toStdString();
        const AtomicFile::Contents read = AtomicFile::read(c.path, c.limit);
        const AtomicFile::Contents mapped = AtomicFile::map(c.path, c.limit);
        EXPECT_EQ(read.state, c.state) << name;
        EXPECT_EQ(mapped.state, c.state) << name;
        EXPECT_EQ(read.data, c.state == State::Read ? QByteArray("[]") : QByteArray()) << name;
        EXPECT_EQ(mapped.data, read.data) << name;
    }
}

// A mapped file cut shorter while it is decoded (by another program, or a disk
// that fails to read it) faults on the bytes that are gone: the decode runs
// to its end on zeros, and the file is unreadable instead of the program
// ending with SIGBUS.
TEST(AtomicFile, AMappedFileCutShorterWhileDecodedIsUnreadable) {
    QTemporaryDir dir;
    QList<Clip> clips;
    for (int i = 0; i < 6000; ++i) clips.append(Clip{.key = QStringLiteral("/k%1").arg(i), .text = QString(200, 't')});
    const QString cut = dir.filePath("clips.json");
    const QString other = dir.filePath("other.json");
    writeBytes(cut, nubo::test::clipsJson(clips));
    writeBytes(other, nubo::test::clipsJson(clips));
    const AtomicFile::Contents mapped = AtomicFile::map(cut, AtomicFile::listLimit);
    const AtomicFile::Contents untouched = AtomicFile::map(other, AtomicFile::listLimit);
    ASSERT_EQ(mapped.state, AtomicFile::State::Read);
    ASSERT_TRUE(mapped.intact());

    ASSERT_EQ(::truncate(QFile::encodeName(cut).constData(), 4096), 0);
    QList<Clip> decoded;
    EXPECT_FALSE(decodeClipArray(mapped.data, decoded));
    EXPECT_FALSE(mapped.intact());
    EXPECT_EQ(mapped.data.at(mapped.data.size() - 1), '\0');

    QList<Clip> whole;
    EXPECT_TRUE(decodeClipArray(untouched.data, whole));
    EXPECT_EQ(whole.size(), clips.size());
    EXPECT_TRUE(untouched.intact());
    // A new mapping of the file reads what it holds now.
    EXPECT_EQ(AtomicFile::map(cut, AtomicFile::listLimit).data.size(), 4096);
}

namespace {

QJsonArray journalNotes(const QString& journal) { return QJsonDocument::fromJson(readBytes(journal)).array(); }

QStringList notedPaths(const QString& journal) {
    QStringList paths;
    for (const QJsonValue& note : journalNotes(journal)) paths << note.toObject().value("path").toString();
    return paths;
}

}  // namespace

// Each unfinished file or folder is noted by its exact path before it is
// made and forgotten once it took its name or went; the way out lands the
// forgets, so a clean run leaves an empty list.
TEST(AtomicFile, UnfinishedWritesAreNotedByTheirExactPathUntilTheyEnd) {
    QTemporaryDir data;
    QTemporaryDir chosen;
    const QString journal = data.filePath("unfinished-writes.json");
    AtomicFile::noteUnfinishedIn(journal);
    const auto ending = qScopeGuard([] { AtomicFile::noteUnfinishedIn({}); });

    QString failure;
    auto file = AtomicFile::createUnfinished(chosen.path(), &failure);
    ASSERT_TRUE(file) << failure.toStdString();
    auto folder = AtomicFile::createUnfinishedFolder(chosen.path(), &failure);
    ASSERT_TRUE(folder) << failure.toStdString();
    // What is made inside an unfinished folder goes with it.
    auto inner = AtomicFile::createUnfinished(folder->path(), &failure);
    ASSERT_TRUE(inner) << failure.toStdString();
    EXPECT_EQ(notedPaths(journal), (QStringList{file->fileName(), folder->path()}));
    EXPECT_TRUE(QFileInfo(file->fileName()).fileName().startsWith(".download-"));

    ASSERT_TRUE(AtomicFile::finish(*file, chosen.filePath("backup.zip"), &failure)) << failure.toStdString();
    inner.reset();
    folder.reset();   // given up: removed
    ASSERT_TRUE(AtomicFile::copy(chosen.filePath("backup.zip"), chosen.filePath("copy.zip"), &failure));
    AtomicFile::noteUnfinishedIn({});
    EXPECT_FALSE(QFile::exists(journal)) << readBytes(journal).toStdString();
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"backup.zip", "copy.zip"}));
}

// A start removes only the exact unfinished paths an earlier process noted
// that are still there and that nobody holds; a folder, a link, a relative
// entry or one through ".", ".." or a linked folder is forgotten untouched.
TEST(AtomicFile, AStartRemovesOnlyTheExactUnfinishedPathsNoted) {
    QTemporaryDir data;
    QTemporaryDir desktop;
    const QString journal = data.filePath("unfinished-writes.json");
    const auto at = [&](const QString& name) { return desktop.filePath(name); };
    const QString hex(32, u'a');
    ASSERT_TRUE(QDir().mkpath(at("real")));
    ASSERT_TRUE(QFile::link(at("real"), at("linked")));
    struct Entry {
        QString noted;
        QString made;   // when it is not `noted`
        bool folder;
        bool goes;
    };
    const QList<Entry> entries = {
        {at(".download-Ab12Cd"), {}, false, true},
        {at(".download-Fo1der"), {}, true, true},
        {{}, at(".download-Us3r0w"), false, false},   // the user's own, never noted
        {at("photo.gif.part-") + hex, {}, false, false},
        {at(".download-AbCdE"), {}, false, false},
        {at("notes.txt"), {}, false, false},
        {desktop.path(), {}, true, false},            // a whole folder
        {at("real/../.download-D0tD0t"), at(".download-D0tD0t"), false, false},
        {at("./.download-D0tOne"), at(".download-D0tOne"), false, false},
        {at("linked/.download-L1nked"), at("real/.download-L1nked"), false, false},
        {".download-Re1at", desktop.filePath(".download-Re1at"), false, false},
    };
    QStringList noted;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const Entry& entry : entries) {
        const QString made = entry.made.isEmpty() ? entry.noted : entry.made;
        if (entry.folder) writeBytes(made + "/inside", "x");
        else writeBytes(made, "x");
        QFile file(made);
        if (!entry.folder && file.open(QIODevice::ReadWrite)) file.setFileTime(before, QFileDevice::FileModificationTime);
        if (!entry.noted.isEmpty()) noted << entry.noted;
    }
    // A link under an unfinished name, a file still held by its writer, and one gone already.
    ASSERT_TRUE(QFile::link(at("notes.txt"), at(".download-L1nkXx")));
    writeBytes(at(".download-He1dXx"), "x");
    const int held = ::open(QFile::encodeName(at(".download-He1dXx")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const auto closing = qScopeGuard([held] { ::close(held); });
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    noted << at(".download-L1nkXx") << at(".download-He1dXx") << at(".download-G0neXx");
    QJsonArray notes;
    for (const QString& path : noted) notes.append(QJsonObject{{"path", path}, {"process", "an earlier process"}});
    writeBytes(journal, QJsonDocument(notes).toJson());

    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(desktop.path()));   // where the relative entry would lead
    AtomicFile::removeNotedUnfinished(journal);
    QDir::setCurrent(cwd);
    for (const Entry& entry : entries) {
        const QString made = entry.made.isEmpty() ? entry.noted : entry.made;
        EXPECT_EQ(QFileInfo::exists(made), !entry.goes) << made.toStdString();
    }
    EXPECT_TRUE(QFileInfo(at(".download-L1nkXx")).isSymLink());
    EXPECT_EQ(readBytes(at("notes.txt")), "x");
    EXPECT_TRUE(QFile::exists(at(".download-He1dXx")));
    // Only the held one is looked at again by the start after.
    EXPECT_EQ(notedPaths(journal), QStringList{at(".download-He1dXx")});
}

// A list that does not read removes nothing: it is set aside for whoever wants to look.
TEST(AtomicFile, AnUnreadableListOfUnfinishedWritesRemovesNothingAndIsSetAside) {
    QTemporaryDir data;
    const QString journal = data.filePath("unfinished-writes.json");
    const QString left = data.filePath(".download-Ab12Cd");
    writeBytes(left, "x");
    const QByteArray damaged = "[{\"path\": \"" + QFile::encodeName(left) + "\", \"process\": \"p\"}";
    writeBytes(journal, damaged);
    AtomicFile::removeNotedUnfinished(journal);
    const QStringList kept = QDir(data.path()).entryList({"unfinished-writes.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(data.filePath(kept.value(0))), damaged);
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_TRUE(QFile::exists(left));
}
