// The real recogniser on speech synthesised at test time: what it hears must
// lead to the destination that was spoken. Recognition is inexact, so the
// transcript itself is only shown, never compared word for word.
#include "speech/SpeechModel.h"
#include "speech/VoiceDestination.h"
#include "speech/WavFileAudioSource.h"
#include "speech/WexaSpeechDictation.h"
#include "support/SpokenWav.h"
#include "support/TestTime.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

// These names feed both the phrases the recogniser listens for and the table that resolves what it
// heard, so the two sides cannot drift apart within a test.
const QStringList sectionNames{"Dashboard",      "My shortcuts", "Collections",  "Marketplace", "AppBuilder",
                               "API configuration", "Live & dynamic", "Sound & media", "Shortcut ideas",
                               "Apps & links",   "Desktop apps", "User guide",   "Browser",     "Nubo Studio",
                               "Settings"};
// Also used on both sides. The resolver tries collections before sections, so a name contained in
// one of the section sentences below would take that sentence over.
const QStringList collections{"Marketing", "Support replies"};
const QStringList shortcutNames{"Thanks", "Meeting notes", "Invoice reminder"};

// Everything the recogniser may expect to hear: each section's name with its aliases, then
// collections and shortcut names. Shortcut names go only here and never to the resolver, which is
// why "open meeting notes" ends as a shortcut search.
QStringList voicePhrases() {
    QStringList phrases;
    for (const VoiceSection& section : voiceSectionTable(sectionNames)) phrases << section.name << section.aliases;
    return phrases + collections + shortcutNames;
}

struct Recognition : ::testing::Test {
    // Holds the synthesised WAV files. As a fixture member it outlives the dictation objects in
    // the test bodies, which play from it.
    QTemporaryDir folder;

    // A fatal failure in SetUp keeps the test body from running, so a missing model gives this one
    // message instead of a long wait for speech.
    void SetUp() override { ASSERT_TRUE(SpeechModel::installed().isPresent()) << "pocketsphinx-en-us is missing"; }

    // Speaks each sentence in turn, one per run of the dictation object.
    AudioSourceFactory speaking(const QStringList& sentences) {
        // The queue is shared because the returned factory outlives this call and may be copied;
        // every copy must take sentences from the same list.
        auto queue = std::make_shared<QStringList>();
        for (const QString& sentence : sentences) {
            // All sentences are synthesised before listening starts, so this time does not count
            // against the tests' waits. A failure is only recorded with EXPECT, since ASSERT
            // cannot be used in a function that returns a value.
            const QString wav = spokenWav(sentence, folder.path());
            EXPECT_FALSE(wav.isEmpty()) << "espeak-ng or sox failed for " << sentence.toStdString();
            queue->append(wav);
        }
        return [queue]() -> std::unique_ptr<AudioSource> {
            // Continuous listening asks for another source after the last sentence. It then gets
            // one with no audio rather than a null pointer, as does a sentence whose synthesis
            // left an empty path.
            const QString next = queue->isEmpty() ? QString() : queue->takeFirst();
            if (next.isEmpty())
                return std::make_unique<WavFileAudioSource>(QByteArray(), WavFileAudioSource::Pacing::AsFastAsPossible);
            return std::make_unique<WavFileAudioSource>(next, WavFileAudioSource::Pacing::AsFastAsPossible);
        };
    }
};

struct SpokenCase {
    const char* sentence;
    VoiceDestination::Kind kind;
    const char* name;     // section or collection
    const char* search;   // for a shortcut search: what the search must hold
};

}  // namespace

TEST_F(Recognition, SpokenSentencesLeadToTheirDestinations) {
    const SpokenCase cases[] = {
        {"open dashboard", VoiceDestination::Kind::Section, "Dashboard", ""},
        {"open settings", VoiceDestination::Kind::Section, "Settings", ""},
        {"open my shortcuts", VoiceDestination::Kind::Section, "My shortcuts", ""},
        {"open marketing", VoiceDestination::Kind::Collection, "Marketing", ""},
        {"open meeting notes", VoiceDestination::Kind::ShortcutSearch, "", "meeting notes"},
    };
    for (const SpokenCase& c : cases) {
        WexaSpeechDictation speech(SpeechModel::installed(), speaking({c.sentence}));
        speech.setPhrases(voicePhrases());
        // Being optional, it tells "no callback yet" apart from an empty transcript, which would
        // still end the wait.
        std::optional<QString> heard;
        speech.start([&](const QString& text) { heard = text; });
        ASSERT_TRUE(speech.isListening()) << speech.errorMessage().toStdString();
        ASSERT_TRUE(nubo::test::waitFor([&] { return heard.has_value(); }, 20000)) << c.sentence;
        EXPECT_FALSE(speech.isListening());
        const VoiceDestination destination = resolveVoiceDestination(*heard, voiceSectionTable(sectionNames), collections);
        // Placed before the checks so that each failure shows the spoken sentence beside what was
        // heard.
        SCOPED_TRACE(std::string(c.sentence) + " heard as \"" + heard->toStdString() + "\"");
        EXPECT_EQ(destination.kind, c.kind);
        EXPECT_EQ(destination.name, QString::fromUtf8(c.name));
        // Section and collection cases expect "", which every string contains, so this check only
        // bites for the shortcut search.
        EXPECT_TRUE(destination.search.contains(QString::fromUtf8(c.search), Qt::CaseInsensitive));
    }
}

TEST_F(Recognition, ContinuousListeningHearsPhraseAfterPhraseWithTheSameCallbacks) {
    WexaSpeechDictation speech(SpeechModel::installed(), speaking({"open browser", "open collections"}));
    speech.setPhrases(voicePhrases());
    QStringList finals;
    int partials = 0;
    // Connected before the start so that the first switch to listening is counted: on, off after
    // "open browser", on again makes the three changes expected below.
    QSignalSpy listening(&speech, &WexaSpeechDictation::isListeningChanged);
    speech.startContinuous([&](const QString& text) { finals << text; }, [&](const QString&) { ++partials; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return finals.size() == 2; }, 30000)) << finals.join(" | ").toStdString();
    // Listening went off after each phrase and came back for the next.
    EXPECT_GE(listening.count(), 3);
    // The sentences are used up by now, yet listening must still resume after the second phrase.
    EXPECT_TRUE(nubo::test::waitFor([&] { return speech.isListening(); }, 2000));
    EXPECT_GT(partials, 0);
    const auto table = voiceSectionTable(sectionNames);
    EXPECT_EQ(resolveVoiceDestination(finals[0], table, collections).name, "Browser") << finals[0].toStdString();
    EXPECT_EQ(resolveVoiceDestination(finals[1], table, collections).name, "Collections") << finals[1].toStdString();
    speech.stop();
    EXPECT_FALSE(speech.isListening());
    EXPECT_FALSE(speech.continuous());
}

TEST_F(Recognition, DictationWithoutPhrasesTakesAnySentence) {
    // No phrases are set here, so nothing narrows the recogniser to known destinations.
    WexaSpeechDictation speech(SpeechModel::installed(), speaking({"please call me tomorrow"}));
    std::optional<QString> heard;
    speech.start([&](const QString& text) { heard = text; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return heard.has_value(); }, 20000));
    // The general model hears synthetic speech loosely: on a busy machine it once
    // heard "please colleagues are over". A clear word at one end or the other
    // comes through.
    EXPECT_TRUE(heard->contains("please") || heard->contains("tomorrow")) << heard->toStdString();
}

TEST_F(Recognition, ASecondStartKeepsTheFirstCallbacksAndAStopInThePauseCancelsTheResume) {
    int opened = 0;
    AudioSourceFactory speak = speaking({"open settings"});
    // Counts how often a source is requested: a resume after the stop would raise it to 2. Both
    // captured variables are declared before the dictation object, so they outlive it.
    WexaSpeechDictation speech(SpeechModel::installed(), [&] {
        ++opened;
        return speak();
    });
    speech.setPhrases(voicePhrases());
    QStringList first;
    QStringList second;
    speech.startContinuous([&](const QString& text) { first << text; });
    // Starting again while a session runs must not replace its callback: the one sentence has to
    // arrive in the first list and leave the second empty.
    speech.start([&](const QString& text) { second << text; });
    ASSERT_TRUE(nubo::test::waitFor([&] { return !first.isEmpty(); }, 20000));
    EXPECT_TRUE(second.isEmpty());
    // In the pause before listening resumes.
    ASSERT_FALSE(speech.isListening());
    speech.stop();
    // Three times the restart delay, with the event loop running, gives a resume that was still
    // pending ample time to show itself.
    QTest::qWait(WexaSpeechDictation::restartDelayMs * 3);
    EXPECT_FALSE(speech.isListening());
    EXPECT_EQ(opened, 1);
}
