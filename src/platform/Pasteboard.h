#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace nubo {

// The general clipboard (X11 CLIPBOARD). Our process serves what it writes
// until another owner takes the selection.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Takes ownership of `data` and replaces the clipboard's content with it.
    virtual void write(QMimeData* data) = 0;
    // The current plain text, empty when there is none.
    virtual QString text() const = 0;
    // The bytes offered under `mimeType`, empty when there are none.
    virtual QByteArray formatData(const QString& mimeType) const = 0;
};

}  // namespace nubo
