// links: nubo_builder_editor nubo_platform Qt6::Test
// The builder editor's model panel: the cost line over an app whose source
// collection holds 1,000 records of 1 KB (the main thread's part, and until the
// line shows), and typing into the API key field of the whole editor over a
// 100,000-shortcut profile with those records (each keystroke's time, the cost
// line's refreshes included, and the longest one as "longest_ms"); and, on a
// desktop with a Secret Service (tests/support/with-desktop.sh), typing a key
// into the system keyring: the longest main-thread stall while the keys are
// typed and the key is stored once typing pauses (target: under 16 ms); and
// opening an app while the keyring takes 300 ms to answer (a locked keyring
// waiting for its unlock prompt), and with a keyring that answers at once: the
// longest main-thread stall until the key field shows the key (target: under
// 16 ms; the process's first editor is counted apart).
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/output/panels/AIModelPanel.h"
#include "builder/output/template/ExternalAIPrompt.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "platform/linux/LibsecretStore.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"
#include "support/GeneratedShortcuts.h"

#include <QApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <utility>

using namespace nubo;

namespace {

// 1,000 records of about 1 KB in "Clients".
QList<Clip> clientRecords() {
    QList<Clip> records;
    const QString filler = QStringLiteral("Billing contact, address, tax number and payment terms. ").repeated(18);
    for (int i = 0; i < 1000; ++i)
        records << Clip{.key = QStringLiteral("/client%1").arg(i), .name = QStringLiteral("Client %1").arg(i),
                        .text = filler.left(1024), .group = QStringLiteral("Clients")};
    return records;
}

QList<Clip> largeProfile() {
    static const QList<Clip> clips = bench::generatedShortcuts() + clientRecords();
    return clips;
}

void useClients(AIUtilityBuilderState& state) {
    state.edit([](BuilderEditorValues& v) {
        v.selectedCollections = {QStringLiteral("Clients")};
        v.variableNames = QStringLiteral("Client Name, Amount");
        v.prompt = QStringLiteral("Invoice for {{clientname}}: {{amount}}");
    });
    state.runWatches();
}

std::function<QString()> externalPrompt(const AIUtilityBuilderState& state) {
    return [&state] { return externalAIPrompt::makeExternalAIPrompt(state); };
}

void BM_CostLineWithThousandRecords(benchmark::State& st) {
    Defaults defaults{QString()};
    const auto records = clientRecords();
    AIUtilityBuilderState state(QStringLiteral("Invoice"), defaults, [&] { return records; });
    useClients(state);
    AIModelPanel panel(state, externalPrompt(state));
    // The main thread's part, or (range 1) until the line shows the count made in the background.
    const bool untilShown = st.range(0) == 1;
    for (auto _ : st) {
        panel.updateCost();
        if (!untilShown) continue;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    st.SetLabel(panel.costText().toStdString());
}
BENCHMARK(BM_CostLineWithThousandRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KeyFieldKeystroke(benchmark::State& st) {
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    Defaults defaults{QString()};
    BuilderEditorHost host;
    host.defaults = &defaults;
    host.clips = largeProfile;
    AIUtilityBuilderView view(host, QStringLiteral("Invoice"));
    view.resize(1400, 860);
    view.show();
    QCoreApplication::processEvents();
    useClients(view.state());
    QLineEdit* key = nullptr;
    for (auto* field : view.findChildren<QLineEdit*>())
        if (field->accessibleName() == u"API key") key = field;
    key->setFocus();
    QCoreApplication::processEvents();
    double longest = 0;
    QElapsedTimer clock;
    for (auto _ : st) {
        clock.start();
        QTest::keyClick(key, Qt::Key_A);
        QCoreApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    }
    st.counters["longest_ms"] = longest;
    KeyStore::setBackend(nullptr);
}
BENCHMARK(BM_KeyFieldKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_KeyFieldIntoTheSystemKeyring(benchmark::State& st) {
    LibsecretStore keyring;
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        st.SkipWithError("needs a session bus with a Secret Service (tests/support/with-desktop.sh)");
        return;
    }
    KeyStore::setBackend(&keyring);
    KeyStore::resetCache();
    Defaults defaults{QString()};
    BuilderEditorHost host;
    host.defaults = &defaults;
    AIUtilityBuilderView view(host, QStringLiteral("Invoice"));
    view.resize(1400, 860);
    view.show();
    QCoreApplication::processEvents();
    QLineEdit* key = nullptr;
    for (auto* field : view.findChildren<QLineEdit*>())
        if (field->accessibleName() == u"API key") key = field;
    const QString account = CollectionAIModelProfile::starter().keyAccount;
    // The stored key arrives from the keyring's thread; typing starts after it, as the rounds measure typing alone.
    while (key->placeholderText() == QStringLiteral("Loading key\u2026")) QTest::qWait(1);
    key->setFocus();
    qint64 longest = 0;
    int round = 0;
    for (auto _ : st) {
        const QString typed = QStringLiteral("sk-bench-%1").arg(++round);
        key->clear();
        bench::StallMeter meter;
        for (QChar c : typed) {
            QTest::keyClick(key, c.toLatin1());
            QTest::qWait(25);   // a quick typist
        }
        // Asked from the pool, so that looking does not stall the thread we measure.
        for (bool stored = false; !stored;) {
            auto look = QtConcurrent::run([&] { return keyring.read(account).data == typed.toUtf8(); });
            while (!look.isFinished()) QTest::qWait(5);
            stored = look.result();
        }
        longest = std::max(longest, meter.longestMs());
    }
    st.counters["longest_stall_ms"] = double(longest);
    keyring.remove(account);
    KeyStore::setBackend(nullptr);
}
BENCHMARK(BM_KeyFieldIntoTheSystemKeyring)->Unit(benchmark::kMillisecond)->Iterations(5);

// A keyring whose every call takes `delayMs`, as when it waits for the user to unlock it.
class SlowKeyring : public MemorySecretStore {
public:
    explicit SlowKeyring(int delayMs) : m_delayMs(delayMs) {}
    Read read(const QString& account) override {
        QThread::msleep(m_delayMs);
        return MemorySecretStore::read(account);
    }

private:
    int m_delayMs;
};

void BM_OpenAppWithALockedKeyring(benchmark::State& st) {
    SlowKeyring keyring(int(st.range(0)));
    keyring.items.insert(CollectionAIModelProfile::starter().keyAccount, "sk-stored");
    KeyStore::setBackend(&keyring);
    Defaults defaults{QString()};
    BuilderEditorHost host;
    host.defaults = &defaults;
    // The process's first editor also pays the one-time set-up of fonts,
    // symbol icons and style sheets, which the main window has paid by the
    // time a user opens an app: it is counted apart.
    static bool firstInProcess = true;
    qint64 first = -1, longest = 0;
    // The editor opens inside the window, as it does in the application.
    QWidget window;
    window.resize(1400, 860);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) st.SkipWithError("the window was not shown");
    for (auto _ : st) {
        KeyStore::resetCache();
        bench::StallMeter meter;
        QCoreApplication::processEvents();   // the meter's first turn
        auto* view = new AIUtilityBuilderView(host, QStringLiteral("Invoice"), &window);
        view->setGeometry(window.rect());
        view->show();
        meter.sample();   // opening may have waited for the keyring without one turn of the loop
        QLineEdit* key = nullptr;
        for (auto* field : view->findChildren<QLineEdit*>())
            if (field->accessibleName() == u"API key") key = field;
        while (key->text() != u"sk-stored") QTest::qWait(1);
        QTest::qWait(1);   // the key field's paint
        if (std::exchange(firstInProcess, false)) first = meter.longestMs();
        else longest = std::max(longest, meter.longestMs());
        delete view;
    }
    if (first >= 0) st.counters["first_in_process_ms"] = double(first);
    st.counters["longest_stall_ms"] = double(longest);
    KeyStore::setBackend(nullptr);
}
// The keyring's delay in ms: 0 gives the cost of opening the app itself.
BENCHMARK(BM_OpenAppWithALockedKeyring)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QApplication>(argc, argv); }
