#pragma once

#include <QString>
#include <QUuid>

namespace nubo {

// One prepared media item of the bulk media sheet: the file it copied or
// downloaded into the attachments, and the code and name the user reviews.
// Lives only while the sheet is open; nothing stores it.
struct BulkMediaDraft {
    QUuid id = QUuid::createUuid();
    QString mediaPath;
    QString shortcut;
    QString name;
    // The item's own file name, as picked or as the server named it (the copy
    // in the attachments carries a UUID before it); empty: mediaPath's.
    QString fileName;

    BulkMediaDraft() = default;
    BulkMediaDraft(QString mediaPath, QString shortcut, QString name, QString fileName = {})
        : mediaPath(std::move(mediaPath)), shortcut(std::move(shortcut)), name(std::move(name)),
          fileName(std::move(fileName)) {}
};

}  // namespace nubo
