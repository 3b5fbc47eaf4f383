#include "trigger/TriggerSession.h"

#include "platform/KeyTap.h"

#include <QTextBoundaryFinder>

namespace nubo {

namespace {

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

// Where the first character ends.
qsizetype firstCharacterEnd(const QString& text) {
    const qsizetype n = text.size();
    if (n < 2 || asciiPairBreaks(text.at(0), text.at(1))) return std::min<qsizetype>(n, 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end < 0 ? n : end;
}

}  // namespace

TriggerSession::TriggerSession(KeyTap& keyTap, QObject* parent) : QObject(parent), m_tap(keyTap) {}

QString TriggerSession::trackedQuery() const { return m_triggerBuffer.mid(firstCharacterEnd(m_triggerBuffer)); }

bool TriggerSession::onlyTriggerCharacter() const {
    return firstCharacterEnd(m_triggerBuffer) >= m_triggerBuffer.size();
}

template <typename Step>
void TriggerSession::change(Step step) {
    const bool tracking = m_tracking;
    const bool picker = m_pickerActive;
    const bool image = m_imagePromptMode;
    const QString trigger = m_triggerBuffer;   // implicitly shared: no copy
    const QString query = m_queryBuffer;
    step();
    // A grab left on after tracking ended would take the user's next Return
    // from the application; one missing while tracking would let it through.
    if (m_tap.grabsActive() != m_tracking) m_tap.setGrabsActive(m_tracking);
    if (tracking != m_tracking || picker != m_pickerActive || image != m_imagePromptMode ||
        trigger != m_triggerBuffer || query != m_queryBuffer)
        emit changed();
}

void TriggerSession::startTracking(const QString& triggerCharacter) {
    change([&] {
        m_queryBuffer.clear();
        m_tracking = true;
        m_triggerBuffer = triggerCharacter;
    });
}

void TriggerSession::extendTrigger(const QString& characters) {
    change([&] { m_triggerBuffer += characters; });
}

void TriggerSession::shortenTrigger() {
    change([&] { removeLastCharacter(m_triggerBuffer); });
}

void TriggerSession::endTracking() {
    change([&] { m_tracking = false; });
}

void TriggerSession::openPicker() {
    change([&] { m_pickerActive = true; });
}

void TriggerSession::closePicker() {
    change([&] { m_pickerActive = false; });
}

void TriggerSession::extendQuery(const QString& characters) {
    change([&] { m_queryBuffer += characters; });
}

void TriggerSession::shortenQuery() {
    change([&] { removeLastCharacter(m_queryBuffer); });
}

void TriggerSession::clearQuery() {
    change([&] { m_queryBuffer.clear(); });
}

void TriggerSession::returnToTracking() {
    change([&] {
        m_queryBuffer.clear();
        m_triggerBuffer = QStringLiteral("\\");
        m_tracking = true;
        m_pickerActive = false;
        m_imagePromptMode = false;
    });
}

void TriggerSession::enterImagePrompt(const std::optional<QString>& query) {
    change([&] {
        m_tracking = false;
        m_imagePromptMode = true;
        m_pickerActive = true;
        if (query) m_queryBuffer = *query;
    });
}

void TriggerSession::leaveImagePrompt() {
    change([&] {
        m_imagePromptMode = false;
        m_pickerActive = false;
    });
}

void TriggerSession::returnToIdle() {
    change([&] {
        m_tracking = false;
        m_pickerActive = false;
        m_imagePromptMode = false;
    });
}

void TriggerSession::reset() {
    change([&] {
        m_tracking = false;
        m_pickerActive = false;
        m_imagePromptMode = false;
        m_triggerBuffer.clear();
        m_queryBuffer.clear();
    });
}

}  // namespace nubo
