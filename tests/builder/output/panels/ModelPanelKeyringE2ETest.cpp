// The model panel's key field over the desktop's real keyring: keys typed on
// the keyboard reach the Secret Service once typing pauses, not per keystroke,
// and choosing a profile without a key leaves the other profile's stored key
// alone. How long the window stalls meanwhile is a figure of
// bench/BuilderOutputPanelsBench, not a test.
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/output/panels/AIModelPanelModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "platform/linux/LibsecretStore.h"
#include "support/TestTime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace nubo;

namespace {

template <typename T>
T* child(QWidget* root, const QString& accessibleName) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

// The real keyring, counting what is written to it.
class CountingKeyring : public LibsecretStore {
public:
    std::atomic<int> writes{0};
    Status write(const QString& account, const QByteArray& data) override {
        ++writes;
        return LibsecretStore::write(account, data);
    }
};

}  // namespace

TEST(ModelPanelKeyringE2E, TypedKeysReachTheKeyringOncePerPause) {
    CountingKeyring keyring;
    KeyStore::setBackend(&keyring);
    KeyStore::resetCache();
    Defaults defaults;
    BuilderEditorHost host;
    host.defaults = &defaults;
    AIUtilityBuilderView view(host, QStringLiteral("Invoice"));
    view.setWindowTitle(QStringLiteral("Builder editor keyring"));
    view.resize(1400, 860);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, nubo::test::scaledMs(5000)));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, nubo::test::scaledMs(5000)));
    auto* key = child<QLineEdit>(&view, QStringLiteral("API key"));
    ASSERT_NE(key, nullptr);
    const QString account = CollectionAIModelProfile::starter().keyAccount;
    ASSERT_EQ(view.state().values().selectedModelProfileID, CollectionAIModelProfile::starter().id);
    key->setFocus();
    QTest::qWait(100);

    QProcess typing;
    typing.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"),
                                             QStringLiteral("sk-e2e-12345")});
    ASSERT_TRUE(nubo::test::waitFor([&] { return typing.state() == QProcess::NotRunning; }, 10'000));
    ASSERT_TRUE(nubo::test::waitFor([&] { return view.state().values().apiKey == QStringLiteral("sk-e2e-12345"); }));
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.read(account).data == QByteArray("sk-e2e-12345"); }, 5000));
    // Twelve keys: a busy machine may make a pause of its own, never one write per key.
    EXPECT_GE(keyring.writes, 1);
    EXPECT_LE(keyring.writes, 3);

    // A profile whose account holds no key shows an empty field; nothing is written back.
    auto* picker = child<QComboBox>(&view, QStringLiteral("Shared model"));
    int other = -1;
    for (int i = 0; i < picker->count() && other < 0; ++i)
        if (view.state().values().modelProfiles.at(i).keyAccount != account) other = i;
    ASSERT_GE(other, 0);
    emit picker->activated(other);
    EXPECT_EQ(key->text(), QString());
    QTest::qWait(AIModelPanelModel::keyStoreDelayMs + 300);
    EXPECT_EQ(keyring.read(account).data, QByteArray("sk-e2e-12345"));
    KeyStore::setBackend(nullptr);
}
