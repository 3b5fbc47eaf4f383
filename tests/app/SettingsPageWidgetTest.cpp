#include "app/SettingsPage.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/WexaAccountStore.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QPushButton* button(QWidget& root, const QString& title) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

}  // namespace

TEST(SettingsPage, ShowsTheAccountAndCallsBackupAndSignOut) {
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    Defaults defaults;
    WexaAccountStore account(defaults);
    ASSERT_TRUE(account.registerAccount("ann", "correct horse"));

    int exports = 0, imports = 0;
    SettingsPage settings(account, {[&] { ++exports; }, [&] { ++imports; }});
    EXPECT_EQ(settings.findChild<QLabel*>("settingsUsername")->text(), "ann");

    QPushButton* exportButton = button(settings, QStringLiteral("Export backup\u2026"));
    QPushButton* importButton = button(settings, QStringLiteral("Import backup\u2026"));
    ASSERT_TRUE(exportButton && importButton);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, 1);

    QTest::mouseClick(button(settings, QStringLiteral("Sign out")), Qt::LeftButton);
    EXPECT_FALSE(account.isAuthenticated());
    KeyStore::setBackend(nullptr);
}
