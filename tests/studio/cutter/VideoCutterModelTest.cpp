#include "studio/cutter/VideoCutterModel.h"

#include "core/support/FileSizeLimit.h"
#include "core/support/KilledChild.h"
#include "core/AtomicFile.h"
#include "core/DB.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "core/Defaults.h"
#include "studio/cutter/CutterRules.h"
#include "studio/cutter/VideoTrimmer.h"
#include "studio/cutter/support/HelperStandIn.h"
#include "support/FakeFilePicker.h"
#include "support/HeldPool.h"
#include "support/QtPrinters.h"
#include "platform/support/WatchedFifo.h"
#include "support/SizedFiles.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "core/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nubo {

namespace {

class VideoCutterModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString attachments = dir.filePath("Attachments");
    test::FakeFilePicker picker;
    QList<Clip> saved;
    QList<Clip> exported;
    bool refuse = false;
    bool desktopRefuses = false;
    bool holdExport = false;   // the copy lands only when the test says so
    std::function<void(bool, const QStringList&)> landing;   // the held copy's answer

    // Where a saved shortcut is written; unset: it lands at once.
    std::function<void(const Clip&, QObject*, std::function<void(const QString&)>)> writeTo;

    CutterActions actions() {
        return {[this](const Clip& c, QObject* context, std::function<void(const QString&)> landed) {
                    if (refuse) return false;
                    saved.append(c);
                    if (writeTo) writeTo(c, context, std::move(landed));
                    else landed(QString());
                    return true;
                },
                [this](const Clip& c, QObject*, std::function<void(bool, const QStringList&)> landed) {
                    exported.append(c);
                    if (holdExport) landing = std::move(landed);
                    else landed(!desktopRefuses, {});
                },
                [] { return QStringList{"/HIDDEN-CUT"}; }};
    }
    std::unique_ptr<VideoCutterModel> model(QList<Clip> clips = {}) {
        return std::make_unique<VideoCutterModel>(clips, attachments, actions(), picker);
    }
    static void waitWhileBusy(VideoCutterModel& m) {
        ASSERT_TRUE(test::waitFor([&] { return !m.busy(); }, 30000));
    }
    // Chooses a source and waits until its length has been read.
    static void select(VideoCutterModel& m, const QString& path) {
        m.selectMedia(path);
        ASSERT_TRUE(test::waitFor([&] { return !m.probing(); }));
    }
    static void import(VideoCutterModel& m) {
        m.importMedia();
        ASSERT_TRUE(test::waitFor([&] { return !m.importing(); }));
    }
    QString clip(const QString& name, double seconds = 3) {
        EXPECT_TRUE(test::makeTestClip(dir.filePath(name), seconds));
        return dir.filePath(name);
    }
};

// The paths a journal of unsaved copies holds, in the order noted.
QStringList notedPaths(const QString& journal) {
    QStringList paths;
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly))
        for (const QJsonValue& note : QJsonDocument::fromJson(file.readAll()).array())
            paths << note.toObject().value("path").toString();
    return paths;
}

}  // namespace

TEST_F(VideoCutterModelTest, CutsTheRangeToAnMpeg4ThatBecomesTheSourceAndAShortcut) {
    const QString source = clip("-x.mp4");   // a name ffmpeg would read as an option without "file:"
    auto m = model();
    select(*m, source);
    EXPECT_NEAR(m->duration(), 3.0, 0.1);
    EXPECT_EQ(m->outputName, "-x cut");
    EXPECT_EQ(m->outputShortcut, "x-cut");
    m->setStart(0.5);
    m->setEnd(2.0);
    m->outputShortcut = "/Intro Cut";
    m->outputName = "My Clip!";
    m->cut();
    EXPECT_EQ(m->message(), "Exporting trimmed video…");
    waitWhileBusy(*m);
    ASSERT_EQ(saved.size(), 1) << m->message().toStdString();
    const Clip made = saved[0];
    EXPECT_EQ(made.key, "/intro-cut");
    EXPECT_EQ(made.name, "My Clip!");
    EXPECT_EQ(made.text, "Trimmed from 00:00 to 00:02");
    EXPECT_EQ(made.group, "Sound & media");
    EXPECT_EQ(made.directMediaPaste, true);
    const QString output = made.files.value(0);
    EXPECT_TRUE(QFileInfo(output).fileName().contains(QRegularExpression("^my-clip-[0-9A-F]{6}\\.mp4$"))) << output.toStdString();
    EXPECT_NEAR(VideoTrimmer::probeDuration(output), 1.5, 0.15);
    EXPECT_EQ(m->message(), "Video cut and saved as \\intro-cut.");
    EXPECT_EQ(m->sourcePath(), output);
    EXPECT_DOUBLE_EQ(m->start(), 0);
    EXPECT_DOUBLE_EQ(m->end(), 1.5);

    // Desktop mode exports and stores nothing; a code taken in a hidden collection is skipped.
    // The copy runs off the window's thread: the cut goes on, and says nothing, until it landed.
    m->outputMode = VideoCutterModel::desktopMode;
    m->outputShortcut = "hidden cut";
    holdExport = true;
    m->cut();
    ASSERT_TRUE(test::waitFor([&] { return bool(landing); }, 30000));
    EXPECT_TRUE(m->busy());
    EXPECT_EQ(m->message(), "Exporting trimmed video…");
    m->cut();   // refused while the copy is on its way
    std::exchange(landing, nullptr)(true, {"Nubo-my-clip.mp4"});
    holdExport = false;
    EXPECT_FALSE(m->busy());
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0].key, "/hidden-cut-2");
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(m->message(), "Video cut and saved to Desktop as Nubo-my-clip.mp4.") << "the name the copy took there";

    // It says "saved" only when the copy is on the Desktop; the notice line says what it met.
    desktopRefuses = true;
    m->cut();
    waitWhileBusy(*m);
    EXPECT_EQ(exported.size(), 2);
    EXPECT_EQ(m->message(), "Video cut, but it could not be saved to Desktop.");
}

// "Video cut and saved as" was said while the shortcut's write was on its way,
// and stayed when the write failed.
TEST_F(VideoCutterModelTest, ACutIsSaidSavedOnlyOnceItsShortcutIsWritten) {
    Defaults defaults;
    DB db(defaults, dir.filePath("Profile"));
    writeTo = [&](const Clip& c, QObject* context, std::function<void(const QString&)> landed) {
        const quint64 before = db.writeMark();
        {
            test::FileSizeLimit full(0);   // the disk fills up as the shortcut is written
            db.setClips({c});
            db.flush();
        }
        db.whenWritten(before, context, [landed](const QString& failure) {
            landed(failure.isEmpty() ? QString() : DB::saveFailedMessage(failure));
        });
    };
    auto m = model();
    select(*m, clip("a.mp4", 1));
    m->cut();
    waitWhileBusy(*m);
    const QString notSaved = DB::saveFailedMessage(qt_error_string(EFBIG));
    EXPECT_TRUE(test::waitFor([&] { return m->message() == notSaved; })) << m->message().toStdString();
}

TEST_F(VideoCutterModelTest, RefusesEmptyRangesUnreadableSourcesAndSaysWhenTheSaveIsRefused) {
    const QString source = clip("a.mp4", 1);
    auto m = model();
    select(*m, source);
    struct Case { double start, end; };
    for (const Case c : {Case{0.8, 0.8}, Case{0.9, 0.3}}) {
        m->setEnd(c.end);
        m->setStart(c.start);
        m->setEnd(c.end);
        m->cut();
        EXPECT_EQ(m->message(), "Could not cut video: Choose a valid end time after the start time.");
        EXPECT_FALSE(m->busy());
    }
    QImage(8, 8, QImage::Format_RGB32).save(dir.filePath("still.png"));
    m->selectMedia(dir.filePath("still.png"));
    m->cut();
    EXPECT_EQ(m->message(), "Could not cut video: Choose a valid end time after the start time.");

    QFile fake(dir.filePath("broken.mp4"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a video");
    fake.close();
    select(*m, fake.fileName());
    EXPECT_DOUBLE_EQ(m->duration(), 0);
    EXPECT_EQ(m->end(), 0);

    refuse = true;
    select(*m, source);
    m->cut();
    waitWhileBusy(*m);
    EXPECT_EQ(m->message(), "Video cut, but \\a-cut could not be saved as a shortcut. Choose a different shortcut name.");

    // An attachments folder that cannot be made is named with the system's reason.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    VideoCutterModel blocked({}, dir.filePath("blocked/Attachments"), actions(), picker);
    select(blocked, source);
    blocked.cut();
    EXPECT_EQ(blocked.message(), "Could not cut video: " + dir.filePath("blocked") + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_FALSE(blocked.busy());
}

// A pipe's open waits for a writer and a device reads on for ever: given one,
// ffmpeg's cut and ffprobe's length read never ended. Neither program starts
// for what is no regular file, a link counting as what it leads to: the cut
// says what the source is before trim() returns, the probe finds no length at
// once and the cutter's line says why.
TEST_F(VideoCutterModelTest, ASourceThatIsNoRegularFileIsRefusedBeforeAnyProgramStarts) {
    const QString pipe = dir.filePath("clip.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socket = dir.filePath("socket.mp4");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socket);
        ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);   // the socket's file stays
    }
    const QString link = dir.filePath("zero.mov");
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    test::HelperStandIn ffmpeg("ffmpeg");
    test::HelperStandIn ffprobe("ffprobe");
    ASSERT_TRUE(ffmpeg.ready() && ffprobe.ready());
    ffmpeg.failEachStart();
    ffprobe.failEachStart();

    const struct {
        QString path;
        const char* said;
    } cases[] = {
        {pipe, "clip.mp4: it is a pipe, not a file."},
        {"/dev/zero", "zero: it is a device, not a file."},
        {socket, "socket.mp4: it is a socket, not a file."},
        {link, "zero.mov: it is a device, not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::optional<std::optional<Failure>> heard;
        {
            VideoTrimmer trimmer;
            trimmer.trim(c.path, dir.filePath("cut.mp4"), 0, 1,
                         [&](std::optional<Failure> failure) { heard = std::move(failure); });
            EXPECT_TRUE(heard.has_value()) << "heard before trim() returned";
            if (heard) {
                ASSERT_TRUE(heard->has_value());
                EXPECT_EQ((*heard)->message, c.said);
            }
        }
        EXPECT_DOUBLE_EQ(VideoTrimmer::probeDuration(c.path), 0);
        if (cutter::isVideo(c.path)) {
            auto m = model();
            select(*m, c.path);
            EXPECT_TRUE(m->probeFailed());
            EXPECT_EQ(m->message(), "Could not read the length of " + QString::fromUtf8(c.said));
        }
    }
    EXPECT_EQ(ffmpeg.starts(), QStringList());
    EXPECT_EQ(ffprobe.starts(), QStringList());
}

// On a full disk ffmpeg ends with "Conversion failed!", or even with success
// after its trailer could not be written; either way the system's reason is
// told and nothing of the cut is left in the attachments.
TEST_F(VideoCutterModelTest, AFullDiskGivesTheSystemsReasonAndLeavesNoOutput) {
    const QString source = clip("long.mp4", 3);
    auto m = model();
    select(*m, source);
    for (const rlim_t room : {rlim_t(0), rlim_t(8192)}) {
        {
            test::FileSizeLimit full(room);   // ffmpeg inherits it when it starts, once its file is made
            m->cut();
            waitWhileBusy(*m);
        }
        EXPECT_EQ(m->message(), "Could not cut video: " + qt_error_string(EFBIG) + ".") << room;
        EXPECT_TRUE(saved.isEmpty()) << room;
        EXPECT_EQ(m->sourcePath(), source) << room;
        EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), QStringList()) << room;
    }
    m->cut();   // with room again
    waitWhileBusy(*m);
    ASSERT_EQ(saved.size(), 1) << m->message().toStdString();
    const QStringList made{QFileInfo(saved[0].files[0]).fileName()};
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), made);

    // Closing the cutter in the middle of a cut leaves nothing of it either.
    select(*m, clip("longer.mp4", 30));
    const QStringList before = QDir(attachments).entryList(QDir::Files | QDir::Hidden);
    m->cut();
    ASSERT_TRUE(test::waitFor([&] { return QDir(attachments).entryList(QDir::Files | QDir::Hidden) != before; }));
    ASSERT_TRUE(m->busy());
    m.reset();
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), before);
}

// A quit while ffmpeg cuts for the Desktop stops the cut, leaves nothing of
// it and names it on the way out, as the program's other writes do; a cut that
// ended is not named.
TEST_F(VideoCutterModelTest, AQuitWhileTheCutRunsNamesItAndLeavesNothing) {
    auto m = model();
    m->outputMode = VideoCutterModel::desktopMode;
    select(*m, clip("short.mp4", 1));
    m->cut();
    waitWhileBusy(*m);
    ASSERT_EQ(exported.size(), 1) << m->message().toStdString();
    workerPool()->waitForDone();   // the copied cut's file in the profile has gone
    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    select(*m, clip("long.mp4", 30));
    const QStringList before = QDir(attachments).entryList(QDir::Files | QDir::Hidden);
    m->cut();
    ASSERT_TRUE(test::waitFor([&] { return QDir(attachments).entryList(QDir::Files | QDir::Hidden) != before; }))
        << "ffmpeg writes";
    ASSERT_TRUE(m->busy());
    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    const QString named = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(named.contains(QRegularExpression("Attachments/long-cut-[0-9A-F]{6}\\.mp4 was not saved: "
                                                  "the program quit before the file was whole")))
        << named.toStdString();
    m.reset();   // the window goes, and the cut with it
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(exported.size(), 1);
}

// A cut belongs to the user, not to the cutter that started it: closed in
// the middle of ffmpeg's run, the cutter goes at once and the cut runs on,
// saves its shortcut and tells the notice line. A sign-out stops it instead:
// it names the cut, saves nothing and leaves nothing of it. ffmpeg reads a
// pipe in place of its source, so the cut stays in the middle until the test
// feeds it.
TEST_F(VideoCutterModelTest, ACutOutlivesItsCutterUntilASignOutStopsIt) {
    const QString source = clip("clip.mpg", 1);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString pipe = dir.filePath("pipe.mpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    test::HelperStandIn ffmpeg("ffmpeg");
    ASSERT_TRUE(ffmpeg.ready());
    ffmpeg.swapSource(source, pipe);
    SessionWork work;
    QStringList notices;
    QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
    const auto files = [&] { return QDir(attachments).entryList(QDir::Files | QDir::Hidden); };
    // A cutter whose ffmpeg has its pipe open.
    const auto cutting = [&] {
        auto m = model();
        m->setSessionWork(&work);
        m->setProbe([](const QString&) { return 1.0; });
        select(*m, source);
        m->cut();
        return m;
    };

    {
        auto m = cutting();
        const int writer = test::pipeWriter(pipe);
        ASSERT_GE(writer, 0);
        m.reset();
        // A cut that ended with its cutter has closed the pipe: the feed fails, not the test program.
        const auto pipeSignal = std::signal(SIGPIPE, SIG_IGN);
        const auto restore = qScopeGuard([&] { std::signal(SIGPIPE, pipeSignal); });
        ASSERT_TRUE(test::feed(writer, bytes)) << "ffmpeg went with the cutter";
        ::close(writer);
        ASSERT_TRUE(test::waitFor([&] { return work.running() == 0; }, 30000));
    }
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(notices, QStringList{"Video cut and saved as \\clip-cut."});
    EXPECT_EQ(files(), QStringList{QFileInfo(saved[0].files.value(0)).fileName()});

    const QStringList before = files();
    for (const bool cutterOpen : {true, false}) {
        auto m = cutting();
        const int writer = test::pipeWriter(pipe);
        ASSERT_GE(writer, 0) << cutterOpen;
        if (!cutterOpen) m.reset();
        EXPECT_EQ(work.stopAll(), QStringList{"The Video Cutter's cut of clip.mpg was not saved."}) << cutterOpen;
        // ffmpeg ends a moment later, and its unfinished file with it.
        EXPECT_TRUE(test::waitFor([&] { return files() == before; })) << cutterOpen << files().join(", ").toStdString();
        ::close(writer);
        if (m) {
            EXPECT_TRUE(test::waitFor([&] { return !m->busy(); })) << "a stopped cut leaves the cutter free";
        }
    }
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(notices.size(), 1) << notices.join(" | ").toStdString();
}

// The import's copies are the cutter's list: closed in the middle, the copy
// stops, leaves nothing, and says so on the notice line.
TEST_F(VideoCutterModelTest, AnImportCutShortByClosingTheCutterSaysSo) {
    picker.answer = {clip("clip.mp4", 0.5)};
    SessionWork work;
    QStringList notices;
    QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
    {
        test::HeldPool held;
        auto m = model();
        m->setSessionWork(&work);
        m->importMedia();
        ASSERT_TRUE(m->importing());
    }
    ASSERT_TRUE(test::waitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{"The Video Cutter's import of clip.mp4 was stopped: the cutter was closed."});
    workerPool()->waitForDone();
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The Desktop's copy is made from a file the cut writes into the profile;
// that file is nobody's once the copy has ended, whole or not, and goes. Until
// then it is noted, so a start after a quit in the middle of the copy removes it.
TEST_F(VideoCutterModelTest, TheDesktopModesFileInTheProfileGoesOnceItsCopyEnds) {
    const QString source = clip("a.mp4", 1);
    const QString journal = dir.filePath("unsaved-copies.json");
    const auto noted = [&] { return notedPaths(journal); };
    auto m = model();
    m->setCopiesJournal(journal);
    m->outputMode = VideoCutterModel::desktopMode;
    select(*m, source);
    holdExport = true;
    for (const bool whole : {true, false}) {
        m->cut();
        ASSERT_TRUE(test::waitFor([&] { return bool(landing); }, 30000)) << m->message().toStdString();
        const QString made = exported.last().files.value(0);
        EXPECT_TRUE(QFileInfo::exists(made)) << whole;
        EXPECT_EQ(noted(), QStringList{made}) << whole;
        std::exchange(landing, nullptr)(whole, {"Nubo-a-cut.mp4"});
        EXPECT_TRUE(test::waitFor([&] { return !QFileInfo::exists(made) && noted().isEmpty(); })) << whole;
        EXPECT_EQ(QDir(attachments).entryList(QDir::Files | QDir::Hidden), QStringList()) << whole;
        EXPECT_EQ(m->sourcePath(), source) << "the cut left the profile: the source stays to be cut again";
    }
}

TEST_F(VideoCutterModelTest, LoadsByCodeByFileNameAndByFilterPreferringVideos) {
    QImage(8, 8, QImage::Format_RGB32).save(dir.filePath("poster.png"));
    const QString movie = clip("Intro.mov", 1);
    const Clip intro{.key = "/intro", .name = "Intro", .files = {dir.filePath("poster.png"), movie}};
    const Clip still{.key = "/still", .files = {dir.filePath("poster.png")}};
    auto m = model({intro, still});
    EXPECT_EQ(m->filteredShortcutClips().size(), 1);
    m->loadShortcut(still);
    EXPECT_EQ(m->message(), "\\still has no available videos media files.");
    m->command = "\\intro";
    m->loadTypedShortcuts();
    EXPECT_EQ(m->message(), "Loaded 1 media item from 1 shortcut.");
    EXPECT_EQ(m->sourcePath(), movie);
    m->setMediaTypeFilter("All");
    m->loadShortcut(intro);
    EXPECT_EQ(m->loadedClips().size(), 1);
    EXPECT_EQ(m->sourcePath(), movie);   // the video first, though the PNG comes first
    m->setMediaSearch("INTRO");
    EXPECT_EQ(m->candidatePaths(), QStringList{movie});

    auto fresh = model({intro});
    fresh->command = "intro.MOV";   // no code: a file-name search
    fresh->loadTypedShortcuts();
    EXPECT_EQ(fresh->mediaSearch(), "intro.MOV");
    EXPECT_EQ(fresh->message(), "Loaded Intro.mov.");
    EXPECT_TRUE(fresh->namesShortcutFile("INTRO.mov"));
    EXPECT_FALSE(fresh->namesShortcutFile("tro.mov"));   // only a whole file name
    fresh->setMediaSearch("nothing");
    fresh->loadByMediaName();
    EXPECT_EQ(fresh->message(), "No matching shortcut media filename contains ‘nothing’ yet. Load a matching shortcut or import the file.");

    // Load with nothing typed says what is missing, and loads nothing.
    for (const char* blank : {"", "   "}) {
        auto empty = model({intro});
        empty->command = blank;
        empty->loadTypedShortcuts();
        EXPECT_EQ(empty->message(), "Type a shortcut command or a media file name to load, e.g. video1! or clip1&clip2.") << '"' << blank << '"';
        EXPECT_EQ(empty->sourcePath(), "");
    }
}

TEST_F(VideoCutterModelTest, ImportsUpToTenAndAtTheLimitCopiesAndSelectsNothing) {
    const QString movie = clip("m.mp4", 0.5);
    QStringList chosen;
    for (int i = 0; i < 12; ++i) {
        const QString copy = dir.filePath(QString("m%1.mp4").arg(i));
        QFile::copy(movie, copy);
        chosen.append(copy);
    }
    picker.answer = chosen;
    auto m = model();
    import(*m);
    EXPECT_EQ(picker.titles.value(0), "Import image, GIF, or video files");
    EXPECT_EQ(m->importedPaths().size(), 10);
    EXPECT_EQ(m->message(), "Imported media into Nubo Studio.");
    EXPECT_TRUE(QFileInfo(m->sourcePath()).fileName().startsWith("studio-"));
    EXPECT_TRUE(m->sourcePath().endsWith("-m9.mp4"));
    const QString before = m->sourcePath();
    import(*m);
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files).size(), 10);
    EXPECT_EQ(m->message(), "The media library already holds 10 files; nothing was imported.");
    EXPECT_EQ(m->sourcePath(), before);

    m->loadLocalCapture(dir.filePath("m0.mp4"));
    EXPECT_EQ(m->importedPaths(), QStringList{dir.filePath("m0.mp4")});
    EXPECT_EQ(m->message(), "Video loaded. Trim it or save it as a shortcut.");
    QImage(8, 8, QImage::Format_RGB32).save(dir.filePath("crop.png"));
    m->loadLocalCapture(dir.filePath("crop.png"));
    EXPECT_EQ(m->importedPaths(), QStringList{dir.filePath("m0.mp4")});
}

// ffprobe may take seconds: the length is read off the main thread, and of two
// choices made while reading, the later one wins whatever order the probes end in.
TEST_F(VideoCutterModelTest, ReadsTheLengthInTheBackgroundAndTheLatestChoiceWins) {
    QSemaphore first;
    QSemaphore second;
    auto m = model();
    m->setProbe([&](const QString& path) {
        (path.endsWith("first.mp4") ? first : second).acquire();
        return path.endsWith("first.mp4") ? 7.0 : 3.0;
    });
    m->selectMedia(dir.filePath("first.mp4"));
    EXPECT_TRUE(m->probing());
    EXPECT_DOUBLE_EQ(m->duration(), 0);
    m->cut();   // no range yet: nothing starts
    EXPECT_FALSE(m->busy());
    m->selectMedia(dir.filePath("second.mp4"));
    first.release();
    second.release();
    ASSERT_TRUE(test::waitFor([&] { return !m->probing(); }));
    EXPECT_EQ(m->sourcePath(), dir.filePath("second.mp4"));
    EXPECT_DOUBLE_EQ(m->duration(), 3.0);
    EXPECT_DOUBLE_EQ(m->end(), 3.0);
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(m->duration(), 3.0);

    // An image needs no probe.
    m->selectMedia(dir.filePath("still.png"));
    EXPECT_FALSE(m->probing());
}

// On a loaded machine ffprobe took seconds, and a read given up after 5 s
// hid the trim controls. An ffprobe that answers after 6 s is still heard.
TEST_F(VideoCutterModelTest, ASlowLengthReadIsWaitedFor) {
    QTemporaryDir tools;
    QFile slow(tools.filePath("ffprobe"));
    ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
    slow.write("#!/bin/sh\nsleep 6\necho 3.000000\n");
    slow.close();
    slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const QString source = dir.filePath("clip.mp4");   // unread by the stand-in, but there: only files are probed
    ASSERT_TRUE(QFile(source).open(QIODevice::WriteOnly));
    auto m = model();
    m->selectMedia(source);
    ASSERT_TRUE(test::waitFor([&] { return !m->probing(); }, 60000));
    EXPECT_DOUBLE_EQ(m->duration(), 3);
    EXPECT_FALSE(m->probeFailed());
}

// A failed copy used to be skipped without a word; what was copied is kept.
TEST_F(VideoCutterModelTest, ImportReportsAFailedCopyAndKeepsTheRest) {
    const QString movie = clip("ok.mp4", 0.5);
    picker.answer = {dir.filePath("gone.mp4"), movie};
    auto m = model();
    import(*m);
    EXPECT_EQ(m->message(), "Could not import gone.mp4: No such file or directory.");
    ASSERT_EQ(m->importedPaths().size(), 1);
    EXPECT_TRUE(m->importedPaths()[0].endsWith("-ok.mp4"));
    EXPECT_EQ(m->sourcePath(), m->importedPaths()[0]);
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files).size(), 1);
}

// A pipe is told by its kind and a file over the import limit is refused
// before a byte is copied, each by its name; nothing lands in the attachments.
TEST_F(VideoCutterModelTest, AnImportRefusesAPipeAndAFileOverTheLimitByName) {
    const test::WatchedFifo pipe(dir.filePath("pipe.mp4"));
    // One at the limit is copied as any other (AttachmentCopy's test).
    picker.answer = QStringList{dir.filePath("pipe.mp4")} + test::writeRefusedSizes(dir.path(), "mp4", cutter::largestImport);
    auto m = model();
    import(*m);
    EXPECT_EQ(m->message(), QStringLiteral("Could not import pipe.mp4: it is a pipe, not a file. "
                                           "Could not import big-2147483648.mp4: it is larger than 1024 MB. "
                                           "Could not import big-1073741825.mp4: it is larger than 1024 MB."));
    EXPECT_TRUE(m->importedPaths().isEmpty());
    EXPECT_TRUE(QDir(attachments).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(pipe.opened());
}

// The program names its copy of an imported file; the proposal uses the name the user picked.
TEST_F(VideoCutterModelTest, AnImportedFileProposesANameAndCodeFromThePickedName) {
    picker.answer = {clip("clip.mp4", 0.5)};
    auto m = model();
    import(*m);
    ASSERT_EQ(m->importedPaths().size(), 1);
    EXPECT_EQ(m->sourcePath(), m->importedPaths()[0]);
    EXPECT_EQ(m->outputName, "clip cut");
    EXPECT_EQ(m->outputShortcut, "clip-cut");
}



// The cutter keeps its imports only while it is open: each import of the same
// file is another copy, which no list shows after the program ends. The copies
// are noted, so the next start removes those no saved shortcut names. The
// cutter runs in a child process that imports, then ends as a quit does.
TEST(VideoCutterImports, ImportsNoSavedShortcutNamesGoAtTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_CUTTER_IMPORTS";
    if (const auto job = test::childJob(childMarker)) {
        test::FakeFilePicker picker;
        picker.answer = {job->value(2)};
        VideoCutterModel model({}, job->value(0), CutterActions{}, picker);
        model.setCopiesJournal(job->value(1));
        for (int i = 0; i < 3; ++i) {
            model.importMedia();
            test::waitFor([&] { return !model.importing(); });
        }
        return;
    }
    QTemporaryDir profile;
    const QString media = profile.filePath(DB::attachmentsFolder);
    ASSERT_TRUE(test::makeTestClip(profile.filePath("clip.mp4"), 0.5));
    QProcess child;
    test::startChild(child, childMarker, {media, profile.filePath(DB::unsavedCopiesFile), profile.filePath("clip.mp4")},
                     "VideoCutterImports.*");
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(60'000)));
    const auto left = [&] { return QDir(media).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    ASSERT_EQ(left().size(), 3);
    // One of them was saved as a shortcut before the end.
    const QString kept = QDir(media).filePath(left().value(1));
    QFile clips(profile.filePath(DB::clipsFile));
    ASSERT_TRUE(clips.open(QIODevice::WriteOnly));
    clips.write(QJsonDocument(QJsonArray{toJson(Clip{.key = "/kept", .files = {kept}})}).toJson());
    clips.close();
    {
        Defaults defaults;   // in memory
        DB db(defaults, profile.path());
        EXPECT_EQ(db.clips().value(0).files, QStringList{kept});
    }
    EXPECT_EQ(left(), QStringList{QFileInfo(kept).fileName()});
}

// A cut's unfinished file is noted before it exists, and the note, synced to
// disk, is written off the window's thread: when trim() returns nothing is
// made yet, and the note lands while the window's thread runs none of its events.
TEST(VideoCutNote, TheNoteLandsOffTheWindowsThreadBeforeTheUnfinishedFileExists) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("unfinished-writes.json");
    AtomicFile::noteUnfinishedIn(journal);
    const auto ending = qScopeGuard([] { AtomicFile::noteUnfinishedIn({}); });
    const QString media = dir.filePath("Attachments");
    ASSERT_TRUE(QDir().mkpath(media));
    const QString source = dir.filePath("source.mp4");
    ASSERT_TRUE(QFile(source).open(QIODevice::WriteOnly));
    const QString pipe = dir.filePath("pipe.mp4");   // ffmpeg waits on it in its place: the file stays unfinished
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    test::HelperStandIn ffmpeg("ffmpeg");
    ASSERT_TRUE(ffmpeg.ready());
    ffmpeg.swapSource(source, pipe);
    const auto unfinished = [&] { return QDir(media).entryList({".download-*"}, QDir::Files | QDir::Hidden); };
    const auto noted = [&] { return notedPaths(journal); };

    VideoTrimmer trimmer;
    trimmer.trim(source, QDir(media).filePath("cut.mp4"), 0, 1, [](std::optional<Failure>) {});
    EXPECT_EQ(unfinished(), QStringList());
    QDeadlineTimer deadline(test::scaledMs(5000));
    while (noted().isEmpty() && !deadline.hasExpired()) QThread::msleep(1);
    ASSERT_EQ(noted().size(), 1);
    EXPECT_EQ(unfinished(), QStringList());
    ASSERT_TRUE(test::waitFor([&] { return !unfinished().isEmpty(); }));
    EXPECT_EQ(noted(), QStringList{QDir(QFileInfo(media).canonicalFilePath()).filePath(unfinished().value(0))});
}

// A cut whose Nubo is killed leaves its unfinished file to the next start's
// clean-up, which keeps it while the cut runs. The cut runs in a child process
// whose ffmpeg waits on a pipe read in place of its source.
TEST(VideoCutKilled, WhatAKilledCutLeftGoesAtTheNextStart) {
    static const char childMarker[] = "NUBO_TEST_KILLED_CUT";
    if (const auto job = test::childJob(childMarker)) {
        VideoTrimmer trimmer;
        trimmer.trim(job->value(0), job->value(1), 0, 1, [](std::optional<Failure>) {});
        test::waitFor([] { return false; }, 600'000);
        return;
    }
    QTemporaryDir dir;
    const QString media = dir.filePath("Attachments");
    ASSERT_TRUE(QDir().mkpath(media));
    const QString source = dir.filePath("source.mp4");
    ASSERT_TRUE(QFile(source).open(QIODevice::WriteOnly));
    const QString pipe = dir.filePath("pipe.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    test::HelperStandIn ffmpeg("ffmpeg");   // the child finds it first in PATH too
    ASSERT_TRUE(ffmpeg.ready());
    ffmpeg.swapSource(source, pipe);
    const auto left = [&] { return QDir(media).entryList(QDir::Files | QDir::Hidden, QDir::Name); };

    QProcess child;
    test::startChild(child, childMarker, {source, QDir(media).filePath("cut.mp4")}, "VideoCutKilled.*");
    const int writer = test::pipeWriter(pipe);   // ffmpeg has started
    ASSERT_GE(writer, 0);
    const QStringList running = left();
    ASSERT_EQ(running.size(), 1);
    AtomicFile::removeUnfinished(media);
    EXPECT_EQ(left(), running);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(test::scaledMs(10'000)));
    ::close(writer);   // the orphaned ffmpeg reads the end of its source and gives up
    AtomicFile::removeUnfinished(media);
    EXPECT_EQ(left(), QStringList());
}

}  // namespace nubo
