#pragma once

// Each end-to-end case runs on a desktop (X server, window manager, session
// bus, keyring) and starts from nothing inside it: its own
// home and XDG folders, its own NUBO_DATA_DIR, and no Nubo items in the keyring,
// so an account one test registers is unknown to the next.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "support/TestTime.h"

namespace nubo::test {

class FreshTestFolders : public ::testing::EmptyTestEventListener {
public:
    // Runs before the test's fixture is built, so every process it starts
    // inherits the folders.
    void OnTestStart(const ::testing::TestInfo&) override {
        m_root = std::make_unique<QTemporaryDir>();
        const QString root = m_root->path();
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "/home"},           {"XDG_CONFIG_HOME", "/config"}, {"XDG_DATA_HOME", "/data"},
            {"XDG_CACHE_HOME", "/cache"}, {"NUBO_DATA_DIR", "/data/Nubo"},
        };
        for (const auto& [name, folder] : folders) {
            QDir().mkpath(root + folder);
            qputenv(name, (root + folder).toUtf8());
        }
        clearKeyring();
    }

    void OnTestEnd(const ::testing::TestInfo&) override { m_root.reset(); }

private:
    static void clearKeyring() {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("clear"), QStringLiteral("service"), QStringLiteral("com.nubo.mac")});
        if (!tool.waitForFinished(nubo::test::scaledMs(5000))) tool.kill();
        tool.waitForFinished();
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

}  // namespace nubo::test
