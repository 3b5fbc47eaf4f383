#pragma once

// The application's own main window built in the test over the test
// application context and laid out at the real window's size, never shown on
// screen: it shares the desktop's fonts and style with the application, so its
// controls fall where the application draws them. The test drives it into the
// state it drives the real one into, then clicks where the twin's controls are.

#include "app/Sidebar.h"
#include "support/DesktopTarget.h"
#include "app/KeyboardAccess.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QPoint>
#include <QSize>

#include <memory>

namespace nubo::e2e {

using namespace nubo::test;

// A widget's centre in its window's coordinates.
inline QPoint centreIn(const QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

// The button of `root` with that accessible name, object name or title.
inline QAbstractButton* namedButton(const QWidget* root, const QString& name) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->accessibleName() == name || b->objectName() == name || b->text() == name) return b;
    return nullptr;
}

class WindowTwin {
public:
    explicit WindowTwin(QSize size) : m_dataDir(qgetenv("NUBO_DATA_DIR")) {
        m_app = std::make_unique<TestApplication>();
        qputenv("NUBO_DATA_DIR", m_dataDir);   // the twin keeps its own folder; the case keeps its own
        // The real window has keyboard access on the test desktop, so no permission card.
        auto& tap = static_cast<FakeKeyTap&>(*m_app->platform.keyTap);
        tap.ready = {.displayReachable = true, .recordAvailable = true, .xtestAvailable = true};
        tap.install();
        m_app->app->keyboardAccess().refreshAccess();
        m_app->view->setAttribute(Qt::WA_DontShowOnScreen);
        m_app->view->resize(size);
        m_app->view->show();
        m_app->signIn("ann");
        settle();
    }

    TestApplication& app() { return *m_app; }

    QPoint sectionRow(const QString& section) const {
        QAbstractButton* row = m_app->view->findChild<Sidebar*>()->rowButton(section);
        return row ? centreIn(row) : QPoint();
    }
    void open(const QString& section) {
        m_app->view->findChild<Sidebar*>()->rowButton(section)->click();
        settle();
    }
    template <typename Page>
    Page* page() const {
        return m_app->page<Page>();
    }
    // The centre of the page's visible button `name`; null when there is none.
    template <typename Page>
    QPoint control(const QString& name) const {
        Page* shown = page<Page>();
        QAbstractButton* b = shown ? namedButton(shown, name) : nullptr;
        return b && b->isVisibleTo(shown) ? centreIn(b) : QPoint();
    }
    // A few turns of the event loop: pages lay out and fill in.
    static void settle() { QTest::qWait(250); }

private:
    QByteArray m_dataDir;
    std::unique_ptr<TestApplication> m_app;
};

}  // namespace nubo::e2e
