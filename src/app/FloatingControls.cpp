/*
 * Keeps the quick-add menu in the window's corner and turns its choices into calls on the
 * application's services. Layout events of the window and of the voice search button reach
 * eventFilter, which calls place() to work out the position again; expanding the menu does the
 * same. Signing in or out goes through showForAccount, which sets the visibility and then places
 * the menu.
 */
#include "app/FloatingControls.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/QuickAddMenu.h"
#include "app/VoiceSearchActions.h"
#include "core/WexaAccountStore.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "speech/VoiceSearchAssistant.h"
#include "transfer/TransferActions.h"

#include <QEvent>

namespace nubo {

// The window is parent to this object and to the menu, so callers need not keep or delete either.
// The voice search button may be null; when it exists it is watched too, because the menu is
// stacked on it.
FloatingControls::FloatingControls(AppContext& app, QWidget* window) : QObject(window), m_app(app), m_window(window) {
    m_quickAdd = new QuickAddMenu(window);
    connect(m_quickAdd, &QuickAddMenu::chosen, this, [this](QuickAddMenu::Action action) { run(int(action)); });
    connect(m_quickAdd, &QuickAddMenu::expandedChanged, this, &FloatingControls::place);
    connect(&m_app.account(), &WexaAccountStore::isAuthenticatedChanged, this, &FloatingControls::showForAccount);
    window->installEventFilter(this);
    if (QWidget* voice = m_app.voiceSearch().assistant()) voice->installEventFilter(this);
    showForAccount();
}

QuickAddMenu* FloatingControls::quickAdd() const { return m_quickAdd.data(); }

// Takes an int because the header only forward-declares QuickAddMenu, so its nested Action cannot
// be named there.
void FloatingControls::run(int action) {
    switch (QuickAddMenu::Action(action)) {
    case QuickAddMenu::Action::FromClipboard: m_app.editor().addClipboardShortcutFromSystem(); break;
    // A new shortcut from here never preselects a collection.
    case QuickAddMenu::Action::NewShortcut: m_app.editor().newShortcut(QString()); break;
    case QuickAddMenu::Action::PasteMany: m_app.transfer().openBulkImport(); break;
    case QuickAddMenu::Action::BulkMedia: m_app.transfer().openBulkMedia(); break;
    case QuickAddMenu::Action::CropScreen: m_app.actions().captureScreen(); break;
    }
}

// Only observes: the event goes on to the base class. Placing moves the menu, which is not watched
// itself.
bool FloatingControls::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide ||
        type == QEvent::LayoutRequest)
        place();
    return QObject::eventFilter(watched, event);
}

void FloatingControls::place() {
    if (!m_window || !m_quickAdd) return;
    // The size has to be settled first, as the position is computed from the menu's width and
    // height.
    m_quickAdd->adjustSize();
    const QWidget* voice = m_app.voiceSearch().assistant();
    // `bottom` is where the menu's lower edge goes, so an expanded menu grows upwards. In a window
    // 700 high without a voice button it is 700 - 22 = 678; with a button whose top is at 630 it
    // is 630 - 10 = 620. isVisibleTo also answers properly before the window itself is shown.
    const int bottom = voice && voice->isVisibleTo(m_window) ? voice->geometry().top() - spacing
                                                             : m_window->height() - inset;
    m_quickAdd->move(m_window->width() - inset - m_quickAdd->width(), bottom - m_quickAdd->height());
    m_quickAdd->raise();
}

void FloatingControls::showForAccount() {
    if (!m_quickAdd) return;
    const bool signedIn = m_app.account().isAuthenticated();
    // Collapsed at sign-out, so that an open menu does not reappear with the next sign-in.
    if (!signedIn) m_quickAdd->setQuickAddExpanded(false);
    m_quickAdd->setVisible(signedIn);
    place();
}

}  // namespace nubo
