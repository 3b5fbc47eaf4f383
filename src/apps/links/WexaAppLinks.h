#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

namespace nubo {

class Defaults;

// A saved website or web application that opens in the built-in browser.
struct WexaAppLink {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString name;
    QString url;
    QString category = QStringLiteral("Apps");

    bool operator==(const WexaAppLink&) const = default;
};

// The saved links, one list for every local account of this desktop user,
// kept in the defaults under "wexaAppLinks" and rewritten on every change.
class WexaAppLinks : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("wexaAppLinks");
    // The link a first start shows: the product's own home page. The address
    // is a reserved name no one else can hold until Nubo's makers set theirs.
    static inline const QString seedName = QStringLiteral("NUBO");
    static inline const QString seedAddress = QStringLiteral("https://nubo.example/");

    explicit WexaAppLinks(Defaults& defaults, QObject* parent = nullptr);

    const QList<WexaAppLink>& items() const { return m_items; }
    // Replaces the list and writes it.
    void setItems(QList<WexaAppLink> items);
    void append(WexaAppLink link);
    // Replaces the link with `link.id` in place; false when there is none.
    bool replace(const WexaAppLink& link);
    // Removes every link with that id.
    void remove(const QString& id);

    // What the user should hear about the stored list (a value set aside); empty when nothing.
    QString notice() const { return m_notice; }

    static QByteArray encode(const QList<WexaAppLink>& items);

signals:
    void itemsChanged();

private:
    void load();
    void save();

    Defaults& m_defaults;
    QList<WexaAppLink> m_items;
    QString m_notice;
};

}  // namespace nubo
