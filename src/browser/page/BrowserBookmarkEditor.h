#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace nubo {

class WexaBrowserTabs;

// The "Save link" sheet: name, address, tags, collection and a note, starting
// from the page and, for a page saved before, from its stored tags, note and
// collection. Nothing is stored before "Save bookmark".
class BrowserBookmarkEditor : public QDialog {
    Q_OBJECT
public:
    struct Link {
        QString title;
        QString url;
        QStringList tags;
    };
    // What "Save bookmark" stores from the typed fields; none for an address
    // that does not parse.
    static std::optional<Link> linkFrom(const QString& title, const QString& url, const QString& tags,
                                        const QString& initialTitle);

    BrowserBookmarkEditor(WexaBrowserTabs& state, const QString& initialTitle, const QString& initialURL,
                          QWidget* parent = nullptr);

    void save();

private:
    WexaBrowserTabs& m_state;
    QString m_initialTitle;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_tags = nullptr;
    QLineEdit* m_collection = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

}  // namespace nubo
