/*
 * Table rows drive one key at a time through nuboSlashTap and compare four results: the returned
 * fate, the session's modes and buffers, the key grabs and the notifications posted. For each row,
 * load builds a new TriggerSession in the wanted starting state, the key is applied, expectState
 * reads the session back and the recorder hands over the posts. The rows share one fake tap and
 * one recorder, so taking the posts after a key also clears the way for the next row. The later
 * tests leave the table and check what a single key cannot show: delivery order, the sender, an
 * installed delegate, and grabs changed without a key.
 */
#include "trigger/KeyStateMachine.h"

#include "platform/fake/FakeKeyTap.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/TriggerSession.h"
#include "trigger/support/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace nubo {
namespace {

using Key = KeyEvent::Key;

// The trigger session before and after one key.
struct TriggerState {
    bool imagePrompt = false;
    bool picker = false;
    bool tracking = false;
    // Raw pointers, not copies: text passed in through c_str() has to outlive the run of the
    // table.
    const char* trigger = "";
    const char* query = "";
};

TriggerState idle() { return {}; }
TriggerState tracking(const char* trigger) { return {false, false, true, trigger, ""}; }
// The trigger text stays in the buffer after tracking ends, so a finished state differs from
// idle() by more than its flags.
TriggerState finished(const char* trigger) { return {false, false, false, trigger, ""}; }
TriggerState picker(const char* query) { return {false, true, false, "", query}; }
// Image prompt mode is set up with the picker open as well; a row that wants the mode alone spells
// out its five fields.
TriggerState imagePrompt() { return {true, true, false, "", ""}; }

KeyEvent ch(const char* text) { return FakeKeyTap::key(QString::fromUtf8(text)); }
KeyEvent named(Key key, const char* text = "") { return FakeKeyTap::key(QString::fromUtf8(text), key); }
// The modifier helpers take the event by value and return the changed copy, so they nest:
// shift(alt(ctrl(ch("V")))) gives one event with three flags set.
KeyEvent ctrl(KeyEvent e) { e.control = true; return e; }
KeyEvent alt(KeyEvent e) { e.alt = true; return e; }
KeyEvent super(KeyEvent e) { e.super = true; return e; }
KeyEvent shift(KeyEvent e) { e.shift = true; return e; }
// A character typed from a key that is not the "\" or "/" key.
KeyEvent elsewhere(KeyEvent e) { e.key = Key::Other; return e; }

struct TapCase {
    const char* what;
    TriggerState before;
    KeyEvent key;
    KeyFate fate;
    TriggerState after;
    // The exact notifications in posting order; an empty list demands that the key posts nothing.
    QStringList posts;
};

constexpr auto Pass = KeyFate::Pass;
// Swallow does not always mean that the application never saw the key. A space that finishes a
// trigger is reported as Swallow, yet it is counted in the expansion length because it has to be
// deleted there.
constexpr auto Swallow = KeyFate::Swallow;

const QString opened = QStringLiteral("NuboOpenPicker slashTriggered=true");
const QString closed = QStringLiteral("NuboClosePicker");
const QString chosen = QStringLiteral("NuboChooseFirst");
QString query(const char* q) { return QStringLiteral("NuboPickerQuery query=\"%1\"").arg(QString::fromUtf8(q)); }
// The markers bind by number, not by position: the first arg call fills %1 and %2 together and the
// second puts the length into %3. Rows are compared as whole strings, so the field order length,
// suffix, trigger matters. The length is what must be removed from the application: "\thanks" is 7
// characters, and a space that arrived makes it 8.
QString expand(const char* trigger, const char* suffix, int length) {
    return QStringLiteral("NuboAutoExpand length=%3 suffix=\"%2\" trigger=\"%1\"")
        .arg(QString::fromUtf8(trigger), QString::fromUtf8(suffix))
        .arg(length);
}
QString image(const char* text) { return QStringLiteral("WexaImagePromptInput text=\"%1\"").arg(QString::fromUtf8(text)); }

class KeyStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override { recorder.discard(); }

    // A fresh session brought to `s` through its own steps.
    void load(const TriggerState& s) {
        // The new session is constructed before the assignment destroys the old one, and both use
        // the same tap. The steps below run after both events, so the grabs end up as this state
        // needs them.
        session = std::make_unique<TriggerSession>(tap);
        const QString trigger = QString::fromUtf8(s.trigger);
        if (!trigger.isEmpty()) {
            // left(1) is one UTF-16 unit, which for an emoji trigger is half a character; the next
            // call appends the other half, so the buffer is whole again before any key is handled.
            session->startTracking(trigger.left(1));
            session->extendTrigger(trigger.mid(1));
        }
        // Ending comes after the trigger was stored, which leaves its text in the buffer as
        // finished() expects.
        if (!s.tracking) session->endTracking();
        else if (trigger.isEmpty()) session->startTracking({});
        // The picker is set after the image prompt so that s.picker has the last word, also for
        // the row that has the mode on and the picker closed.
        if (s.imagePrompt) session->enterImagePrompt();
        if (s.picker) session->openPicker();
        else session->closePicker();
        // The query goes in last because opening starts from an empty query, and extendQuery
        // appends to what is there.
        session->extendQuery(QString::fromUtf8(s.query));
    }

    void expectState(const TriggerState& s, const char* what) {
        EXPECT_EQ(session->imagePromptMode(), s.imagePrompt) << what;
        EXPECT_EQ(session->pickerActive(), s.picker) << what;
        EXPECT_EQ(session->tracking(), s.tracking) << what;
        EXPECT_EQ(session->triggerBuffer(), QString::fromUtf8(s.trigger)) << what;
        EXPECT_EQ(session->queryBuffer(), QString::fromUtf8(s.query)) << what;
        // The grabs of Return, keypad Enter and Tab follow tracking at once.
        EXPECT_EQ(tap.grabsActive(), s.tracking) << what;
    }

    // The EXPECT checks do not stop the loop, so one run shows every failing row, labelled by its
    // text. Nothing is discarded between load and take, which means that the setup steps must not
    // post anything either.
    void run(const std::vector<TapCase>& cases) {
        for (const auto& c : cases) {
            load(c.before);
            EXPECT_EQ(nuboSlashTap(*session, c.key), c.fate) << c.what;
            expectState(c.after, c.what);
            EXPECT_EQ(recorder.take(), c.posts) << c.what;
        }
    }

    // The session refers to the tap, so the tap is declared first and destroyed after it.
    FakeKeyTap tap;
    std::unique_ptr<TriggerSession> session = std::make_unique<TriggerSession>(tap);
    NotificationRecorder recorder;
};

TEST_F(KeyStateMachineTest, IdleStartsTrackingOnlyOnAnUnmodifiedTriggerKey) {
    run({
        {"backslash", idle(), ch("\\"), Pass, tracking("\\"), {opened, query("")}},
        {"slash", idle(), ch("/"), Pass, tracking("/"), {opened, query("")}},
        {"Shift with the / key starts with what it types", idle(), shift(named(Key::Slash, "?")), Pass,
         tracking("?"), {opened, query("")}},
        {"the \\ key without characters", idle(), named(Key::Backslash), Pass, tracking("\\"), {opened, query("")}},
        {"a \\ typed from another key position", idle(), elsewhere(ch("\\")), Pass, tracking("\\"),
         {opened, query("")}},
        {"opening forgets an old query", {false, false, false, "\\old", "old"}, ch("/"), Pass, tracking("/"),
         {opened, query("")}},
        {"Alt blocks", idle(), alt(ch("\\")), Pass, idle(), {}},
        {"Control blocks", idle(), ctrl(ch("/")), Pass, idle(), {}},
        {"Super blocks", idle(), super(named(Key::Backslash)), Pass, idle(), {}},
        {"a letter", idle(), ch("a"), Pass, idle(), {}},
        {"Return", idle(), named(Key::Return), Pass, idle(), {}},
    });
}

// The posted query is the trigger buffer without its first character: "\thank" plus "s" posts
// "thanks". The session's own query buffer stays empty meanwhile, since only the picker's keyboard
// mode fills it. Characters such as $, = and € belong to the Unicode symbol categories, so they
// extend the trigger where most punctuation would end it.
TEST_F(KeyStateMachineTest, TrackingExtendsTheTriggerAndQueriesWithoutTheTriggerCharacter) {
    run({
        {"letter", tracking("\\thank"), ch("s"), Pass, tracking("\\thanks"), {query("thanks")}},
        {"first letter", tracking("/"), ch("a"), Pass, tracking("/a"), {query("a")}},
        {"allowed punctuation .", tracking("\\thanks"), ch("."), Pass, tracking("\\thanks."), {query("thanks.")}},
        {"allowed punctuation /", tracking("\\a"), ch("/"), Pass, tracking("\\a/"), {query("a/")}},
        {"allowed punctuation (", tracking("\\sqrt"), ch("("), Pass, tracking("\\sqrt("), {query("sqrt(")}},
        {"symbols are not punctuation", tracking("\\a"), ch("$"), Pass, tracking("\\a$"), {query("a$")}},
        {"= is a symbol", tracking("\\a"), ch("="), Pass, tracking("\\a="), {query("a=")}},
        {"AltGr letters type on", tracking("\\a"), ch("€"), Pass, tracking("\\a€"), {query("a€")}},
        {"a key without characters", tracking("\\a"), named(Key::Other), Pass, tracking("\\a"), {}},
        {"Shift is no chord", tracking("\\a"), shift(ch("B")), Pass, tracking("\\aB"), {query("aB")}},
    });
}

// The expansion length is the trigger plus whatever the ending key put into the application.
// "\thanks" gives 7 with Return and 8 with a space; ";x" after "\a" gives 2 + 2 = 4. For "\😀" and
// a space the result is 3, while counting UTF-16 units would give 4 and delete one character too
// many.
TEST_F(KeyStateMachineTest, TrackingFinishesOnEndingKeysAndCountsWhatReachedTheApplication) {
    // Space and punctuation reach the application and are removed with the
    // trigger; Return, keypad Enter and Tab are grabbed and never arrive.
    run({
        {"space", tracking("\\thanks"), ch(" "), Swallow, finished("\\thanks"), {expand("\\thanks", " ", 8)}},
        {"no-break space", tracking("\\a"), ch("\u00a0"), Swallow, finished("\\a"), {expand("\\a", "\u00a0", 3)}},
        {"Return", tracking("\\thanks"), named(Key::Return), Swallow, finished("\\thanks"),
         {expand("\\thanks", "\\n", 7)}},
        {"Shift+Return", tracking("\\thanks"), shift(named(Key::Return)), Swallow, finished("\\thanks"),
         {expand("\\thanks", "\\n", 7)}},
        {"keypad Enter", tracking("\\thanks"), named(Key::KeypadEnter), Swallow, finished("\\thanks"),
         {expand("\\thanks", "\\n", 7)}},
        {"Tab", tracking("\\thanks"), named(Key::Tab, "\t"), Swallow, finished("\\thanks"),
         {expand("\\thanks", "\\t", 7)}},
        {"question mark", tracking("\\thanks"), ch("?"), Swallow, finished("\\thanks"), {expand("\\thanks", "?", 8)}},
        {"underscore", tracking("\\a"), ch("_"), Swallow, finished("\\a"), {expand("\\a", "_", 3)}},
        {"backslash", tracking("\\a"), ch("\\"), Swallow, finished("\\a"), {expand("\\a", "\\", 3)}},
        {"quote", tracking("\\a"), ch("\""), Swallow, finished("\\a"), {expand("\\a", "\"", 3)}},
        {"non-ASCII punctuation", tracking("\\a"), ch("¿"), Swallow, finished("\\a"), {expand("\\a", "¿", 3)}},
        {"only the first character is classified", tracking("\\a"), ch(";x"), Swallow, finished("\\a"),
         {expand("\\a", ";x", 4)}},
        // One BackSpace removes one character as seen, so an emoji counts once.
        {"length is in characters", tracking("\\😀"), ch(" "), Swallow, finished("\\😀"),
         {expand("\\😀", " ", 3)}},
    });
}

// A space continues only while the expression still lacks an operand. After "\2+" it extends the
// buffer; after "\2+ 2" it finishes with length 5 + 1 = 6. Return does not wait for the operand
// and gives 3, as it never arrives in the application.
TEST_F(KeyStateMachineTest, SpacesInsideAnUnfinishedCalculationKeepTracking) {
    run({
        {"2+ is unfinished", tracking("\\2+"), ch(" "), Pass, tracking("\\2+ "), {query("2+ ")}},
        {"2+ 2 then space finishes", tracking("\\2+ 2"), ch(" "), Swallow, finished("\\2+ 2"),
         {expand("\\2+ 2", " ", 6)}},
        {"2+2 finishes", tracking("\\2+2"), ch(" "), Swallow, finished("\\2+2"), {expand("\\2+2", " ", 5)}},
        {"not a calculation", tracking("\\thanks"), ch(" "), Swallow, finished("\\thanks"),
         {expand("\\thanks", " ", 8)}},
        {"Return ends even an unfinished one", tracking("\\2+"), named(Key::Return), Swallow, finished("\\2+"),
         {expand("\\2+", "\\n", 3)}},
    });
}

TEST_F(KeyStateMachineTest, TrackingEndsBeyondSixtyFourCharacters) {
    // "\(" followed by a sentence would otherwise be tracked without end.
    const std::string longest = "\\(" + std::string(62, 'a');   // 64 characters
    // These strings are named locals because the rows keep only pointers into them. The limit
    // counts the trigger character: "\(" and 62 letters make 64, of which 63 form the query. The
    // 65th character is not added to the buffer, and the session closes without expanding.
    const std::string oneShort = longest.substr(0, 63);
    const std::string longestQuery = longest.substr(1);
    run({
        {"the 64th character extends", tracking(oneShort.c_str()), ch("a"), Pass, tracking(longest.c_str()),
         {query(longestQuery.c_str())}},
        {"the 65th ends tracking and reaches the application", tracking(longest.c_str()), ch("b"), Pass,
         finished(longest.c_str()), {closed}},
        {"a space inside it too", tracking(longest.c_str()), ch(" "), Pass, finished(longest.c_str()), {closed}},
    });
}

// Cancelling posts only the close notice, lets the key through and keeps the buffer. Chords are
// judged before the key itself: Super+Return cancels although plain Return would expand. When only
// the trigger character is left, the passed-on Delete removes it in the application, so there is
// nothing more to track.
TEST_F(KeyStateMachineTest, TrackingCancelsOnChordsEscapeAndDeletingTheTriggerCharacter) {
    run({
        {"Escape", tracking("\\thanks"), named(Key::Escape), Pass, finished("\\thanks"), {closed}},
        {"Control chord", tracking("\\a"), ctrl(ch("c")), Pass, finished("\\a"), {closed}},
        {"Alt chord", tracking("\\a"), alt(ch("x")), Pass, finished("\\a"), {closed}},
        {"Super chord", tracking("\\a"), super(named(Key::Return)), Pass, finished("\\a"), {closed}},
        {"Delete on the trigger character", tracking("\\"), named(Key::BackSpace), Pass, finished("\\"), {closed}},
        {"forward delete on the trigger character", tracking("/"), named(Key::Delete), Pass, finished("/"),
         {closed}},
    });
}

// The key passes, so the application deletes on its own and the buffer must shrink by the same
// visible amount. In "\cafe" with a combining accent, two units go at once and "\caf" remains. The
// query is cut the same way: after "é" written as two units, "xy" is posted without a stray
// accent.
TEST_F(KeyStateMachineTest, DeleteWhileTrackingRemovesOneVisibleCharacter) {
    run({
        {"letter", tracking("\\thanks"), named(Key::BackSpace), Pass, tracking("\\thank"), {query("thank")}},
        {"back to the trigger character", tracking("\\a"), named(Key::BackSpace), Pass, tracking("\\"),
         {query("")}},
        {"forward delete too", tracking("\\ab"), named(Key::Delete), Pass, tracking("\\a"), {query("a")}},
        {"combining accent goes with its letter", tracking("\\cafe\u0301"), named(Key::BackSpace), Pass,
         tracking("\\caf"), {query("caf")}},
        {"emoji goes whole", tracking("\\a😀"), named(Key::BackSpace), Pass, tracking("\\a"), {query("a")}},
        {"a two-unit trigger character is one character", tracking("😀"), named(Key::BackSpace), Pass,
         finished("😀"), {closed}},
        {"query drops the whole first character", tracking("e\u0301x"), ch("y"), Pass, tracking("e\u0301xy"),
         {query("xy")}},
    });
}

// Here the picker owns the keyboard: keys without Control, Alt or Super are swallowed and edit the
// query buffer, not the trigger. The row with both modes on shows the precedence, as a space is
// appended to "ab" instead of expanding "\x". Closing by Escape or Return keeps the query text,
// and Escape ends tracking as well.
TEST_F(KeyStateMachineTest, PickerHoldingTheKeyboardEditsItsOwnQuery) {
    run({
        {"letter", picker("ab"), ch("c"), Swallow, picker("abc"), {query("abc")}},
        {"Delete", picker("ab"), named(Key::BackSpace), Swallow, picker("a"), {query("a")}},
        {"Delete on an empty query", picker(""), named(Key::Delete), Swallow, picker(""), {query("")}},
        {"Tab does nothing", picker("ab"), named(Key::Tab, "\t"), Swallow, picker("ab"), {}},
        {"a key without characters", picker("ab"), named(Key::Other), Swallow, picker("ab"), {}},
        {"Escape closes", picker("ab"), named(Key::Escape), Swallow, {false, false, false, "", "ab"}, {closed}},
        {"Escape leaves every mode", {false, true, true, "\\x", "ab"}, named(Key::Escape), Swallow,
         {false, false, false, "\\x", "ab"}, {closed}},
        {"Return chooses", picker("ab"), named(Key::Return), Swallow, {false, false, false, "", "ab"}, {chosen}},
        {"keypad Enter chooses", picker("ab"), named(Key::KeypadEnter), Swallow, {false, false, false, "", "ab"},
         {chosen}},
        {"chords reach the application", picker("ab"), ctrl(ch("c")), Pass, picker("ab"), {}},
        {"the picker wins over a tracked trigger", {false, true, true, "\\x", "ab"}, ch(" "), Swallow,
         {false, true, true, "\\x", "ab "}, {query("ab ")}},
    });
}

TEST_F(KeyStateMachineTest, ImagePromptForwardsEveryKeyToTheStudio) {
    run({
        {"Control+V pastes", imagePrompt(), ctrl(ch("v")), Swallow, imagePrompt(), {image("__PASTE__")}},
        {"with more modifiers too", imagePrompt(), shift(alt(ctrl(ch("V")))), Swallow, imagePrompt(),
         {image("__PASTE__")}},
        {"other chords reach the application", imagePrompt(), ctrl(ch("c")), Pass, imagePrompt(), {}},
        {"Return", imagePrompt(), named(Key::Return), Swallow, imagePrompt(), {image("__NEWLINE__")}},
        {"keypad Enter", imagePrompt(), named(Key::KeypadEnter), Swallow, imagePrompt(), {image("__NEWLINE__")}},
        {"Tab", imagePrompt(), named(Key::Tab), Swallow, imagePrompt(), {image("\\t")}},
        {"Delete", imagePrompt(), named(Key::BackSpace), Swallow, imagePrompt(), {image("__BACKSPACE__")}},
        {"forward delete", imagePrompt(), named(Key::Delete), Swallow, imagePrompt(), {image("__BACKSPACE__")}},
        {"characters", imagePrompt(), ch("a cat"), Swallow, imagePrompt(), {image("a cat")}},
        // Escape always ends the mode: the keyboard is the user's again.
        {"Escape ends the image prompt", imagePrompt(), named(Key::Escape), Swallow, idle(), {closed}},
        {"so does Escape with its control character", imagePrompt(), named(Key::Escape, "\x1b"), Swallow, idle(),
         {closed}},
        {"other control characters are swallowed silently", imagePrompt(), named(Key::Other, "\x07"), Swallow,
         imagePrompt(), {}},
        {"a key without characters falls to the picker", imagePrompt(), named(Key::Other), Swallow, imagePrompt(),
         {}},
        {"and without the picker to the trigger modes", {true, false, false, "", ""}, named(Key::Backslash), Pass,
         {true, false, true, "\\", ""}, {opened, query("")}},
    });
}

TEST_F(KeyStateMachineTest, TypedTriggerPostsItsRoadInOrderWithValuesOfTheirKey) {
    const KeyEvent keys[] = {ch("\\"), ch("t"), ch("h"), ch("a"), ch("n"), ch("k"), ch("s"), ch(" ")};
    // The opening key posts two notices, the six letters one each and the space one, which makes
    // the nine entries expected below.
    for (const auto& k : keys) nuboSlashTap(*session, k);
    // Nothing is delivered inside the observer: all arrive afterwards, in order.
    EXPECT_TRUE(recorder.received.isEmpty());
    EXPECT_EQ(recorder.take(), (QStringList{opened, query(""), query("t"), query("th"), query("tha"), query("than"),
                                            query("thank"), query("thanks"), expand("\\thanks", " ", 8)}));
}

TEST_F(KeyStateMachineTest, NotificationsOfTheObserverNameTheSession) {
    // Taken before load replaces the session, and used only as an address to compare with. The
    // notices of the old session are still delivered after it is gone.
    const QObject* typedInto = session.get();
    nuboSlashTap(*session, ch("\\"));
    nuboSlashTap(*session, named(Key::Return));
    load(imagePrompt());
    nuboSlashTap(*session, ch("x"));
    // The queue is run by hand because take returns only text, and this test needs the sender of
    // each entry.
    QCoreApplication::processEvents();
    // Three notices come from the tracked trigger (open, query, expansion) and one from the image
    // prompt, which carries no sender. The assertion also guards the indexing below.
    ASSERT_EQ(recorder.received.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recorder.received[i].object.value<QObject*>(), typedInto) << recorder.received[i].name.toStdString();
    EXPECT_FALSE(recorder.received[3].object.isValid());
    recorder.received.clear();
}

// The buffer holds "nowlater" by the time of delivery, so receiving "now" proves that the value is
// fixed when the notice is posted.
TEST_F(KeyStateMachineTest, PickerQueryDefaultsToTheQueryBufferAtTheCall) {
    session->extendQuery(QStringLiteral("now"));
    postPickerQuery(*session);
    session->extendQuery(QStringLiteral("later"));
    EXPECT_EQ(recorder.take(), QStringList{query("now")});
}

TEST_F(KeyStateMachineTest, InstalledObserverDrivesTheSession) {
    // Constructing the delegate is enough for pressed keys to reach the session; no launch call is
    // made here.
    NuboAppDelegate delegate{tap, *session};
    tap.press(ch("\\"));
    EXPECT_TRUE(session->tracking());
    EXPECT_TRUE(tap.grabsActive());
    tap.press(ch("a"));
    EXPECT_TRUE(tap.grabsActive());
    tap.press(named(Key::Return));
    EXPECT_FALSE(session->tracking());
    EXPECT_FALSE(tap.grabsActive());
    // The expansion length is 2 for "\a", since the grabbed Return is not counted.
    EXPECT_EQ(recorder.take(), (QStringList{opened, query(""), query("a"), expand("\\a", "\\n", 2)}));

    tap.press(ch("/"));
    tap.press(named(Key::Escape));
    EXPECT_FALSE(tap.grabsActive());

    // Removes the notices of the second trigger, whose content this test does not check.
    recorder.discard();
}

// No key goes through nuboSlashTap here, so the session itself has to switch the grabs on each
// change of tracking.
TEST_F(KeyStateMachineTest, GrabsFollowTrackingChangedByOtherPartsAtOnce) {
    // The picker back on its list resumes tracking...
    session->returnToTracking();
    EXPECT_TRUE(tap.grabsActive());
    // ...and a row picked with the mouse ends it: the next Return must reach the application.
    session->endTracking();
    EXPECT_FALSE(tap.grabsActive());
}

}  // namespace
}  // namespace nubo
