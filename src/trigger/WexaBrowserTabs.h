#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace nubo {

// The built-in browser's tabs as far as the trigger road needs them: a website
// shortcut opens a new, selected tab. The browser pages build on this store;
// until they exist the tabs live only in memory.
class WexaBrowserTabs : public QObject {
    Q_OBJECT
public:
    static inline const QString homeAddress = QStringLiteral("wexa://home");

    struct Tab {
        QString id;
        QString title;
        QString address;
    };

    using QObject::QObject;

    const QList<Tab>& tabs() const { return m_tabs; }
    QString selectedID() const { return m_selectedID; }
    // The text of the address field.
    QString address() const { return m_address; }

    // Appends a tab for `address` ("Home" for the start page, else "New tab"),
    // selects it and puts the address into the address field.
    void newTab(const QString& address);

signals:
    void tabsChanged();

private:
    QList<Tab> m_tabs;
    QString m_selectedID;
    QString m_address;
};

}  // namespace nubo
