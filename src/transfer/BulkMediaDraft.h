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

    BulkMediaDraft() = default;
    BulkMediaDraft(QString mediaPath, QString shortcut, QString name)
        : mediaPath(std::move(mediaPath)), shortcut(std::move(shortcut)), name(std::move(name)) {}
};

}  // namespace nubo
