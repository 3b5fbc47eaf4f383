/*
 * Finds launcher files below the application folders and turns them into a sorted list of apps.
 * refresh() gathers the folders and the locale, runs the static discover() on a pool thread, and a
 * future watcher brings the list back to the catalog's thread, where it is stored and announced.
 * discover() works only on its arguments and locals, so the scan shares no state with the object.
 * It keeps its finds in a hash by desktop-file id, which makes the order of the folders decide who
 * wins.
 */
#include "apps/desktop/DesktopAppCatalog.h"

#include "core/Collation.h"
#include "trigger/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nubo {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// The size test is strict, so a file named just ".desktop", which would give an empty id, is no
// launcher.
bool isLauncherFile(const QString& fileName) {
    return fileName.size() > desktopSuffix.size() && fileName.endsWith(desktopSuffix, Qt::CaseInsensitive);
}

// Every launcher below `folder` in walk order, with its desktop-file id (the
// path under the folder, "/" as "-"). Hidden items and linked folders are
// left out: a link back up would make the walk endless.
template <typename Visit>
void walkLaunchers(const QString& folder, Visit visit) {
    if (!QFileInfo(folder).isDir()) return;
    const QDir root(folder);
    // A queue rather than recursion: a folder's own files are visited before those of its
    // subfolders.
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        QDirIterator it(current, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                if (!info.isSymLink()) pending << info.filePath();
                continue;
            }
            if (!isLauncherFile(info.fileName())) continue;
            QString id = root.relativeFilePath(info.filePath());
            // Cutting by length also fits ".DESKTOP", as the check above ignores case. For example
            // "kde/viewer.desktop" becomes "kde/viewer", then "kde-viewer".
            id.chop(desktopSuffix.size());
            id.replace(u'/', u'-');
            visit(id, info);
        }
    }
}

}  // namespace

DesktopAppCatalog::DesktopAppCatalog(QObject* parent) : QObject(parent) {}

QList<DesktopApp> DesktopAppCatalog::discover() {
    return discover(DesktopEntry::applicationFolders(), DesktopEntry::messagesLocale());
}

QList<DesktopApp> DesktopAppCatalog::discover(const QStringList& folders, const QString& locale) {
    QHash<QString, DesktopApp> found;
    for (const QString& folder : folders) {
        walkLaunchers(folder, [&](const QString& id, const QFileInfo& info) {
            const auto entry = DesktopEntry::load(info.filePath(), locale);
            // An entry that is no application, or one marked hidden, masks the
            // lower folders' entry of the same id, as menus do.
            if (entry && (entry->type != u"Application" || entry->hidden || entry->noDisplay)) {
                found.remove(id);
                return;
            }
            // A launcher that did not load, or has no name, is still listed, under its file name
            // without the suffix.
            QString stem = info.fileName();
            stem.chop(desktopSuffix.size());
            const QString name = entry && !entry->name.isEmpty() ? entry->name : stem;
            found.insert(id, DesktopApp{id, name, info.absoluteFilePath(), entry ? entry->icon : QString()});
        });
    }
    QList<DesktopApp> apps = found.values();
    const QCollator collator = caseInsensitiveCollator();
    std::sort(apps.begin(), apps.end(), [&collator](const DesktopApp& a, const DesktopApp& b) {
        // The hash yields its values in no fixed order; the id decides between equal names so that
        // each scan gives the same order.
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.bundleIdentifier < b.bundleIdentifier;
    });
    return apps;
}

void DesktopAppCatalog::refresh(Completion completion) {
    if (m_scanning) return;
    m_scanning = true;
    emit isScanningChanged(true);
    auto* watcher = new QFutureWatcher<QList<DesktopApp>>(this);
    // Connected before setFuture() so that even a very quick scan cannot finish unheard.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, completion = std::move(completion)] {
        watcher->deleteLater();
        m_apps = watcher->result();
        m_lastScan = QDateTime::currentDateTime();
        // The new list is stored and announced before the scan is reported over, so listeners to
        // that signal already find it. The completion comes last, when another refresh() can
        // start.
        emit appsChanged();
        m_scanning = false;
        emit isScanningChanged(false);
        if (completion) completion(m_apps);
    });
    watcher->setFuture(QtConcurrent::run(
        [folders = DesktopEntry::applicationFolders(), locale = DesktopEntry::messagesLocale()] {
            return discover(folders, locale);
        }));
}

}  // namespace nubo
