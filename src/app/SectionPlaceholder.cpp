/*
 * Stands in for a section's page with the section's name as a title and one fixed line under it,
 * both kept at the top by a closing stretch.
 */
#include "app/SectionPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

SectionPlaceholder::SectionPlaceholder(const QString& section, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sectionPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(section, this);
    title->setObjectName(QStringLiteral("pageTitle"));
    // The name is shown letter for letter, even if it looked like markup.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    auto* line = new QLabel(unavailableText, this);
    line->setObjectName(QStringLiteral("placeholderLine"));
    column->addWidget(title);
    column->addWidget(line);
    column->addStretch(1);
}

}  // namespace nubo
