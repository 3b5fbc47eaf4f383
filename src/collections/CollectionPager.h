#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nubo {

class CollectionLibraryWorkspace;

// "Previous", "Page n of m", "Next" under the content list; shown only for
// lists longer than one page and not while loading.
class CollectionPager : public QWidget {
    Q_OBJECT
public:
    explicit CollectionPager(CollectionLibraryWorkspace& workspace, QWidget* parent = nullptr);

    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QString pageText() const;

private:
    void showState();

    CollectionLibraryWorkspace& m_workspace;
    QPushButton* m_previous = nullptr;
    QLabel* m_page = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace nubo
