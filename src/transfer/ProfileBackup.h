#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace nubo {

class DB;

// "Export backup…" and "Import backup…": the whole profile folder as one zip
// (one top-level folder named like the profile folder), and its restore of the
// shortcuts, the collection list and the media. The main window asks for the
// file and passes its path here.
class ProfileBackup : public QObject {
    Q_OBJECT
public:
    static inline const QString notValidBackup = QStringLiteral("This file is not a valid Wexa backup.");

    ProfileBackup(DB& db, std::function<void(const QString&)> setNotice, QObject* parent = nullptr);

    static QString suggestedFileName(const QString& username);

    // Writes the archive in the background and reports on the main thread;
    // `done` runs after the report.
    void exportProfileBackup(const QString& zipPath, std::function<void()> done = {});
    // Runs on the main thread and returns when the restore is over; true when
    // the shortcuts were replaced. Nothing of the profile changes before the
    // whole archive was checked and unpacked aside.
    bool importProfileBackup(const QString& zipPath);

    // The archive is committed in one rename: a failure leaves no half file.
    static Result<bool> writeArchive(const QString& folder, const QString& zipPath);
    // Unpacks into `target`; refuses the whole archive, before writing anything,
    // when an entry is absolute, climbs out with "..", or is a link.
    static Result<bool> unpackArchive(const QString& zipPath, const QString& target);

private:
    DB& m_db;
    std::function<void(const QString&)> m_setNotice;
};

}  // namespace nubo
