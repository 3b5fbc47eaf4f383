#pragma once

#include <QWidget>

namespace nubo {

// The application's one main window.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 660;

    explicit MainView(QWidget* parent = nullptr);
};

}  // namespace nubo
