#pragma once

#include "platform/Pasteboard.h"

namespace nubo {

// The X11 CLIPBOARD selection through Qt; our process answers paste requests
// for as long as it owns the selection.
class QtPasteboard : public Pasteboard {
public:
    void write(QMimeData* data) override;
    QString text() const override;
    QByteArray formatData(const QString& mimeType) const override;
};

}  // namespace nubo
