#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class CollectionManagerModel;

// Reviews every collection of the profile: hide and unhide, add names, delete
// unused ones. "Done" is the only way out that hands anything back: `save`
// (all names) and then `saveHidden`.
class CollectionManagerSheet : public QDialog {
    Q_OBJECT
public:
    using NamesCallback = std::function<void(const QStringList&)>;

    CollectionManagerSheet(QStringList collections, QSet<QString> inUse, QStringList hiddenCollections,
                           NamesCallback save, NamesCallback saveHidden, QWidget* parent = nullptr);

    CollectionManagerModel& model() { return *m_model; }

private:
    void showRows();
    void showForm();
    QWidget* collectionRow(const QString& name, bool builtIn);
    QWidget* sectionHeader(const QString& text);
    void finish();

    CollectionManagerModel* m_model = nullptr;
    NamesCallback m_save;
    NamesCallback m_saveHidden;
    QVBoxLayout* m_rows = nullptr;
    std::optional<QStringList> m_shownCustom;   // the user's own names the rows show, once shown
    QLineEdit* m_newName = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_message = nullptr;
};

}  // namespace nubo
