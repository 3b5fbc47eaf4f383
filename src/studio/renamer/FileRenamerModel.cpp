/*
 * Keeps a list of chosen files, derives a new name for each from the current rule, and moves them
 * on disk on request. Names are worked out afresh from the list and the inputs at each call, so no
 * stored preview can go stale. A rename checks the entire batch before the first move, and each
 * move then refuses an occupied target by itself. Changes are announced through one signal, from
 * which a view redraws.
 */
#include "studio/renamer/FileRenamerModel.h"

#include "core/CountText.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace nubo {

namespace {

// Lower-casing makes "/d/A.txt" and "/d/a.txt" the same key, so targets that differ only in case
// count as a collision on every file system.
QString keyOf(const QString& path) { return QDir::cleanPath(path).toLower(); }

// Moves `from` to `to` only when nothing exists at `to`; no value on success,
// else the system's reason.
std::optional<QString> moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel tests and moves in one step, so a file that appears at the target after the
    // checks in renameFiles() is still not overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // File systems without the flag: a hard link fails on an existing target too.
    if (errno == EINVAL) {
        if (::link(source.constData(), target.constData()) == 0) {
            // Both names exist for a moment; if the old one cannot be removed, the new link is
            // dropped so the file keeps its old name.
            if (::unlink(source.constData()) == 0)
                return std::nullopt;
            const int error = errno;
            ::unlink(target.constData());
            return QString::fromLocal8Bit(std::strerror(error));
        }
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A new file name that would leave the folder or name nothing.
bool unusableName(const QString& base, const QString& fileName) {
    return base.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/') ||
           fileName.contains(QChar(0));
}

}  // namespace

FileRenamerModel::FileRenamerModel(FileChooser& files, QObject* parent) : QObject(parent), m_chooser(files) {}

void FileRenamerModel::setInputs(const renamer::RuleInputs& next) {
    inputs = next;
    emit changed();
}

void FileRenamerModel::setStatus(const QString& text) {
    m_status = text;
    emit changed();
}

bool FileRenamerModel::canRename() const {
    return !m_files.isEmpty() && !m_busy && !(renamer::needsValue(inputs.mode) && inputs.value.isEmpty());
}

QList<FileRenamerModel::Preview> FileRenamerModel::previews() const {
    QList<Preview> result;
    result.reserve(m_files.size());
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        // The index passed to the rule is the list position, so the order of m_files decides the
        // numbering. Without a slash, lastIndexOf gives -1 and mid(0) takes the whole string.
        const renamer::NameParts parts = renamer::splitFileName(m_files[i].mid(m_files[i].lastIndexOf(u'/') + 1));
        const std::optional<QString> name = renamer::renamedBase(inputs, parts.base, i);
        result.append({m_files[i], name.value_or(QString()), name.has_value()});
    }
    return result;
}

QString FileRenamerModel::targetOf(const Preview& preview) {
    const QFileInfo source(preview.source);
    return source.dir().filePath(renamer::joinFileName(preview.name, renamer::splitFileName(source.fileName()).extension));
}

void FileRenamerModel::chooseFiles() {
    const QStringList chosen = m_chooser.openFiles(QStringLiteral("Choose files to rename"), QDir::homePath(), QString());
    if (chosen.isEmpty())
        return;
    addFiles(chosen);
}

void FileRenamerModel::addFiles(const QStringList& chosen) {
    QStringList next = m_files;
    for (const QString& path : chosen)
        if (!next.contains(path))
            next.append(path);
    // The merged list is checked again, so earlier entries whose files are gone drop out too.
    // exists() follows links, hence the second test, which keeps a link whose target is missing.
    m_files.clear();
    for (const QString& path : std::as_const(next))
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            m_files.append(path);
    setStatus(QStringLiteral("Preview the changes, then click Rename files to update the originals."));
}

void FileRenamerModel::removeFile(const QString& path) {
    m_files.removeAll(path);
    emit changed();
}

void FileRenamerModel::clearList() {
    m_files.clear();
    setStatus(QString());
}

// Works from one set of previews throughout. Every return before m_busy is set leaves the disk
// untouched.
void FileRenamerModel::renameFiles() {
    const QList<Preview> list = previews();
    QStringList targets;
    for (const Preview& preview : list) {
        if (!preview.valid)
            return setStatus(QStringLiteral("The numbers would go past the largest supported number. Choose a smaller starting number."));
        const QString target = targetOf(preview);
        const QString newFileName = renamer::joinFileName(preview.name, renamer::splitFileName(QFileInfo(preview.source).fileName()).extension);
        if (unusableName(preview.name, newFileName) ||
            QFileInfo(target).absolutePath() != QFileInfo(preview.source).absolutePath())
            return setStatus(QStringLiteral("“%1” is not a usable file name. Change the rule before renaming.")
                                 .arg(newFileName));
        targets.append(target);
    }
    QSet<QString> seen;
    for (const QString& target : std::as_const(targets))
        if (seen.contains(keyOf(target)))
            return setStatus(QStringLiteral("Some preview names collide. Change the rule before renaming."));
        else
            seen.insert(keyOf(target));
    // Targets held by listed files pass the next check, which a name that stays the same needs.
    // moveWithoutReplacing() still fails if the target is occupied when its turn comes.
    QSet<QString> listed;
    for (const QString& path : std::as_const(m_files))
        listed.insert(keyOf(path));
    for (const QString& target : std::as_const(targets)) {
        const QFileInfo info(target);
        if ((info.exists() || info.isSymLink()) && !listed.contains(keyOf(target)))
            return setStatus(QStringLiteral("A target filename already exists: %1. Change the rule before renaming.")
                                 .arg(info.fileName()));
    }

    m_busy = true;
    emit changed();
    int renamed = 0;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        // A move onto itself would fail because the target exists, so unchanged names are skipped
        // and not counted: three files with one unchanged report 2.
        if (QDir::cleanPath(m_files[i]) == QDir::cleanPath(targets[i]))
            continue;
        if (const auto error = moveWithoutReplacing(m_files[i], targets[i])) {
            // Cleared before setStatus(), because its signal makes the page read busy() again.
            m_busy = false;
            return setStatus(QStringLiteral("Stopped after %1: %2").arg(countText(renamed, QStringLiteral("rename")), *error));
        }
        ++renamed;
    }
    m_files = targets;
    m_busy = false;
    setStatus(QStringLiteral("Renamed %1.").arg(countText(renamed, QStringLiteral("file"))));
}

}  // namespace nubo
