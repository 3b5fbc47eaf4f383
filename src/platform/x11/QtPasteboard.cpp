/*
 * Reads and writes the clipboard through the application's QClipboard, so a QGuiApplication must
 * exist before a call.
 */
#include "platform/x11/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace nubo {

void QtPasteboard::write(QMimeData* data) {
    // The clipboard takes ownership of data; the caller must not delete it.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString QtPasteboard::text() const {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

QByteArray QtPasteboard::formatData(const QString& mimeType) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? data->data(mimeType) : QByteArray();
}

}  // namespace nubo
