#include "trigger/KeyStateMachine.h"

#include "core/MathExpression.h"
#include "core/NotificationCenter.h"
#include "core/TextCharacters.h"
#include "trigger/TriggerSession.h"

#include <QStringView>
#include <QVariant>

namespace nubo {

namespace {

using Key = KeyEvent::Key;

// Punctuation that belongs to a code (calculations, batch requests, dotted
// suffixes) and so never ends a trigger.
constexpr QStringView allowedPunctuation = u".-!&%+*/^(),";

// The longest trigger tracked, in characters, its trigger character included.
constexpr qsizetype maxTriggerLength = 64;

constexpr quint32 keysymLowerV = 0x76;
constexpr quint32 keysymUpperV = 0x56;

QVariant sessionObject(TriggerSession& session) { return QVariant::fromValue(static_cast<QObject*>(&session)); }

char32_t firstCodePoint(const QString& text) {
    const QChar c = text.at(0);
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(1));
    return c.unicode();
}

bool isPunctuation(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: return true;
    default: return false;
    }
}

bool containsControlCharacter(const QString& text) {
    for (const char32_t c : QStringView(text).toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return true;
    }
    return false;
}

// A space inside "\2+" belongs to the calculation still being typed.
bool isUnfinishedCalculation(const QString& triggerBuffer) {
    return MathExpression::looksLikeExpression(triggerBuffer) && !MathExpression::evaluate(triggerBuffer).has_value();
}

bool isControlV(const KeyEvent& event) {
    return event.control && (event.keysym == keysymLowerV || event.keysym == keysymUpperV);
}

void postOpening(TriggerSession& session) {
    notifications::post(notifications::OpenPicker{.slashTriggered = true}, sessionObject(session));
    // Posted separately and after the opening, so the picker exists when the
    // empty query arrives.
    postPickerQuery(session, QString());
}

void postClosing(TriggerSession& session) { notifications::post(notifications::ClosePicker{}, sessionObject(session)); }

void postChoosing(TriggerSession& session) { notifications::post(notifications::ChooseFirst{}, sessionObject(session)); }

void postImageInput(const QString& text) { notifications::post(notifications::ImagePromptInput{text}); }

// Image prompt: every key edits the studio's prompt. Returns nothing for a key
// without characters, which is then judged by the modes below.
std::optional<KeyFate> imagePromptKey(const KeyEvent& event) {
    if (isControlV(event)) {
        postImageInput(QStringLiteral("__PASTE__"));
        return KeyFate::Swallow;
    }
    if (event.hasBlockingModifier()) return KeyFate::Pass;
    switch (event.key) {
    case Key::Return:
    case Key::KeypadEnter: postImageInput(QStringLiteral("__NEWLINE__")); return KeyFate::Swallow;
    case Key::Tab: postImageInput(QStringLiteral("\t")); return KeyFate::Swallow;
    case Key::BackSpace:
    case Key::Delete: postImageInput(QStringLiteral("__BACKSPACE__")); return KeyFate::Swallow;
    default: break;
    }
    const QString& characters = event.text;
    if (characters.isEmpty()) return std::nullopt;
    if (!containsControlCharacter(characters)) postImageInput(characters);
    return KeyFate::Swallow;
}

KeyFate pickerKey(TriggerSession& s, const KeyEvent& event) {
    if (event.hasBlockingModifier()) return KeyFate::Pass;
    switch (event.key) {
    case Key::Return:
    case Key::KeypadEnter:
        s.closePicker();
        postChoosing(s);
        return KeyFate::Swallow;
    case Key::BackSpace:
    case Key::Delete:
        s.shortenQuery();
        postPickerQuery(s, s.queryBuffer());
        return KeyFate::Swallow;
    default: break;
    }
    const QString& characters = event.text;
    if (characters.isEmpty() || containsControlCharacter(characters)) return KeyFate::Swallow;
    s.extendQuery(characters);
    postPickerQuery(s, s.queryBuffer());
    return KeyFate::Swallow;
}

KeyFate cancelTracking(TriggerSession& s) {
    s.endTracking();
    postClosing(s);
    return KeyFate::Pass;
}

KeyFate extendTrigger(TriggerSession& s, const QString& characters) {
    // No code is this long: what follows "\(" in a sentence is ordinary typing.
    const QString& trigger = s.triggerBuffer();
    if (trigger.size() + characters.size() > maxTriggerLength &&
        characterCount(trigger) + characterCount(characters) > maxTriggerLength)
        return cancelTracking(s);
    s.extendTrigger(characters);
    postPickerQuery(s, s.trackedQuery());
    return KeyFate::Pass;
}

KeyFate trackingKey(TriggerSession& s, const KeyEvent& event) {
    if (event.hasBlockingModifier()) return cancelTracking(s);
    switch (event.key) {
    case Key::Escape: return cancelTracking(s);
    case Key::Return:
    case Key::KeypadEnter:
        // Grabbed while tracking: the application never saw it.
        finishTrackedTrigger(s, QStringLiteral("\n"), false);
        return KeyFate::Swallow;
    case Key::Tab:
        finishTrackedTrigger(s, QStringLiteral("\t"), false);
        return KeyFate::Swallow;
    case Key::BackSpace:
    case Key::Delete:
        // The Delete goes through and removes the character in the application too.
        if (s.onlyTriggerCharacter()) return cancelTracking(s);
        s.shortenTrigger();
        postPickerQuery(s, s.trackedQuery());
        return KeyFate::Pass;
    default: break;
    }
    const QString& characters = event.text;
    if (characters.isEmpty()) return KeyFate::Pass;
    const char32_t first = firstCodePoint(characters);
    if (QChar::isSpace(first)) {
        if (isUnfinishedCalculation(s.triggerBuffer())) return extendTrigger(s, characters);
        // Space and punctuation are not grabbed: they reached the application.
        finishTrackedTrigger(s, characters, true);
        return KeyFate::Swallow;
    }
    if (isPunctuation(first) && !(first < 0x80 && allowedPunctuation.contains(QChar(char16_t(first))))) {
        finishTrackedTrigger(s, characters, true);
        return KeyFate::Swallow;
    }
    return extendTrigger(s, characters);
}

KeyFate idleKey(TriggerSession& s, const KeyEvent& event) {
    if (!startsTracking(event)) return KeyFate::Pass;
    const QString& characters = event.text;
    s.startTracking(characters.isEmpty() ? QStringLiteral("\\") : characters);
    postOpening(s);
    // The trigger character reaches the application like any typing.
    return KeyFate::Pass;
}

}  // namespace

bool startsTracking(const KeyEvent& event) {
    const QString& characters = event.text;
    const bool startKey = event.key == Key::Backslash || event.key == Key::Slash || characters == u"\\" ||
                          characters == u"/";
    return startKey && !event.hasBlockingModifier();
}

KeyFate nuboSlashTap(TriggerSession& session, const KeyEvent& event) {
    const bool takesKeys = session.imagePromptMode() || session.pickerActive();
    if (takesKeys && event.key == Key::Escape && !event.hasBlockingModifier()) {
        // Where every key is taken, Escape always gives the keyboard back:
        // whatever mode took it ends, and the picker closes.
        session.returnToIdle();
        postClosing(session);
        return KeyFate::Swallow;
    }
    if (session.imagePromptMode()) {
        if (const auto fate = imagePromptKey(event)) return *fate;
    }
    if (session.pickerActive()) return pickerKey(session, event);
    if (session.tracking()) return trackingKey(session, event);
    return idleKey(session, event);
}

void postPickerQuery(TriggerSession& session, const std::optional<QString>& query) {
    notifications::post(notifications::PickerQuery{query.value_or(session.queryBuffer())}, sessionObject(session));
}

void finishTrackedTrigger(TriggerSession& session, const QString& suffix, bool suffixReachedApplication) {
    const QString trigger = session.triggerBuffer();
    session.endTracking();
    // One BackSpace removes one character as the user sees it, not one UTF-16 unit.
    const qsizetype length = characterCount(trigger) + (suffixReachedApplication ? characterCount(suffix) : 0);
    notifications::post(notifications::AutoExpand{trigger, suffix, int(length)}, sessionObject(session));
}

}  // namespace nubo
