// The dictation object's runs and failures, with an audio input that only
// opens and closes; Recognition tests cover what it hears.
#include "speech/WexaSpeechDictation.h"
#include "support/FakeAudioSource.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;
using Outcome = AudioSource::Opened::Outcome;

namespace {

// `ledger` must stay declared before `speech`: members are initialised in that order, and the
// factory given to `speech` copies the pointer.
struct Dictation : ::testing::Test {
    std::shared_ptr<AudioLedger> ledger = std::make_shared<AudioLedger>();
    WexaSpeechDictation speech{SpeechModel::installed(), fakeAudio(ledger)};
    int transcripts = 0;
    void startListening() { speech.startContinuous([this](const QString&) { ++transcripts; }); }
};

// One way for the input to fail on opening: the outcome and reason it answers with, and the full
// text the user should then read.
struct FailureCase {
    Outcome outcome;
    const char* reason;
    const char* message;
};

}  // namespace

TEST_F(Dictation, StartingOpensTheInputOnceAndStoppingReleasesIt) {
    QSignalSpy listening(&speech, &WexaSpeechDictation::isListeningChanged);
    startListening();
    EXPECT_TRUE(speech.isListening());
    EXPECT_TRUE(speech.continuous());
    // A second start, of either kind, changes nothing.
    speech.start([](const QString&) {});
    // Neither call may replace the running one: the input is not opened again, and the
    // single-phrase start does not switch continuous mode off.
    speech.startContinuous([](const QString&) {});
    EXPECT_EQ(ledger->opened, 1);
    EXPECT_EQ(ledger->alive, 1);
    EXPECT_TRUE(speech.continuous());

    speech.stop();
    EXPECT_FALSE(speech.isListening());
    EXPECT_FALSE(speech.continuous());
    EXPECT_EQ(ledger->closed, 1);
    EXPECT_EQ(ledger->alive, 0);
    // One change to listening and one back; the ignored starts in between gave no signal.
    EXPECT_EQ(listening.count(), 2);
    EXPECT_EQ(transcripts, 0);
    // Nothing resumes by itself after a stop.
    QTest::qWait(WexaSpeechDictation::restartDelayMs * 2);
    EXPECT_EQ(ledger->opened, 1);
}

// An idle stop must stay silent: no change of state or error is signalled, and the input is not
// touched.
TEST_F(Dictation, StoppingWhileIdleOnlyEndsContinuousMode) {
    QSignalSpy listening(&speech, &WexaSpeechDictation::isListeningChanged);
    QSignalSpy errors(&speech, &WexaSpeechDictation::errorMessageChanged);
    speech.stop();
    EXPECT_EQ(listening.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(ledger->opened, 0);
}

TEST_F(Dictation, InputFailuresAreReportedInWordsAndLeaveItIdle) {
    const FailureCase cases[] = {
        {Outcome::NoDevice, "", "Microphone access is needed for voice input."},
        {Outcome::Failed, "the audio input could not be opened.",
         "Could not start voice input: the audio input could not be opened."},
    };
    // The cases run on the same object, so the second start must also replace the message left by
    // the first. A missing device has a fixed sentence; a failed opening has its reason put after
    // "Could not start voice input: ".
    for (const FailureCase& c : cases) {
        // Set before the start, because the fake reads it when it is opened.
        ledger->answer = {c.outcome, QString::fromUtf8(c.reason)};
        startListening();
        EXPECT_EQ(speech.errorMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(speech.isListening());
        EXPECT_FALSE(speech.continuous());
        // A source that failed to open is not kept.
        EXPECT_EQ(ledger->alive, 0);
    }
}

TEST_F(Dictation, AStartEmptiesThePreviousErrorAtOnce) {
    ledger->answer = {Outcome::NoDevice, {}};
    startListening();
    ASSERT_FALSE(speech.errorMessage().isEmpty());
    // The default answer lets the input open.
    ledger->answer = {};
    QStringList seen;
    // Connected after the first failure, so the list holds only what the second start signals.
    QObject::connect(&speech, &WexaSpeechDictation::errorMessageChanged, [&](const QString& m) { seen << m; });
    startListening();
    // A list with one empty string, not an empty list: the error is cleared exactly once and no
    // other message follows.
    EXPECT_EQ(seen, QStringList{QString()});
    EXPECT_TRUE(speech.isListening());
}

TEST_F(Dictation, AnInputThatBreaksDownEndsTheRun) {
    startListening();
    ASSERT_TRUE(ledger->current);
    // The ledger stores the base type, but fakeAudio makes nothing except FakeAudioSource, so the
    // cast holds. The source is gone by the checks below, so its pointer must not be used again
    // after this call.
    static_cast<FakeAudioSource*>(ledger->current)->breakDown("the audio input stopped delivering sound.");
    EXPECT_EQ(speech.errorMessage(), "Voice input failed: the audio input stopped delivering sound.");
    EXPECT_FALSE(speech.isListening());
    EXPECT_FALSE(speech.continuous());
    EXPECT_EQ(ledger->alive, 0);
    speech.clearError();
    EXPECT_TRUE(speech.errorMessage().isEmpty());
}

// The second round shows that the failure lasts and is not limited to the first attempt. With no
// model, the microphone is not even opened.
TEST(DictationModel, AMissingModelMakesEveryStartFailWithoutOpeningTheInput) {
    auto ledger = std::make_shared<AudioLedger>();
    WexaSpeechDictation speech(SpeechModel::inFolder("/nonexistent/model"), fakeAudio(ledger));
    for (int i = 0; i < 2; ++i) {
        speech.start([](const QString&) {});
        EXPECT_EQ(speech.errorMessage(), "Speech recognition is not available right now.");
        EXPECT_FALSE(speech.isListening());
    }
    EXPECT_EQ(ledger->opened, 0);
}
