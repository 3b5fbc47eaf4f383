#pragma once

#include "apps/links/WexaAppLinks.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

class AdaptiveGridLayout;

// The add/edit sheet of a saved link: name, address and category.
class AppLinkSheet : public QDialog {
    Q_OBJECT
public:
    AppLinkSheet(bool editing, const WexaAppLink& fields, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* urlField() const { return m_url; }
    QLineEdit* categoryField() const { return m_category; }
    QPushButton* saveButton() const { return m_save; }
    // Says under the fields why "Save" kept the sheet open; a new address hides it.
    void refuse(const QString& why);
    QLabel* problemLine() const { return m_problem; }

signals:
    // "Save" with the fields as typed; the page decides whether the sheet closes.
    void saveRequested();

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_category = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_problem = nullptr;
};

// The "Apps & links" page: the saved links as cards that open in the built-in
// browser, with a sheet to add and edit them.
class AppsLinksView : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& url)>;

    AppsLinksView(WexaAppLinks& store, Open open, QWidget* parent = nullptr);

    // The address a typed URL is stored as: trimmed, "https://" put in front
    // of text without "://", then only an http or https URL with a host.
    static std::optional<QString> storedAddress(const QString& typed);

    // Opens the sheet for a new link, or for editing `link`.
    void startNew();
    void startEditing(const WexaAppLink& link);
    // Validates the sheet and stores the link; the sheet stays open on a refused address.
    void save();
    AppLinkSheet* sheet() const { return m_sheet; }

private:
    void rebuild();
    QWidget* card(const WexaAppLink& link);
    void showSheet();

    WexaAppLinks& m_store;
    Open m_open;
    AdaptiveGridLayout* m_cards = nullptr;
    QWidget* m_grid = nullptr;
    std::optional<WexaAppLink> m_editing;   // none while adding
    WexaAppLink m_fields;
    QPointer<AppLinkSheet> m_sheet;   // closes itself: deleted on close
};

}  // namespace nubo
