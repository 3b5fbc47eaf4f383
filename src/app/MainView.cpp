#include "app/MainView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

MainView::MainView(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Nubo"));
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Nubo"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    layout->addWidget(title);
}

}  // namespace nubo
