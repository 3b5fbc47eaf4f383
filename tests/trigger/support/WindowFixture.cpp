/*
 * Wires the fakes into one window state for the trigger tests and lets a test change the account
 * while it runs.
 */
#include "support/TestTime.h"
#include "trigger/support/WindowFixture.h"

#include <QTest>

namespace nubo {

WindowFixture::WindowFixture() {
    tap.ready.displayReachable = tap.ready.recordAvailable = tap.ready.xtestAvailable = true;
    window = std::make_unique<TriggerContext>(TriggerContext::Services{defaults, tap, keys, workspace, pasteboard, session, &delays});
    db = std::make_unique<DB>(defaults, temp.filePath(QStringLiteral("data")));
    db->setClips({});
    window->db = db.get();
    // Has to come after the window is made, because signIn() writes window->account.
    signIn(QStringLiteral("abc"));
    window->floatingPanel = &picker;
    window->returnApp = editor;
    workspace.front = editor;
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::signIn(const QString& username) {
    defaults.setBool(WexaAccountStore::signedInKey, !username.isEmpty());
    if (!username.isEmpty()) defaults.setString(WexaAccountStore::usernameKey, username);
    // The store is built from the defaults just written. Assigning it destroys the previous one,
    // so the window's pointer must be renewed right after.
    account = std::make_unique<WexaAccountStore>(defaults);
    window->account = account.get();
}

bool WindowFixture::waitForNotice(int timeoutMs) {
    return nubo::test::waitFor([this] { return !window->notice().isEmpty(); }, timeoutMs);
}

}  // namespace nubo
