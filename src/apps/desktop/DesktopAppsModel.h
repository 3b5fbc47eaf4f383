#pragma once

#include "apps/desktop/DesktopApp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nubo {

class DesktopAppCatalog;

// The Desktop apps page's state over the catalog: the search text, the letter
// tab and the page of 50 cards, with the rules that keep them consistent.
class DesktopAppsModel : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 50;
    static inline const QString allLetters = QStringLiteral("All");

    explicit DesktopAppsModel(const DesktopAppCatalog& catalog, QObject* parent = nullptr);

    // The tab letter of a name: its first character's full upper case when
    // that is a letter of any script, "#" otherwise (and for a blank name).
    static QString initialLetter(const QString& name);
    // The distinct tab letters of `apps`, by code point: "#" first, A-Z before accented letters.
    static QStringList letters(const QList<DesktopApp>& apps);

    QString query() const { return m_query; }
    // A new text returns to the first page of all letters.
    void setQuery(const QString& query);
    QString selectedLetter() const { return m_letter; }
    void selectLetter(const QString& letter);
    int page() const { return m_page; }
    void previousPage();
    void nextPage();

    // Tabs after "All", over the whole catalog.
    const QStringList& letters() const { return m_letters; }
    // The apps that match the query and the letter, in name order (numbers by value).
    const QList<DesktopApp>& filtered() const { return m_filtered; }
    int pageCount() const;
    QList<DesktopApp> currentPage() const;
    bool canGoBack() const { return m_page > 0; }
    bool canGoForward() const { return m_page < std::max(pageCount(), 1) - 1; }

    // The code that starts `app`: the stored shortcut's, or before the first
    // sync the code the sync will give it; in its typed form ("\name.app").
    QString cardCode(const DesktopApp& app) const;
    // Application id -> stored code, from the profile's shortcuts.
    void setStoredCodes(QHash<QString, QString> codes);

signals:
    void changed();

private:
    void catalogChanged();
    void refilter();

    const DesktopAppCatalog& m_catalog;
    QList<DesktopApp> m_sorted;        // the catalog in the page's order
    QStringList m_sortedLetters;       // initialLetter of each of m_sorted
    QStringList m_letters;
    QList<DesktopApp> m_filtered;
    QHash<QString, QString> m_codes;
    QString m_query;
    QString m_letter = allLetters;
    int m_page = 0;
    qsizetype m_knownCount = 0;
};

}  // namespace nubo
