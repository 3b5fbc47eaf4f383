#include "app/QuitSequence.h"

#include "ai/AIModelProfileStore.h"
#include "ai/support/ProfileLists.h"
#include "app/QuitSignals.h"
#include "browser/WexaBrowserTabs.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/panels/AIModelPanelModel.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "core/AtomicFile.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/ProcessExit.h"
#include "core/RunningWrite.h"
#include "core/WexaAccountStore.h"
#include "core/support/EndlessSource.h"
#include "core/support/FileSizeLimit.h"
#include "studio/image/ImageStudioModel.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>

using namespace nubo;

namespace {

CollectionAIModelProfile customModel(const QString& id) {
    return {id, "Custom " + id, "OpenAI", "model-" + id, "acc-" + id, std::nullopt, {}, {}, {}};
}

// A keyring with its items in files, so that what a death test's child saved
// can be read once it is gone, and slow to answer, as one reached over a busy
// D-Bus: a write lands a while after it was queued, or never.
class SlowFileKeyring final : public SecretStore {
public:
    SlowFileKeyring(const QString& folder, bool answers) : m_folder(folder + "/keyring"), m_answers(answers) {
        QDir().mkpath(m_folder);
    }
    static QByteArray stored(const QString& folder, const QString& account) {
        QFile item(folder + "/keyring/" + account);
        return item.open(QIODevice::ReadOnly) ? item.readAll() : QByteArray();
    }

    Read read(const QString& account) override {
        QFile item(m_folder + "/" + account);
        if (!item.open(QIODevice::ReadOnly)) return {Status::NotFound, {}};
        return {Status::Ok, item.readAll()};
    }
    Status write(const QString& account, const QByteArray& data) override {
        answerLate();
        QFile item(m_folder + "/" + account);
        return item.open(QIODevice::WriteOnly) && item.write(data) == data.size() ? Status::Ok : Status::Error;
    }
    Status remove(const QString& account) override {
        answerLate();
        return QFile::remove(m_folder + "/" + account) ? Status::Ok : Status::NotFound;
    }

private:
    void answerLate() const {
        do std::this_thread::sleep_for(std::chrono::seconds(1));
        while (!m_answers);
    }
    QString m_folder;
    bool m_answers;
};

// Control+Q, the tray's Quit and the signals of a logout end the event loop;
// then main() runs the quit.
[[noreturn]] void endEventLoopThenQuit(QuitSequence& quit, std::unique_ptr<DB>& library) {
    QEventLoop().exec();
    std::_Exit(quit.finish([&] { library.reset(); }) ? 0 : 2);
}

// The application's two stores over files, and the keyring, as main() wires them.
class QuitSequenceTest : public ::testing::Test {
protected:
    QuitSequenceTest() { KeyStore::setBackend(&keyring); }
    ~QuitSequenceTest() override {
        keyring.release();
        KeyStore::setBackend(nullptr);
    }

    // A death test's child is this program started again: it works in its parent's folder.
    QString base() const { return folder ? folder->path() : qEnvironmentVariable(parentFolder); }
    QString defaultsPath() const { return base() + "/defaults.json"; }
    QString clipsPath() const { return base() + "/data/clips.json"; }
    std::unique_ptr<DB> openLibrary(Defaults& defaults) const {
        auto db = std::make_unique<DB>(defaults, base() + "/data", DB::Loading::Background);
        if (!test::waitFor([&] { return db->isLoaded(); }, 10000)) return nullptr;
        return db;
    }
    // The settings, the library and a page with a key field, as a running window has them.
    void openApplication() {
        defaults = std::make_unique<Defaults>(defaultsPath());
        db = openLibrary(*defaults);
        ASSERT_TRUE(db);
        builder = std::make_unique<CollectionBuilderModel>(
            *defaults, "/tmp/attachments", [](const QList<Clip>&, const QString&, const CollectionBuilderModel::Done& done) { done({}); },
            [](const QList<Clip>&, const QString&, const QString&, double, const CollectionBuilderModel::Done& done) { done({}); });
        builder->appear();
        ASSERT_TRUE(test::waitFor([&] { return !builder->keyLoading(); }));
    }
    // What main() hands the quit: the window and the long-lived objects go.
    bool finishQuit(int keyringWaitMs = QuitSequence::keyringBoundMs) {
        QuitSequence quit(*defaults, *db);
        return quit.finish([&] {
            builder.reset();
            db.reset();
        }, keyringWaitMs);
    }
    // A change made just before the quit: a setting, and a new shortcut among
    // enough others that the library's write is still under way at the exit.
    static void changeBoth(DB& db, Defaults& defaults) {
        QList<Clip> clips;
        for (int i = 0; i < 5000; ++i) clips << Clip{.key = QString("/k%1").arg(i), .text = QString(200, 'x')};
        clips << Clip{.key = "/saved", .text = "Saved last"};
        db.setClips(clips);
        defaults.setString("lastSetting", "on disk");
    }
    bool bothOnDisk() const {
        QFile clips(clipsPath());
        return clips.open(QIODevice::ReadOnly) && clips.readAll().contains("/saved") &&
               Defaults(defaultsPath()).stringValue("lastSetting") == "on disk";
    }

    // A death test's child as main() wires it: the settings, the library, the
    // quit, and a signal to quit ending the event loop.
    struct Running {
        explicit Running(const QuitSequenceTest& test)
            : settings(test.defaultsPath()), library(test.openLibrary(settings)) {
            if (!library) std::_Exit(100);
            quit.emplace(settings, *library);
            QObject::connect(&signals_, &QuitSignals::received, [] { QCoreApplication::exit(0); });
        }
        Defaults settings;
        std::unique_ptr<DB> library;
        std::optional<QuitSequence> quit;
        QuitSignals signals_;
    };

    static constexpr const char* parentFolder = "NUBO_QUIT_TEST_FOLDER";
    const std::unique_ptr<QTemporaryDir> folder =
        qEnvironmentVariableIsSet(parentFolder) ? nullptr : std::make_unique<QTemporaryDir>();
    MemorySecretStore keyring;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<DB> db;
    std::unique_ptr<CollectionBuilderModel> builder;
};

// The quit that Control+Q, the tray's Quit and a logout's first signal share.
// Nothing of the last moment is lost: the keyring's answers to an added model
// and the key typed half a second before still land, in the keyring and the
// stored list alike, and so do the library's and the settings' writes.
TEST_F(QuitSequenceTest, AQuitKeepsTheChangesAndKeysOfTheLastMoment) {
    ASSERT_NO_FATAL_FAILURE(openApplication());
    builder->addModel(customModel("added"), "sk-added");
    builder->editAPIKey("sk-typed");   // its own save waits for the typing to pause
    changeBoth(*db, *defaults);
    // The event loop is over: nothing runs the posted answers any more.
    EXPECT_TRUE(finishQuit());

    EXPECT_EQ(keyring.items.value(CollectionAIModelProfile::starter().keyAccount), "sk-typed");
    EXPECT_EQ(keyring.items.value("acc-added"), "sk-added");
    const Defaults stored(defaultsPath());
    EXPECT_TRUE(test::ids(*AIModelProfileStore::storedList(stored, AIModelProfileStore::key)).contains("added"));
    EXPECT_TRUE(bothOnDisk());
}

// A quit while a file the user chose is still being copied (a package saved
// elsewhere, an export) ends within its bound: the copy stops, nothing is
// left beside its target, the file is named on the way out, and the
// library's and the settings' writes land as ever.
TEST_F(QuitSequenceTest, AQuitStopsACopyStillUnderWayAndNamesIt) {
    ASSERT_NO_FATAL_FAILURE(openApplication());
    QTemporaryDir chosen;
    const QString package = base() + "/package.zip";
    test::EndlessSource coming(package);
    auto write = std::make_shared<RunningWrite>(chosen.filePath("saved.zip"));
    std::thread copying([&] { write->run([&] { return AtomicFile::copy(package, write->path(), nullptr, write.get()); }); });
    const auto joining = qScopeGuard([&] {
        coming.end();
        if (copying.joinable()) copying.join();
    });
    const auto left = [&] { return QDir(chosen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    ASSERT_TRUE(test::waitFor([&] { return !left().isEmpty(); })) << "under way";
    changeBoth(*db, *defaults);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(finishQuit());
    const std::string said = testing::internal::GetCapturedStderr();
    copying.join();   // the source still flows: only the stop ends the copy
    EXPECT_NE(said.find("saved.zip was not saved"), std::string::npos) << said;
    EXPECT_EQ(left(), QStringList());
    EXPECT_TRUE(bothOnDisk());
}

// An unlock prompt nobody answers: the quit ends anyway, the prompt dismissed,
// with the settings written and the key that is lost named by its account,
// never by its value.
TEST_F(QuitSequenceTest, AKeyringThatDoesNotAnswerIsNamedAndHoldsNothingElseUp) {
    ASSERT_NO_FATAL_FAILURE(openApplication());
    keyring.hold();
    builder->editAPIKey("sk-secret-typed");
    changeBoth(*db, *defaults);
    testing::internal::CaptureStderr();
    const bool keyringDone = finishQuit(100);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(keyringDone) << "the dismissed call ends";
    EXPECT_EQ(keyring.waiting, 0);
    EXPECT_FALSE(keyring.items.contains(CollectionAIModelProfile::starter().keyAccount));
    EXPECT_NE(said.find(CollectionAIModelProfile::starter().keyAccount.toStdString()), std::string::npos) << said;
    EXPECT_EQ(said.find("sk-secret-typed"), std::string::npos) << said;
    EXPECT_TRUE(bothOnDisk());
}

// SIGTERM while an action waits for the keyring's unlock prompt (Browser,
// Private, "Create passcode"; "Create local account"; a key typed last): the
// program ends at once, the prompt dismissed, and what the action would have
// made is not there by halves: no private mode without its key, no account
// without its password. In a child process, as the application runs.
TEST_F(QuitSequenceTest, ASigtermWhileTheKeyringPromptsEndsTheProgramWithNothingHalfMade) {
    using Start = void (*)(Defaults&, QObject& window);
    struct Road {
        const char* name;
        Start start;
        const char* named;   // the key the quit says it could not save
    };
    const Road roads[] = {
        {"Browser, Private, Create passcode",
         [](Defaults& settings, QObject& window) {
             auto* tabs = new WexaBrowserTabs(settings, &window);
             tabs->unlockPrivateModeInBackground("123456", QString("123456"), &window,
                                                 [](const BrowserPrivateVault::Opened&) {});
         },
         nullptr},
        {"Create local account",
         [](Defaults& settings, QObject& window) {
             (new WexaAccountStore(settings, &window))->startRegistration("ann", "correct horse");
         },
         nullptr},
        {"a key typed last", [](Defaults&, QObject&) { KeyStore::saveLater("sk-typed-last", "acc-typed-last"); },
         "account \"acc-typed-last\" was not saved"},
    };
    constexpr const char* roadMarker = "NUBO_QUIT_ROAD";
    if (qEnvironmentVariableIsSet(roadMarker)) {
        const Road& road = roads[qEnvironmentVariableIntValue(roadMarker)];
        auto* prompting = new MemorySecretStore;   // as the application's, it outlives the calls
        prompting->hold();
        KeyStore::setBackend(prompting);
        Running app(*this);
        auto window = std::make_unique<QObject>();
        road.start(app.settings, *window);
        if (!test::waitFor([&] { return prompting->waiting > 0; })) std::_Exit(101);
        std::printf("prompting\n");
        std::fflush(stdout);
        QEventLoop().exec();
        // As main() goes on.
        const bool keyringDone = app.quit->finish([&] {
            window.reset();
            app.library.reset();
        });
        std::printf("stored: [%s] signed in: %d private: %d\n", qPrintable(QStringList(prompting->items.keys()).join(',')),
                    int(app.settings.boolValue(WexaAccountStore::signedInKey).value_or(false)),
                    int(app.settings.contains(WexaBrowserTabs::privateWorkspaceKey)));
        std::fflush(stdout);
        if (!keyringDone) std::_Exit(2);
        KeyStore::setBackend(nullptr);
        // The application object goes, then the static objects, as when main()
        // returns; main() here is the test program's, which never returns now.
        QCoreApplication::instance()->~QCoreApplication();
        std::exit(0);
    }

    qputenv(parentFolder, base().toUtf8());
    for (int i = 0; i < int(std::size(roads)); ++i) {
        const Road& road = roads[i];
        QFile::remove(defaultsPath());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(roadMarker, QString::number(i));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=QuitSequenceTest.ASigtermWhileTheKeyringPromptsEndsTheProgramWithNothingHalfMade"});
        QByteArray output;
        test::waitFor([&] {
            output += child.readAll();
            return output.contains("prompting\n") || child.state() == QProcess::NotRunning;
        }, 30000);
        ASSERT_TRUE(output.contains("prompting\n")) << road.name << "\n" << output.constData();

        ::kill(pid_t(child.processId()), SIGTERM);
        const bool ended = child.waitForFinished(test::scaledMs(2000));
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        output += child.readAll();
        EXPECT_TRUE(ended) << road.name << ": still running with the prompt open\n" << output.constData();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << road.name;
        EXPECT_EQ(child.exitCode(), 0) << road.name << "\n" << output.constData();
        EXPECT_TRUE(output.contains("stored: [] signed in: 0 private: 0")) << road.name << "\n" << output.constData();
        if (road.named) EXPECT_TRUE(output.contains(road.named)) << road.name << "\n" << output.constData();
    }
    qunsetenv(parentFolder);
}

// The ways out that cannot wait for the ordinary quit land the same writes,
// the key on its way to a slow keyring included, right after the change, and
// end with their own status. A keyring that never answers holds none of them
// up for good, and the key it kept is named by its account.
TEST_F(QuitSequenceTest, EveryOtherWayOutWritesThePendingChangesAndKeysFirst) {
    using Leave = void (*)(QuitSequence&, std::unique_ptr<DB>&);
    struct WayOut {
        const char* name;
        int status;
        bool keyringAnswers;
        Leave leave;
    };
    const auto xServerLostOnAnotherThread = [](QuitSequence&, std::unique_ptr<DB>&) {
        // The key observer's thread notices the X server has gone.
        std::thread([] { ProcessExit::now(1); }).detach();
    };
    const WayOut ways[] = {
        {"X server lost on another thread", 1, true, xServerLostOnAnotherThread},
        // Qt's own reaction when the window's connection breaks.
        {"X server lost on the main thread", 1, true, [](QuitSequence&, std::unique_ptr<DB>&) { std::exit(1); }},
        {"a second SIGTERM while quitting", 128 + SIGTERM, true, [](QuitSequence&, std::unique_ptr<DB>&) {
             ::raise(SIGTERM);
             ::raise(SIGTERM);
         }},
        // As main() goes on after the event loop: the signals come while the window goes.
        {"a second SIGTERM during the orderly quit", 0, true, [](QuitSequence& quit, std::unique_ptr<DB>& library) {
             const bool keyringDone = quit.finish([&] {
                 ::raise(SIGTERM);
                 ::raise(SIGTERM);
                 library.reset();
             });
             std::_Exit(keyringDone ? 0 : 2);
         }},
        {"X server lost, the keyring never answers", 1, false, xServerLostOnAnotherThread},
    };
    const QString account = "acc-typed-last";
    // A forked child would lack the worker threads its parent made before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv(parentFolder, base().toUtf8());
    for (const WayOut& way : ways) {
        QFile::remove(clipsPath());
        QFile::remove(defaultsPath());
        QFile::remove(base() + "/keyring/" + account);
        EXPECT_EXIT(
            {
                SlowFileKeyring slowKeyring(base(), way.keyringAnswers);
                KeyStore::setBackend(&slowKeyring);
                Defaults settings(defaultsPath());
                auto library = openLibrary(settings);
                if (!library) std::_Exit(100);
                QuitSequence quit(settings, *library);
                QuitSignals signals_;
                changeBoth(*library, settings);
                KeyStore::saveLater("sk-typed-last", account);
                way.leave(quit, library);
                // The main thread runs what is posted to it, and no timer that would write the settings.
                for (;;) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                    QThread::yieldCurrentThread();
                }
            },
            testing::ExitedWithCode(way.status), way.keyringAnswers ? "" : "account \"acc-typed-last\" was not saved")
            << way.name;
        EXPECT_TRUE(bothOnDisk()) << way.name;
        EXPECT_EQ(SlowFileKeyring::stored(base(), account), way.keyringAnswers ? "sk-typed-last" : "") << way.name;
    }
    qunsetenv(parentFolder);
    GTEST_FLAG_SET(death_test_style, "fast");
}

// "Save shortcut" on a full disk: the list shows the new shortcut, its file
// cannot take it. Once there is room again, every way out writes the list
// before the program ends; while there is none, the way out names the file.
TEST_F(QuitSequenceTest, AListWhoseWriteFailedIsWrittenAgainOnEveryWayOut) {
    using Leave = void (*)(QuitSequence&, std::unique_ptr<DB>&);
    struct WayOut {
        const char* name;
        bool roomAgain;
        int status;
        Leave leave;
    };
    const auto controlQ = [](QuitSequence& quit, std::unique_ptr<DB>& library) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        endEventLoopThenQuit(quit, library);
    };
    const WayOut ways[] = {
        {"Control+Q or the tray's Quit", true, 0, controlQ},
        {"SIGTERM", true, 0, [](QuitSequence& quit, std::unique_ptr<DB>& library) {
             ::raise(SIGTERM);
             endEventLoopThenQuit(quit, library);
         }},
        {"SIGHUP", true, 0, [](QuitSequence& quit, std::unique_ptr<DB>& library) {
             ::raise(SIGHUP);
             endEventLoopThenQuit(quit, library);
         }},
        {"a second SIGTERM", true, 128 + SIGTERM, [](QuitSequence&, std::unique_ptr<DB>&) {
             ::raise(SIGTERM);
             ::raise(SIGTERM);
         }},
        {"X server lost on another thread", true, 1,
         [](QuitSequence&, std::unique_ptr<DB>&) { std::thread([] { ProcessExit::now(1); }).detach(); }},
        {"X server lost on the main thread", true, 1, [](QuitSequence&, std::unique_ptr<DB>&) { std::exit(1); }},
        {"sign-out", true, 0, [](QuitSequence&, std::unique_ptr<DB>& library) {
             library->unloadProfile();
             library->flush();
             std::_Exit(0);
         }},
        {"Control+Q, the disk still full", false, 0, controlQ},
    };
    // The child: the application's stores, a save the disk cannot take, then the way out.
    const auto saveOnFullDiskThenLeave = [this](const WayOut& way) {
        Running app(*this);
        std::unique_ptr<DB>& library = app.library;
        library->flush();   // what the start wrote lands first
        // Room for the settings and what the test says, not for a list of 300 shortcuts.
        std::optional<test::FileSizeLimit> full(std::in_place, 64 * 1024);
        QList<Clip> clips = library->clips();
        for (int i = 0; i < 300; ++i) clips << Clip{.key = QString("/k%1").arg(i), .text = QString(300, 'x')};
        clips << Clip{.key = "/fulldiskkept", .text = "Kept"};
        const FileQueue::Mark before = library->writeMark();
        library->setClips(clips);
        std::optional<QString> failure;
        QObject context;
        library->whenWritten(before, &context, [&](const QString& reason) { failure = reason; });
        if (!test::waitFor([&] { return failure.has_value(); }) || failure->isEmpty()) std::_Exit(101);
        if (way.roomAgain) full.reset();
        way.leave(*app.quit, library);
        for (;;) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QThread::yieldCurrentThread();
        }
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv(parentFolder, base().toUtf8());
    for (const WayOut& way : ways) {
        QFile::remove(clipsPath());
        QFile::remove(defaultsPath());
        EXPECT_EXIT(saveOnFullDiskThenLeave(way),
            testing::ExitedWithCode(way.status),
            way.roomAgain ? "" : "Nubo: Could not save .*clips\\.json: File too large")
            << way.name;
        QFile clips(clipsPath());
        EXPECT_EQ(clips.open(QIODevice::ReadOnly) && clips.readAll().contains("/fulldiskkept"), way.roomAgain)
            << way.name;
    }
    qunsetenv(parentFolder);
    GTEST_FLAG_SET(death_test_style, "fast");
}

// What was typed a moment before the end may still be held back: a key waits
// in its field for the typing to pause, an edit of the builder's prompt for the
// event loop. The ways out that run no destructors hand it to its store like a
// change already on its way: each survives the X server going (on another
// thread or on the main one) and a second signal.
TEST_F(QuitSequenceTest, WhatAFieldStillHoldsBackIsKeptByEveryOtherWayOut) {
    // Types the text into its field, then takes the way out.
    using TypeAndLeave = void (*)(Defaults&, const QString& text);
    struct Field {
        const char* name;
        int status;
        TypeAndLeave typeAndLeave;
        std::function<QByteArray()> stored;
    };
    const auto inKeyring = [this](const QString& account) {
        return [this, account] { return SlowFileKeyring::stored(base(), account); };
    };
    const Field fields[] = {
        {"the image studio's key field, X server lost on another thread", 1,
         [](Defaults&, const QString& text) {
             ImageStudioModel studio{ImageStudioConfig{}};
             studio.setKey(text);
             std::thread([] { ProcessExit::now(1); }).detach();
             // The main thread runs what is posted to it, and no timer: the field's pause never ends.
             for (;;) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
         },
         inKeyring(ImageStudioModel::keyAccount)},
        {"the collection builder's key field, X server lost on the main thread", 1,
         [](Defaults& settings, const QString& text) {
             CollectionBuilderModel builder(
                 settings, "/tmp/attachments", [](const QList<Clip>&, const QString&, const CollectionBuilderModel::Done& done) { done({}); },
                 [](const QList<Clip>&, const QString&, const QString&, double, const CollectionBuilderModel::Done& done) { done({}); });
             builder.editAPIKey(text);
             std::exit(1);
         },
         inKeyring(CollectionAIModelProfile::starter().keyAccount)},
        {"the builder's model panel, a second SIGTERM", 128 + SIGTERM,
         [](Defaults& settings, const QString& text) {
             AIUtilityBuilderState state("Invoice", settings, [] { return QList<Clip>(); });
             state.edit([](BuilderEditorValues& v) {
                 v.modelProfiles = {customModel("panel")};
                 v.selectedModelProfileID = "panel";
             });
             AIModelPanelModel panel(state);
             panel.editAPIKey(text);
             QuitSignals signals_;
             ::raise(SIGTERM);
             ::raise(SIGTERM);
             for (;;) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
         },
         inKeyring("acc-panel")},
        {"the builder's prompt, X server lost on the main thread", 1,
         [](Defaults& settings, const QString& text) {
             AIUtilityBuilderState state("Invoice", settings, [] { return QList<Clip>(); });
             state.edit([&](BuilderEditorValues& v) { v.prompt = text; });
             std::exit(1);
         },
         [this] { return Defaults(defaultsPath()).stringValue("wexaBuilderPrompt.Invoice").value_or("").toUtf8(); }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv(parentFolder, base().toUtf8());
    for (const Field& field : fields) {
        QDir(base() + "/keyring").removeRecursively();
        QFile::remove(defaultsPath());
        EXPECT_EXIT(
            {
                SlowFileKeyring slowKeyring(base(), true);
                KeyStore::setBackend(&slowKeyring);
                Defaults settings(defaultsPath());
                auto library = openLibrary(settings);
                if (!library) std::_Exit(100);
                QuitSequence quit(settings, *library);
                field.typeAndLeave(settings, "sk-typed-last");
            },
            testing::ExitedWithCode(field.status), "")
            << field.name;
        EXPECT_EQ(field.stored(), "sk-typed-last") << field.name;
    }
    qunsetenv(parentFolder);
    GTEST_FLAG_SET(death_test_style, "fast");
}

// exit() calls the step after the statics made since its handler was
// registered are gone; a step too large for std::function's own buffer must
// still be whole then.
TEST(ProcessExitStep, RunsAtExitWhateverItHolds) {
    const std::string first = "landed", second = " at", third = " exit";
    const auto say = [&first, &second, &third] {
        std::fprintf(stderr, "%s%s%s\n", first.c_str(), second.c_str(), third.c_str());
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProcessExit::setFlush(say);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "landed at exit");
    GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
