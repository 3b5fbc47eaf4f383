#include "platform/x11/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace nubo {

void QtPasteboard::write(QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString QtPasteboard::text() const {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

}  // namespace nubo
