#include "trigger/KeyStateMachine.h"

#include "core/TextCharacters.h"

#include "core/MathExpression.h"
#include "core/NotificationCenter.h"
#include "trigger/NuboAppDelegate.h"

#include <QStringView>
#include <QTextBoundaryFinder>
#include <QVariant>
#include <QVariantMap>

namespace nubo {

namespace {

using Key = KeyEvent::Key;

// Punctuation that belongs to a code (calculations, batch requests, dotted
// suffixes) and so never ends a trigger.
constexpr QStringView allowedPunctuation = u".-!&%+*/^(),";

constexpr quint32 keysymLowerV = 0x76;
constexpr quint32 keysymUpperV = 0x56;

QVariant delegateObject(NuboAppDelegate& delegate) {
    return QVariant::fromValue(static_cast<QObject*>(&delegate));
}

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

// Buffers are edited and measured in user-perceived characters, so that an
// accented letter or an emoji goes away with one Delete, as it does on screen.
// Plain ASCII neighbours always have a boundary between them (except CR LF),
// which spares the boundary finder on the common path.
bool asciiPairBreaks(QChar a, QChar b) {
    return a.unicode() < 0x80 && b.unicode() < 0x80 && !(a == u'\r' && b == u'\n');
}

void removeLastCharacter(QString& text) {
    const qsizetype n = text.size();
    if (n == 0) return;
    if (n == 1 || asciiPairBreaks(text.at(n - 2), text.at(n - 1))) {
        text.chop(1);
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    text.truncate(start < 0 ? 0 : start);
}

bool shorterThanTwoCharacters(const QString& text) {
    const qsizetype n = text.size();
    if (n < 2) return true;
    if (asciiPairBreaks(text.at(0), text.at(1))) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() >= n;
}

// The query is the trigger without its trigger character.
QString queryOf(const QString& triggerBuffer) {
    const qsizetype n = triggerBuffer.size();
    if (n == 0) return {};
    if (n == 1 || asciiPairBreaks(triggerBuffer.at(0), triggerBuffer.at(1))) return triggerBuffer.mid(1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, triggerBuffer);
    const qsizetype first = finder.toNextBoundary();
    return first < 0 ? QString() : triggerBuffer.mid(first);
}

// A space inside "\2+" belongs to the calculation still being typed.
bool isUnfinishedCalculation(const QString& triggerBuffer) {
    return MathExpression::looksLikeExpression(triggerBuffer) && !MathExpression::evaluate(triggerBuffer).has_value();
}

bool isControlV(const KeyEvent& event) {
    return event.control && (event.keysym == keysymLowerV || event.keysym == keysymUpperV);
}

// Escape types the escape control character; the observer may report it
// without text, but the image prompt must still treat it as a typed control
// character (swallowed, nothing sent) rather than a key without characters.
QString charactersOf(const KeyEvent& event) {
    if (event.text.isEmpty() && event.key == Key::Escape) return QStringLiteral("\x1b");
    return event.text;
}

void postOpening(NuboAppDelegate& delegate) {
    NotificationCenter::shared().post(notifications::nuboOpenPicker, {{QStringLiteral("slashTriggered"), true}},
                                      delegateObject(delegate));
    // Posted separately and after the opening, so the picker exists when the
    // empty query arrives.
    postPickerQuery(delegate, QString());
}

void postClosing(NuboAppDelegate& delegate) {
    NotificationCenter::shared().post(notifications::nuboClosePicker, {}, delegateObject(delegate));
}

void postChoosing(NuboAppDelegate& delegate) {
    NotificationCenter::shared().post(notifications::nuboChooseFirst, {}, delegateObject(delegate));
}

void postImageInput(const QString& text) {
    NotificationCenter::shared().post(notifications::wexaImagePromptInput, {{QStringLiteral("text"), text}});
}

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
    const QString characters = charactersOf(event);
    if (characters.isEmpty()) return std::nullopt;
    if (!containsControlCharacter(characters)) postImageInput(characters);
    return KeyFate::Swallow;
}

KeyFate pickerKey(NuboAppDelegate& d, const KeyEvent& event) {
    if (event.hasBlockingModifier()) return KeyFate::Pass;
    switch (event.key) {
    case Key::Escape:
        d.pickerActive = false;
        postClosing(d);
        return KeyFate::Swallow;
    case Key::Return:
    case Key::KeypadEnter:
        d.pickerActive = false;
        postChoosing(d);
        return KeyFate::Swallow;
    case Key::BackSpace:
    case Key::Delete:
        removeLastCharacter(d.queryBuffer);
        postPickerQuery(d, d.queryBuffer);
        return KeyFate::Swallow;
    default: break;
    }
    const QString& characters = event.text;
    if (characters.isEmpty() || containsControlCharacter(characters)) return KeyFate::Swallow;
    d.queryBuffer += characters;
    postPickerQuery(d, d.queryBuffer);
    return KeyFate::Swallow;
}

KeyFate extendTrigger(NuboAppDelegate& d, const QString& characters) {
    d.triggerBuffer += characters;
    postPickerQuery(d, queryOf(d.triggerBuffer));
    return KeyFate::Pass;
}

KeyFate cancelTracking(NuboAppDelegate& d) {
    d.triggerTracking = false;
    postClosing(d);
    return KeyFate::Pass;
}

KeyFate trackingKey(NuboAppDelegate& d, const KeyEvent& event) {
    if (event.hasBlockingModifier()) return cancelTracking(d);
    switch (event.key) {
    case Key::Escape: return cancelTracking(d);
    case Key::Return:
    case Key::KeypadEnter:
        // Grabbed while tracking: the application never saw it.
        finishTrackedTrigger(d, QStringLiteral("\n"), false);
        return KeyFate::Swallow;
    case Key::Tab:
        finishTrackedTrigger(d, QStringLiteral("\t"), false);
        return KeyFate::Swallow;
    case Key::BackSpace:
    case Key::Delete:
        // The Delete goes through and removes the character in the application too.
        if (shorterThanTwoCharacters(d.triggerBuffer)) return cancelTracking(d);
        removeLastCharacter(d.triggerBuffer);
        postPickerQuery(d, queryOf(d.triggerBuffer));
        return KeyFate::Pass;
    default: break;
    }
    const QString& characters = event.text;
    if (characters.isEmpty()) return KeyFate::Pass;
    const char32_t first = firstCodePoint(characters);
    if (QChar::isSpace(first)) {
        if (isUnfinishedCalculation(d.triggerBuffer)) return extendTrigger(d, characters);
        // Space and punctuation are not grabbed: they reached the application.
        finishTrackedTrigger(d, characters, true);
        return KeyFate::Swallow;
    }
    if (isPunctuation(first) && !(first < 0x80 && allowedPunctuation.contains(QChar(char16_t(first))))) {
        finishTrackedTrigger(d, characters, true);
        return KeyFate::Swallow;
    }
    return extendTrigger(d, characters);
}

KeyFate idleKey(NuboAppDelegate& d, const KeyEvent& event) {
    const QString& characters = event.text;
    const bool startKey = event.key == Key::Backslash || event.key == Key::Slash || characters == u"\\" ||
                          characters == u"/";
    if (!startKey || event.hasBlockingModifier()) return KeyFate::Pass;
    d.queryBuffer.clear();
    d.triggerTracking = true;
    d.triggerBuffer = characters.isEmpty() ? QStringLiteral("\\") : characters;
    postOpening(d);
    // The trigger character reaches the application like any typing.
    return KeyFate::Pass;
}

}  // namespace

KeyFate nuboSlashTap(NuboAppDelegate* delegate, const KeyEvent& event) {
    if (!delegate) return KeyFate::Pass;
    NuboAppDelegate& d = *delegate;
    if (d.imagePromptMode) {
        if (const auto fate = imagePromptKey(event)) return *fate;
    }
    if (d.pickerActive) return pickerKey(d, event);
    if (d.triggerTracking) return trackingKey(d, event);
    return idleKey(d, event);
}

void postPickerQuery(NuboAppDelegate& delegate, const std::optional<QString>& query) {
    NotificationCenter::shared().post(notifications::nuboPickerQuery,
                                      {{QStringLiteral("query"), query.value_or(delegate.queryBuffer)}},
                                      delegateObject(delegate));
}

void finishTrackedTrigger(NuboAppDelegate& delegate, const QString& suffix, bool suffixReachedApplication) {
    const QString trigger = delegate.triggerBuffer;
    delegate.triggerTracking = false;
    // One BackSpace removes one character as the user sees it, not one UTF-16 unit.
    const qsizetype length = characterCount(trigger) + (suffixReachedApplication ? characterCount(suffix) : 0);
    NotificationCenter::shared().post(notifications::nuboAutoExpand,
                                      {{QStringLiteral("trigger"), trigger},
                                       {QStringLiteral("suffix"), suffix},
                                       {QStringLiteral("length"), int(length)}},
                                      delegateObject(delegate));
}

}  // namespace nubo
