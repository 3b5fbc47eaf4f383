#include "studio/cutter/VideoCut.h"

#include "core/AttachmentCopy.h"
#include "core/LeftoverJournal.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>

namespace nubo {

VideoCut::VideoCut(Order order, CutterActions actions, QObject* page, SessionWork* work, QObject* parent)
    : QObject(parent), m_order(std::move(order)), m_actions(std::move(actions)), m_page(page), m_work(work) {}

// A cut still running here (the quit, or a cutter with no session's work to
// hand it to) ends with its trimmer, which leaves nothing of it.
VideoCut::~VideoCut() = default;

void VideoCut::start() {
    m_cutting = true;
    // Until ffmpeg's outcome is in, a quit names the cut as not saved.
    m_write = std::make_unique<RunningWrite>(m_order.output);
    const auto run = [this] {
        if (m_stopped) return cutEnded(std::nullopt);
        m_trimmer.trim(m_order.source, m_order.output, m_order.range.lower, m_order.range.upper,
                       [this](std::optional<Failure> failure) { cutEnded(std::move(failure)); });
    };
    // The Desktop's file in the profile is held by no shortcut: noted before
    // it exists, a start after a quit or a kill in the middle of its copy removes it.
    if (m_order.toDesktop && !m_order.copiesJournal.isEmpty())
        return LeftoverJournal(m_order.copiesJournal).noteLater({m_order.output}, this, run);
    run();
}

QString VideoCut::stop() {
    if (m_stopped) return {};
    m_stopped = true;
    if (!m_cutting) {
        // Handed on: a shortcut is in the store already, and a copy to the
        // Desktop runs on; it only no longer reports here.
        if (!m_order.toDesktop) deleteLater();
        return {};
    }
    m_trimmer.stop();   // its end comes to cutEnded, and this goes then
    return QStringLiteral("The Video Cutter's cut of %1 was not saved.")
        .arg(AttachmentCopy::pickedName(cutter::importPrefix, m_order.source));
}

void VideoCut::cutEnded(std::optional<Failure> failure) {
    m_cutting = false;
    m_write.reset();
    if (m_stopped || failure) {
        // Nothing of the file was made.
        if (m_order.toDesktop) LeftoverJournal(m_order.copiesJournal).forgetLater({m_order.output});
        if (m_stopped) return deleteLater();
        return end(QStringLiteral("Could not cut video: ") + failure->message);
    }
    QSet<QString> taken = m_order.takenKeys;
    if (m_actions.storedKeys)
        for (const QString& key : m_actions.storedKeys()) taken.insert(key.toLower());
    const QString name = m_order.outputName.trimmed().isEmpty() ? QFileInfo(m_order.output).completeBaseName()
                                                                 : m_order.outputName;
    const Clip shortcut{.key = cutter::outputCode(m_order.outputShortcut, taken),
                    .name = name,
                    .text = QStringLiteral("Trimmed from %1 to %2")
                                .arg(cutter::timecode(m_order.range.lower), cutter::timecode(m_order.range.upper)),
                    .group = QStringLiteral("Sound & media"),
                    .files = {m_order.output},
                    .directMediaPaste = true};
    if (m_order.toDesktop) return copyToDesktop(shortcut);
    emit made(m_order.output, m_order.range.upper - m_order.range.lower);
    saveShortcut(shortcut);
}

void VideoCut::saveShortcut(const Clip& shortcut) {
    // "Saved" only once the shortcut is on disk.
    const QString saved = QStringLiteral("Video cut and saved as %1.").arg(isolatedText(displayTrigger(shortcut.key)));
    const auto landed = [this, saved](const QString& notSaved) { end(notSaved.isEmpty() ? saved : notSaved); };
    if (!m_actions.saveClip || !m_actions.saveClip(shortcut, this, landed))
        end(QStringLiteral("Video cut, but %1 could not be saved as a shortcut. Choose a different shortcut name.")
                .arg(isolatedText(displayTrigger(shortcut.key))));
}

void VideoCut::copyToDesktop(const Clip& shortcut) {
    // A long video takes a while to copy: the cut goes on until the copy
    // landed. What it met is the notice line's to tell; "saved" comes only after it.
    const auto landed = [this](bool complete, const QStringList& names) {
        // The Desktop has its copy, or had no room for it: the file made for it
        // in the profile is nobody's now. Only that file goes, off the window's
        // thread as a long video's removal takes a while, and its note after it.
        AttachmentCopy::discard({m_order.output}, m_order.copiesJournal);
        if (m_stopped) return deleteLater();
        end(complete ? QStringLiteral("Video cut and saved to Desktop as %1.").arg(isolatedText(names.value(0)))
                     : QStringLiteral("Video cut, but it could not be saved to Desktop."));
    };
    if (!m_actions.exportToDesktop) return landed(false, {});
    m_actions.exportToDesktop(shortcut, this, landed);
}

void VideoCut::end(const QString& message) {
    if (m_page) emit ended(message);
    else if (m_work && !m_stopped) m_work->tell(message);
    deleteLater();
}

}  // namespace nubo
