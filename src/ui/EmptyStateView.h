#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace nubo {

// The standard "nothing here" block: a symbol over a title and a description,
// centred in its height.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& symbol, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description);
    QString title() const;
    QString description() const;

private:
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

}  // namespace nubo
