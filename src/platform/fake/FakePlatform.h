/*
 * Replaces key sending, window activation and the clipboard with in-memory records a test can read
 * back. The three classes share no state: a paste is logged with its target's id and never reads
 * the pasteboard.
 */
#pragma once

#include "platform/KeySender.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QMimeData>
#include <QStringList>

#include <memory>

namespace nubo {

// Records every synthetic key as a word: "backspace", "escape", "return",
// "tab", "paste:<window id>".
class RecordingKeySender : public KeySender {
public:
    QStringList sent;
    void backspace(int count) override;
    void escape() override { sent << "escape"; }
    void returnKey() override { sent << "return"; }
    void tab() override { sent << "tab"; }
    void paste(const WindowRef& target) override { sent << QStringLiteral("paste:%1").arg(target.id); }
    // Each query answers one entry of this list (front first), then false.
    mutable QList<bool> heldAnswers;
    // The emptiness check must come first, since takeFirst() needs a non-empty list; taking an
    // entry in a const method is why the list is mutable.
    bool returnOrTabHeld() const override { return !heldAnswers.isEmpty() && heldAnswers.takeFirst(); }
};

class FakeWorkspace : public Workspace {
public:
    WindowRef front;
    QList<quint64> activated;
    bool activateSucceeds = true;
    WindowRef frontmostWindow() override { return front; }
    bool activate(const WindowRef& window) override;
};

class MemoryPasteboard : public Pasteboard {
public:
    std::unique_ptr<QMimeData> data;
    int writes = 0;
    // reset() deletes the previous data, so pointers to it end here; a null write empties the
    // clipboard and still counts.
    void write(QMimeData* newData) override { data.reset(newData); ++writes; }
    QString text() const override { return data ? data->text() : QString(); }
    QByteArray formatData(const QString& mimeType) const override { return data ? data->data(mimeType) : QByteArray(); }
};

}  // namespace nubo
