#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class CollectionAssignmentModel;

// Picks one or more collections for an action on selected shortcuts; the
// caller names the action. `onAssign` runs once, on confirm, before closing.
class CollectionAssignmentSheet : public QDialog {
    Q_OBJECT
public:
    CollectionAssignmentSheet(QStringList collections, QStringList hiddenCollections, const QString& title,
                              const QString& actionTitle, std::function<void(const QStringList&)> onAssign,
                              QWidget* parent = nullptr);

    CollectionAssignmentModel& model() { return *m_model; }

private:
    void showRows();
    void showCount();
    void confirm();

    CollectionAssignmentModel* m_model = nullptr;
    std::function<void(const QStringList&)> m_onAssign;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_confirm = nullptr;
};

}  // namespace nubo
