#pragma once

#include <QFrame>

class QLabel;

namespace nubo {

// One of the small figures under the "My shortcuts" header: a symbol in a
// round badge beside a value over its label. It only displays.
class StatCard : public QFrame {
    Q_OBJECT
public:
    StatCard(const QString& value, const QString& label, const QString& symbol, QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* m_value = nullptr;
};

}  // namespace nubo
