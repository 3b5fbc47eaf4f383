// The model panel's key field over the desktop's real keyring: keys typed on
// the keyboard reach the Secret Service once typing pauses, not per keystroke,
// the main thread never stalls while they do, and choosing a profile without a
// key leaves the other profile's stored key alone.
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/output/panels/AIModelPanelModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "platform/linux/LibsecretStore.h"
#include "support/TestTime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

template <typename T>
T* child(QWidget* root, const QString& accessibleName) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

// The longest wait between two turns of the event loop while it runs.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_clock.start();
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_tick.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

}  // namespace

TEST(ModelPanelKeyringE2E, TypedKeysReachTheKeyringOncePerPause) {
    LibsecretStore keyring;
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

    StallMeter meter;
    QProcess typing;
    typing.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"),
                                             QStringLiteral("sk-e2e-12345")});
    ASSERT_TRUE(nubo::test::waitFor([&] { return typing.state() == QProcess::NotRunning; }, 10'000));
    QTest::qWait(50);
    EXPECT_EQ(view.state().values().apiKey, QStringLiteral("sk-e2e-12345"));
    EXPECT_EQ(keyring.read(account).status, SecretStore::Status::NotFound);   // still typing, as far as we know
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.read(account).status == SecretStore::Status::Ok; }, 5000));
    EXPECT_EQ(keyring.read(account).data, QByteArray("sk-e2e-12345"));
    QTest::qWait(100);
    std::printf("longest main-thread stall while typing and storing the key: %lld ms\n",
                static_cast<long long>(meter.longestMs()));
    EXPECT_LT(meter.longestMs(), 100);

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
