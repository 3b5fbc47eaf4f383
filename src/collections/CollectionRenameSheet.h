#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;

namespace nubo {

// The sheet that renames a collection; the page's rename carries every
// reference along. Refuses an empty name and another collection's name.
class CollectionRenameSheet : public QDialog {
    Q_OBJECT
public:
    CollectionRenameSheet(QString currentName, QStringList existing, std::function<void(const QString&)> onSave,
                          QWidget* parent = nullptr);

    QString error() const;
    void saveName();

private:
    QString m_currentName;
    QStringList m_existing;
    std::function<void(const QString&)> m_onSave;
    QLineEdit* m_name = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace nubo
