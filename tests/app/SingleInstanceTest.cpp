/*
 * Checks how starts of the program exclude one another by two things at once: the display they run
 * on and the data folder they use. A claim ends as the first instance, as handed over to the one
 * running, or refused because the folder is in use or cannot be made. Claims last as long as their
 * object, so the tests use scopes to play a quit.
 */
#include "app/SingleInstance.h"

#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace nubo;

namespace {

// Both paths lie in a temporary folder that is new for each test, and neither is created here, so
// a first claim starts without them.
struct SingleInstanceFixture : ::testing::Test {
    QTemporaryDir root;
    QString runtime() const { return root.filePath("runtime"); }
    QString data() const { return root.filePath("share/Nubo"); }
};

}  // namespace

TEST(SingleInstance, EverySpellingOfOneDisplayIsOneKey) {
    struct Case { const char* display; const char* key; };
    // The screen number and a local prefix are dropped: "unix:0.1" gives "0". A host name stays,
    // and characters such as ':' and '-' become '_': "localhost:10.0" gives "localhost_10".
    const Case cases[] = {
        {":0", "0"},          {"unix:0", "0"},   {":0.0", "0"},        {"unix:0.1", "0"},
        {"unix/:0", "0"},     {":12.3", "12"},   {"localhost:10.0", "localhost_10"},
        {"wayland-0", "wayland_0"},
    };
    for (const Case& c : cases) EXPECT_EQ(SingleInstance::displayKey(c.display), c.key) << c.display;
    EXPECT_NE(SingleInstance::displayKey(":1"), SingleInstance::displayKey(":0"));
}

TEST_F(SingleInstanceFixture, TheDataFolderIsLockedForEveryOtherDisplay) {
    {
        SingleInstance first(data(), "nubo-0-0", runtime());
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        // A new data folder is made private.
        EXPECT_EQ(QFileInfo(data()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
        EXPECT_TRUE(QFile::exists(first.dataLockPath()));

        SingleInstance otherSession(data(), "nubo-0-1", runtime());
        EXPECT_EQ(otherSession.claim(500), SingleInstance::Claim::DataInUse);
        EXPECT_TRUE(otherSession.message().contains("already running")) << otherSession.message().toStdString();
        // It gave its display back: another data folder may run there.
        SingleInstance otherData(root.filePath("elsewhere"), "nubo-0-1", runtime());
        EXPECT_EQ(otherData.claim(500), SingleInstance::Claim::First);
    }
    // The instances above are destroyed at the closing brace, so the same folder can be claimed
    // again, now from the other display.
    SingleInstance afterQuit(data(), "nubo-0-1", runtime());
    EXPECT_EQ(afterQuit.claim(500), SingleInstance::Claim::First);
}

TEST_F(SingleInstanceFixture, ASecondStartOnTheSameDisplayAsksTheFirstToComeForward) {
    SingleInstance first(data(), "nubo-0-0", runtime());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    // The hand-over waits for an answer, which the first gives from this thread's event loop.
    std::atomic<bool> finished = false;
    // Written by the thread and read only after join(), so it needs no lock of its own.
    std::optional<SingleInstance::Claim> second;
    std::thread starting([&] {
        SingleInstance again(data(), "nubo-0-0", runtime());
        second = again.claim(test::scaledMs(5000));
        finished = true;
    });
    const bool answered = test::waitFor([&] { return finished.load(); }, 10000);
    // Joined before the assertion: leaving the test with a thread still joinable would terminate
    // the whole program.
    starting.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(second, SingleInstance::Claim::HandedOver);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceFixture, ADataFolderThatCannotBeMadeIsReported) {
    // Only the parent is made, so that a plain file can then take the place where the data folder
    // should go.
    QDir().mkpath(root.filePath("share"));
    QFile blocker(data());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SingleInstance instance(data(), "nubo-0-0", runtime());
    EXPECT_EQ(instance.claim(500), SingleInstance::Claim::DataUnusable);
    EXPECT_TRUE(instance.message().contains(data())) << instance.message().toStdString();
    // Nothing is left holding the display.
    SingleInstance next(root.filePath("elsewhere"), "nubo-0-0", runtime());
    EXPECT_EQ(next.claim(500), SingleInstance::Claim::First);
}
