// The voice search card and the dictation button, offscreen: their states, what
// they hand over, and their error alerts.
#include "speech/VoiceDictationButton.h"
#include "speech/VoiceSearchAssistant.h"
#include "speech/WavFileAudioSource.h"
#include "speech/WexaSpeechDictation.h"
#include "support/FakeAudioSource.h"
#include "support/SpokenWav.h"
#include "support/TestTime.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

// Given to setPhrases by the tests that recognise real speech; it holds "settings" and "meeting
// notes", the words those tests wait for.
const QStringList phrases{"settings", "preferences", "meeting notes", "thanks", "dashboard", "browser"};

// Says `sentence` once, then stays quiet.
AudioSourceFactory saying(const QString& sentence, QTemporaryDir& folder, WavFileAudioSource::Pacing pacing) {
    // The path sits behind a shared pointer so that every copy of the returned factory sees the
    // same one. Once a call has taken it, it is gone for all of them.
    auto wav = std::make_shared<QString>(spokenWav(sentence, folder.path()));
    EXPECT_FALSE(wav->isEmpty());
    return [wav, pacing]() -> std::unique_ptr<AudioSource> {
        // A later opening, such as continuous listening starting again, gets a source with no
        // sound, so the sentence is not recognised twice. The argument's type matters here:
        // QByteArray means the sound itself, QString a path.
        if (wav->isEmpty()) return std::make_unique<WavFileAudioSource>(QByteArray(), pacing);
        return std::make_unique<WavFileAudioSource>(std::exchange(*wav, QString()), pacing);
    };
}

WexaSpeechDictation* failingSpeech(std::shared_ptr<AudioLedger> ledger) {
    // The fake reads this answer at each open, so every start on the returned object fails, not
    // just the first.
    ledger->answer = {AudioSource::Opened::Outcome::NoDevice, {}};
    return new WexaSpeechDictation(SpeechModel::installed(), fakeAudio(ledger));
}

// Answers the alert with its one button.
void acknowledge(QMessageBox* alert) {
    // A fatal assertion returns from this helper alone; the calling test carries on after it.
    ASSERT_TRUE(alert);
    alert->button(QMessageBox::Ok)->click();
}

Clip clip(const char* key, const char* name, QStringList files = {}) {
    Clip c;
    c.key = QString::fromUtf8(key);
    c.name = QString::fromUtf8(name);
    c.files = std::move(files);
    return c;
}

// Members are destroyed in reverse order, so the card and its speech go before the folder that
// holds the WAV. `card` is null until a test calls make(), and the finders below need it.
struct Card : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<VoiceSearchAssistant> card;

    void make(WexaSpeechDictation* speech) {
        card = std::make_unique<VoiceSearchAssistant>(speech, nullptr);
        // Saying "meeting notes" has to match the first clip and the second collection, while
        // "Thanks" and "Personal" have to stay out of the results.
        card->setClips({clip("/meeting", "Meeting notes"), clip("/thanks", "Thanks", {"a.png"})});
        card->setCollections({"Personal", "Meeting notes archive"});
        // Without this the panel and its rows would report themselves as not visible, whatever
        // state the card was in.
        card->show();
    }
    QToolButton* button() { return card->findChild<QToolButton*>("voiceSearchButton"); }
    QWidget* panel() { return card->findChild<QWidget*>("voiceSearchCard"); }
    QString title() { return card->findChild<QLabel*>("voiceSearchTitle")->text(); }
    QString shownQuery() { return card->findChild<QLabel*>("voiceSearchQuery")->text(); }
    // Finds the rows that exist, shown or hidden, and looks afresh at each call. An empty list
    // therefore means no row was built, whereas the collection row exists throughout and is
    // checked by its visibility.
    QList<QPushButton*> rows() { return card->findChildren<QPushButton*>("voiceSearchResult"); }
    QPushButton* collectionRow() { return card->findChild<QPushButton*>("voiceSearchCollection"); }
};

}  // namespace

TEST(DictationButton, SpeaksStopsAndSaysSoInItsLabel) {
    auto ledger = std::make_shared<AudioLedger>();
    VoiceDictationButton button(new WexaSpeechDictation(SpeechModel::installed(), fakeAudio(ledger)), nullptr);
    EXPECT_EQ(button.text(), "Speak");
    // Two objects write into one list, which is what lets the test check the order between their
    // signals: the button announces the start before the dictation reports that it is listening.
    QStringList order;
    QObject::connect(&button, &VoiceDictationButton::started, [&] { order << "started"; });
    QObject::connect(&button.speech(), &WexaSpeechDictation::isListeningChanged,
                     [&](bool on) { order << (on ? "listening" : "idle"); });
    button.click();
    EXPECT_EQ(button.text(), "Stop listening");
    button.click();
    EXPECT_EQ(button.text(), "Speak");
    EXPECT_EQ(order, (QStringList{"started", "listening", "idle"}));
    // The audio source has been destroyed, not merely closed.
    EXPECT_EQ(ledger->alive, 0);
}

TEST(DictationButton, HandsOverWhatWasSaidWithPartialTextOnTheWay) {
    QTemporaryDir folder;
    auto* speech = new WexaSpeechDictation(SpeechModel::installed(),
                                           saying("open settings", folder, WavFileAudioSource::Pacing::AsFastAsPossible));
    speech->setPhrases(phrases);
    VoiceDictationButton button(speech, nullptr);
    QSignalSpy partial(&button, &VoiceDictationButton::partial);
    QSignalSpy transcript(&button, &VoiceDictationButton::transcript);
    button.click();
    ASSERT_TRUE(transcript.wait(nubo::test::scaledMs(20000)));
    EXPECT_GT(partial.count(), 0);
    // "open" is not among the phrases given to the recogniser, so the test asks only for the word
    // that is.
    EXPECT_TRUE(transcript.first().first().toString().contains("settings"));
    // One phrase, then listening ends by itself.
    EXPECT_EQ(button.text(), "Speak");
    // A restart would come after one delay; waiting for two gives a wrongly scheduled one time to
    // show itself in the checks below.
    QTest::qWait(WexaSpeechDictation::restartDelayMs * 2);
    EXPECT_EQ(transcript.count(), 1);
    EXPECT_FALSE(speech->isListening());
}

// The second round repeats the same failure with the same text. It gets its alert only if
// acknowledging the first one really cleared the error.
TEST(DictationButton, ShowsEachFailureInAnAlertThatClearsIt) {
    auto ledger = std::make_shared<AudioLedger>();
    VoiceDictationButton button(failingSpeech(ledger), nullptr);
    for (int round = 0; round < 2; ++round) {
        button.click();
        QMessageBox* alert = button.alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->windowTitle(), "Voice input");
        EXPECT_EQ(alert->text(), "Microphone access is needed for voice input.");
        EXPECT_EQ(button.text(), "Speak");
        acknowledge(alert);
        EXPECT_TRUE(button.speech().errorMessage().isEmpty());
        // Polled, because the button may still hold the alert for a moment after its click.
        EXPECT_TRUE(nubo::test::waitFor([&] { return button.alert() == nullptr; }, 2000));
    }
}

// The card is opened twice, since there are two ways to close it: the button that opened it, and
// the close button inside the panel. Both must end with the card folded.
TEST_F(Card, OpensListeningWithItsPromptAndClosesWithEitherButton) {
    auto ledger = std::make_shared<AudioLedger>();
    make(new WexaSpeechDictation(SpeechModel::installed(), fakeAudio(ledger)));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(button()->toolTip(), "Search Nubo by voice");

    button()->click();
    EXPECT_TRUE(card->expanded());
    EXPECT_TRUE(panel()->isVisible());
    // Unlike the dictation button, which stops after one phrase, the card listens until it is
    // closed.
    EXPECT_TRUE(card->speech().continuous());
    EXPECT_EQ(title(), "Listening…");
    EXPECT_EQ(button()->toolTip(), "Stop voice search");
    EXPECT_EQ(shownQuery(), VoiceSearchAssistant::prompt);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(collectionRow()->isVisible());

    button()->click();
    EXPECT_FALSE(card->expanded());
    EXPECT_FALSE(card->speech().isListening());
    EXPECT_EQ(ledger->alive, 0);

    button()->click();
    card->findChild<QToolButton*>("voiceSearchClose")->click();
    EXPECT_FALSE(card->expanded());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(title(), "Voice search");
}

// The prompt shows every word at the card's width, none of its lines cut off.
TEST_F(Card, ThePromptShowsWhole) {
    make(new WexaSpeechDictation(SpeechModel::installed(), fakeAudio(std::make_shared<AudioLedger>())));
    button()->click();
    card->adjustSize();   // as the window does, at every change of its layout
    auto* query = card->findChild<QLabel*>("voiceSearchQuery");
    ASSERT_TRUE(query && query->isVisible());
    // simplified() folds line breaks and repeated spaces into single spaces, so the wording is
    // compared however the label breaks its lines.
    EXPECT_EQ(query->text().simplified(), VoiceSearchAssistant::prompt);
    // heightForWidth gives the height the wrapped text needs at the label's present width. If
    // three lines need 48 pixels and the layout grants 32, the last line is cut and this fails.
    EXPECT_GE(query->height(), query->heightForWidth(query->width())) << "lines cut off below";
    button()->click();
}

// The sound is played in real time so that a partial phrase can be seen before the final one. The
// phrase and the picked row both go out through openRequested: the first as the spoken words, the
// second as the clip's key.
TEST_F(Card, ShowsWhatItHearsOpensEachPhraseAndOffersMatches) {
    auto* speech = new WexaSpeechDictation(SpeechModel::installed(),
                                           saying("meeting notes", folder, WavFileAudioSource::Pacing::RealTime));
    speech->setPhrases(phrases);
    make(speech);
    QSignalSpy opened(card.get(), &VoiceSearchAssistant::openRequested);
    button()->click();
    // The partial phrase shows while it is being spoken.
    ASSERT_TRUE(nubo::test::waitFor([&] { return !card->liveQuery().isEmpty(); }, 15000));
    EXPECT_EQ(shownQuery(), card->liveQuery().trimmed());
    ASSERT_TRUE(opened.wait(nubo::test::scaledMs(15000)));
    EXPECT_EQ(opened.first().first().toString(), "meeting notes");
    EXPECT_EQ(card->finalQuery(), "meeting notes");
    EXPECT_TRUE(card->liveQuery().isEmpty());
    // The card stays open and listens on.
    EXPECT_TRUE(card->expanded());
    // Listening stops briefly between phrases, hence the wait. The new run gets the silent source
    // from saying(), so no further phrase adds to the count of signals below.
    EXPECT_TRUE(nubo::test::waitFor([&] { return card->speech().isListening(); }, 2000));
    ASSERT_EQ(rows().size(), 1);
    // The row shows the key "/meeting" with a backslash in front; the doubled one here is C++
    // escaping.
    EXPECT_EQ(rows().first()->accessibleName(), "\\meeting");
    ASSERT_TRUE(collectionRow()->isVisible());
    EXPECT_EQ(collectionRow()->text(), "Open collection · Meeting notes archive");

    // A picked row closes the card before its key goes out.
    bool closedFirst = false;
    // Connected after the spoken phrase was handled, so only the click below can set the flag. The
    // lambda runs during the emit and sees the card exactly as a receiver of the signal would.
    QObject::connect(card.get(), &VoiceSearchAssistant::openRequested,
                     [&] { closedFirst = !card->expanded() && !card->speech().isListening(); });
    rows().first()->click();
    // One signal for the spoken phrase and one for the picked row.
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.last().first().toString(), "/meeting");
    EXPECT_TRUE(closedFirst);

    // Reopening starts afresh: the prompt is back in place of the earlier query.
    button()->click();
    EXPECT_EQ(shownQuery(), VoiceSearchAssistant::prompt);
    button()->click();
}

TEST_F(Card, TheCollectionRowSendsTheNameAsListed) {
    auto* speech = new WexaSpeechDictation(SpeechModel::installed(),
                                           saying("meeting notes", folder, WavFileAudioSource::Pacing::AsFastAsPossible));
    speech->setPhrases(phrases);
    make(speech);
    // Replaces the list set by make(). In a button's text Qt takes "&" as a shortcut mark, so a
    // name read back from the row's text could differ from the listed one.
    card->setCollections({"Personal", "Meeting notes & minutes"});
    QSignalSpy opened(card.get(), &VoiceSearchAssistant::openRequested);
    button()->click();
    ASSERT_TRUE(opened.wait(nubo::test::scaledMs(15000)));
    ASSERT_TRUE(collectionRow()->isVisible()) << card->finalQuery().toStdString();
    collectionRow()->click();
    EXPECT_FALSE(card->expanded());
    // The first signal carried the spoken phrase, so the row's is the last. Its key is
    // "collection:" followed by the untouched name.
    EXPECT_EQ(opened.last().first().toString(), "collection:Meeting notes & minutes");
}

TEST_F(Card, AFailureShowsTheVoiceSearchAlertAndLeavesTheCardOpen) {
    auto ledger = std::make_shared<AudioLedger>();
    make(failingSpeech(ledger));
    button()->click();
    QMessageBox* alert = card->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Voice search");
    EXPECT_EQ(alert->text(), "Microphone access is needed for voice input.");
    EXPECT_TRUE(card->expanded());
    // The title does not claim to be listening, although the card is open.
    EXPECT_EQ(title(), "Voice search");
    acknowledge(alert);
    EXPECT_TRUE(card->speech().errorMessage().isEmpty());
    // With the card still open after the failure, the button closes it instead of trying the
    // microphone again.
    button()->click();
    EXPECT_FALSE(card->expanded());
}

// The card outlives every change of theme: opened after a switch to the dark
// theme, its hint and rows read on its dark face.
TEST_F(Card, ReadsInTheThemeChosenAfterItWasBuilt) {
    // Set explicitly so that the card is built in the light theme, whatever theme was in force
    // before.
    applyThemeToApplication(Theme::forAppearance(Appearance::Light));
    make(new WexaSpeechDictation(SpeechModel::installed(), fakeAudio(std::make_shared<AudioLedger>())));
    applyThemeToApplication(Theme::forAppearance(Appearance::Dark));
    button()->click();
    ASSERT_TRUE(panel()->isVisible());
    const QColor face = panel()->palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so this asks for the darker half.
    EXPECT_LT(face.lightness(), 128);
    // Labels that are too faint are gathered by their text, so one failure names them all.
    QStringList faint;
    for (QLabel* label : panel()->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && Theme::contrast(label->palette().color(QPalette::WindowText), face) < 4.5)
            faint << label->text();
    // The theme belongs to the whole application, so it is put back for the tests that follow. The
    // list was filled before this switch and still describes the dark theme.
    applyThemeToApplication(Theme::forAppearance(Appearance::Light));
    EXPECT_TRUE(faint.isEmpty()) << faint.join(u'|').toStdString();
}
