#include "app/SettingsPage.h"

#include "core/WexaAccountStore.h"
#include "ui/SymbolIcons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 18;
    static constexpr int maxWidth = 680;
    static constexpr int titlePixels = 22;
    static inline const char* secondary = "color: palette(placeholder-text);";
};

QPushButton* borderedButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    return button;
}

}  // namespace

SettingsPage::SettingsPage(WexaAccountStore& account, Actions actions, QWidget* parent) : QWidget(parent) {
    setMaximumWidth(Look::maxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    auto* title = new QLabel(QStringLiteral("Personalize Wexa"), this);
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(Look::titlePixels));
    column->addWidget(title);
    auto* line = new QLabel(QStringLiteral("Choose a clear popup theme and manage your local data."), this);
    line->setStyleSheet(QLatin1String(Look::secondary));
    column->addWidget(line);

    auto* accountBox = new QGroupBox(QStringLiteral("Local account"), this);
    auto* accountRow = new QHBoxLayout(accountBox);
    auto* symbol = new QLabel(symbolGlyph(QStringLiteral("person.crop.circle.fill")), accountBox);
    symbol->setFont(symbolFont(18));
    accountRow->addWidget(symbol);
    auto* username = new QLabel(account.currentUsername(), accountBox);
    username->setObjectName(QStringLiteral("settingsUsername"));
    accountRow->addWidget(username);
    accountRow->addStretch(1);
    auto* signOut = borderedButton(QStringLiteral("Sign out"), accountBox);
    connect(signOut, &QPushButton::clicked, &account, &WexaAccountStore::signOut);
    accountRow->addWidget(signOut);
    column->addWidget(accountBox);

    auto* backupBox = new QGroupBox(QStringLiteral("Back up this account"), this);
    auto* backupRow = new QHBoxLayout(backupBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* what = new QLabel(QStringLiteral("Save or restore shortcuts and attached media."), backupBox);
    auto* caption = new QLabel(QStringLiteral("Backup files stay on this computer unless you move them elsewhere."),
                               backupBox);
    caption->setStyleSheet(QLatin1String(Look::secondary));
    // The sentences wrap so that the buttons always stay in the window.
    for (QLabel* line : {what, caption}) {
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    backupRow->addLayout(texts, 1);
    auto* exportButton = borderedButton(QStringLiteral("Export backup\u2026"), backupBox);
    auto* importButton = borderedButton(QStringLiteral("Import backup\u2026"), backupBox);
    connect(exportButton, &QPushButton::clicked, this, [actions] {
        if (actions.exportProfileBackup) actions.exportProfileBackup();
    });
    connect(importButton, &QPushButton::clicked, this, [actions] {
        if (actions.importProfileBackup) actions.importProfileBackup();
    });
    backupRow->addWidget(exportButton);
    backupRow->addWidget(importButton);
    column->addWidget(backupBox);
    column->addStretch(1);
}

}  // namespace nubo
