/*
 * Keeps the sorted app list, narrows it by letter and search text, and cuts the result into pages.
 * catalogChanged() does the costly part once per scan: it sorts the apps and notes each one's tab
 * letter. refilter() then only walks that prepared list, and it is the common end of a new scan, a
 * new query and a new letter. Views listen to the single signal changed() and read the state back,
 * so the setters update page and letter before they refilter.
 */
#include "apps/desktop/DesktopAppsModel.h"

#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppShortcuts.h"
#include "core/Collation.h"
#include "core/TriggerGrammar.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>

namespace nubo {

DesktopAppsModel::DesktopAppsModel(const DesktopAppCatalog& catalog, QObject* parent)
    : QObject(parent), m_catalog(catalog) {
    connect(&catalog, &DesktopAppCatalog::appsChanged, this, &DesktopAppsModel::catalogChanged);
    // Passed on although no list changes here, because views also show whether a scan is running.
    connect(&catalog, &DesktopAppCatalog::isScanningChanged, this, &DesktopAppsModel::changed);
    // Set before the first catalogChanged(), so the apps already present do not count as a change
    // in number.
    m_knownCount = catalog.apps().size();
    catalogChanged();
}

QString DesktopAppsModel::initialLetter(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("#");
    // A whole grapheme is taken, so an "e" followed by a combining accent keeps its accent. The
    // alphabetic test looks at its first code point only.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = trimmed.left(end > 0 ? end : 1);
    const char32_t scalar = first.toUcs4().value(0);
    if (!u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC)) return QStringLiteral("#");
    return first.toUpper();
}

QStringList DesktopAppsModel::letters(const QList<DesktopApp>& apps) {
    QSet<QString> distinct;
    for (const DesktopApp& app : apps) distinct.insert(initialLetter(app.name));
    QStringList sorted(distinct.begin(), distinct.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        // Composed form makes an accented letter one code point, so a decomposed "É" sorts as
        // U+00C9, after "Z", and not next to "E".
        return a.normalized(QString::NormalizationForm_C).toUcs4() < b.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return sorted;
}

void DesktopAppsModel::catalogChanged() {
    // The page's order does not depend on the query: sort once per scan, then
    // every keystroke only filters.
    const QCollator collator = fileBrowserCollator();
    const QList<DesktopApp>& apps = m_catalog.apps();
    // Sort keys are computed once per app, not again in each comparison; the index leads back to
    // the app.
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) keys.append({collator.sortKey(apps[i].name), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    m_sorted.clear();
    m_sortedLetters.clear();
    for (const auto& [key, index] : keys) {
        m_sorted.append(apps[index]);
        m_sortedLetters.append(initialLetter(apps[index].name));
    }
    m_letters = letters(apps);
    // A rescan that finds the same number of apps keeps the chosen letter and page.
    if (apps.size() != m_knownCount) {
        m_knownCount = apps.size();
        m_page = 0;
        m_letter = allLetters;
    }
    refilter();
}

void DesktopAppsModel::refilter() {
    const QString q = m_query.trimmed();
    m_filtered.clear();
    for (qsizetype i = 0; i < m_sorted.size(); ++i) {
        if (m_letter != allLetters && m_sortedLetters[i] != m_letter) continue;
        const DesktopApp& app = m_sorted[i];
        if (!q.isEmpty() && !app.name.contains(q, Qt::CaseInsensitive) &&
            !app.bundleIdentifier.contains(q, Qt::CaseInsensitive))
            continue;
        m_filtered.append(app);
    }
    emit changed();
}

void DesktopAppsModel::setQuery(const QString& query) {
    m_query = query;
    m_page = 0;
    m_letter = allLetters;
    refilter();
}

void DesktopAppsModel::selectLetter(const QString& letter) {
    m_letter = letter;
    m_page = 0;
    refilter();
}

// Rounds up: 50 apps make 1 page, 51 make 2, and none make 0.
int DesktopAppsModel::pageCount() const { return int((m_filtered.size() + pageSize - 1) / pageSize); }

// With 120 apps, page 2 starts at 100 and mid() returns the 20 that are left.
QList<DesktopApp> DesktopAppsModel::currentPage() const { return m_filtered.mid(qsizetype(m_page) * pageSize, pageSize); }

void DesktopAppsModel::previousPage() {
    if (!canGoBack()) return;
    --m_page;
    emit changed();
}

void DesktopAppsModel::nextPage() {
    if (!canGoForward()) return;
    ++m_page;
    emit changed();
}

QString DesktopAppsModel::cardCode(const DesktopApp& app) const {
    // A stored code wins because it can differ from the name's stem, for instance by a "-1" added
    // when the stem was taken. Without one, "Text Editor" shows as "\text-editor.app".
    const QString stored = m_codes.value(app.bundleIdentifier);
    if (!stored.isEmpty()) return displayTrigger(stored);
    return QStringLiteral("\\") + desktopAppShortcuts::stem(app.name) + QStringLiteral(".app");
}

void DesktopAppsModel::setStoredCodes(QHash<QString, QString> codes) {
    // An unchanged map stays silent, which spares the views a needless rebuild.
    if (codes == m_codes) return;
    m_codes = std::move(codes);
    emit changed();
}

}  // namespace nubo
