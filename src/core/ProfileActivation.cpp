/*
 * Names profile folders and carries media over to a new one. Files are copied first without
 * replacing anything; the clips' attachment paths are rewritten afterwards, because a path changes
 * only if its file is already found in the new folder.
 */
#include "core/ProfileActivation.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace nubo {

// For example, " Al " becomes "al" and then "YWw", its one "=" dropped. Names that differ only in
// case or outer spaces share a folder.
QString wexaProfileSlug(const QString& identity) {
    const QByteArray utf8 = identity.trimmed().toLower().toUtf8();
    return QString::fromLatin1(
        utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {

// Recurses into real folders only. A link to a folder goes to the plain copy below, so a link back
// to a parent cannot cause endless recursion.
void copyEntry(const QFileInfo& entry, const QString& target) {
    if (entry.isDir() && !entry.isSymLink()) {
        // Without the folder its children have nowhere to go, so the whole subtree is skipped.
        if (!AtomicFile::makeFolder(target)) return;
        const QDir folder(entry.absoluteFilePath());
        const auto children =
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& child : children) {
            const QString childTarget = target + QLatin1Char('/') + child.fileName();
            // exists() follows links and is false for a dangling one, so the link itself is tested
            // too.
            if (!QFileInfo(childTarget).exists() && !QFileInfo(childTarget).isSymLink())
                copyEntry(child, childTarget);
        }
        return;
    }
    AtomicFile::copy(entry.absoluteFilePath(), target);   // a failure just skips this entry
}

QString cleanFolder(const QString& path) {
    // Cleaned so that "/a/media/" and "/a/./media" compare equal; the root "/" keeps its slash.
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
    return clean;
}

}  // namespace

void copyMediaFolder(const QString& source, const QString& destination) {
    // Made even when there is no source to copy from.
    AtomicFile::makeFolder(destination);
    const QDir from(source);
    if (!from.exists()) return;
    // Listing order, unsorted, as the folder gives it.
    const auto entries = from.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(target);
        // A folder already present is skipped whole, not merged.
        if (existing.exists() || existing.isSymLink()) continue;   // never copy over what is there
        copyEntry(entry, target);
    }
}

QString migratedAttachmentPath(const QString& path, const QString& from, const QString& to) {
    const QFileInfo info(path);
    // Compares the parent folder as text, so links are not resolved and files in subfolders of
    // `from` do not match.
    if (cleanFolder(info.path()) != cleanFolder(from)) return path;
    const QString moved = cleanFolder(to) + QLatin1Char('/') + info.fileName();
    return QFileInfo::exists(moved) ? moved : path;
}

bool migrateAttachmentPaths(QList<Clip>& clips, const QString& from, const QString& to) {
    bool changed = false;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        // Read through as_const, since a mutable index would detach the shared list even when no
        // path changes.
        QStringList files = std::as_const(clips)[i].files;
        bool clipChanged = false;
        for (QString& path : files) {
            QString moved = migratedAttachmentPath(path, from, to);
            if (moved == path) continue;
            path = std::move(moved);
            clipChanged = true;
        }
        if (!clipChanged) continue;
        clips[i].files = std::move(files);   // detaches only when something moved
        changed = true;
    }
    return changed;
}

}  // namespace nubo
