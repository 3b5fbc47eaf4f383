#include "app/sections/BrowserSection.h"

#include "app/AppContext.h"
#include "app/SidebarModel.h"
#include "app/WorkspaceTopBar.h"
#include "browser/WexaBrowserTabs.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

QListWidget* tabsList(WexaBrowserTabs& browser, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setAccessibleName(QStringLiteral("Browser tabs"));
    auto fill = [&browser, list] {
        list->clear();
        for (const auto& tab : browser.tabs()) list->addItem(tab.title + QStringLiteral(" — ") + tab.url);
    };
    QObject::connect(&browser, &WexaBrowserTabs::workspaceChanged, list, fill);
    fill();
    return list;
}

}  // namespace

SectionInfo BrowserSection::info() const {
    return {SidebarModel::browserSection, QStringLiteral("globe"), std::nullopt};
}

QWidget* BrowserSection::createPage(AppContext& app, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("browserLayout"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(page);
    bar->setAutoFillBackground(true);
    QPalette shade = bar->palette();
    shade.setColor(QPalette::Window, Theme::light().color(Theme::Role::HeaderStart));
    bar->setPalette(shade);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 9, 18, 9);
    row->setSpacing(13);
    SidebarModel& navigation = app.navigation();
    row->addWidget(makeSidebarToggle(navigation, true, bar));
    row->addWidget(makeSidebarToggle(navigation, false, bar));
    auto* label = new QLabel(SidebarModel::browserSection, bar);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(Theme::light().css(Theme::Role::ChromeText)));
    row->addWidget(label);
    row->addStretch(1);
    column->addWidget(bar);
    column->addWidget(tabsList(app.browser(), page), 1);
    return page;
}

QWidget* BrowserSection::createPanel(AppContext& app, QWidget* parent) {
    SidebarModel& navigation = app.navigation();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("browserSidePanel"));
    panel->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(SidebarModel::browserSection, panel);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(title);
    header->addStretch(1);
    auto* hide = new QPushButton(QStringLiteral("Hide"), panel);
    hide->setAccessibleName(QStringLiteral("Hide browser panel"));
    QObject::connect(hide, &QPushButton::clicked, &navigation, [&navigation] { navigation.setBrowserSidePanelVisible(false); });
    header->addWidget(hide);
    column->addLayout(header);
    column->addWidget(tabsList(app.browser(), panel), 1);
    return panel;
}

}  // namespace nubo
