#include "ui/ManyLineBoxes.h"

#include "ui/ApplicationFilter.h"
#include "ui/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal radius = 6;
};

const char splitsAtTabsProperty[] = "nuboSplitsAtTabs";

// Ctrl+Tab, with no other modifier: the key that types a tab where Tab moves on.
bool isTypedTab(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Types a tab into `watched` when it is an editable box that splits at tabs;
// with `dryRun`, only says whether it would.
bool typeTab(QObject* watched, bool dryRun) {
    if (!watched->property(splitsAtTabsProperty).toBool()) return false;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly()) {
        if (!dryRun) plain->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(watched); rich && !rich->isReadOnly()) {
        if (!dryRun) rich->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    return false;
}

class ManyLineBoxes final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The box takes Ctrl+Tab before any shortcut of the window could.
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            isTypedTab(static_cast<QKeyEvent*>(event)) &&
            typeTab(watched, event->type() == QEvent::ShortcutOverride)) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::Polish) return false;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            plain->setTabChangesFocus(true);
            outlineFocus(plain, Look::radius);
        } else if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
            if (!qobject_cast<QTextBrowser*>(rich)) rich->setTabChangesFocus(true);
            outlineFocus(rich, Look::radius);
        }
        return false;
    }
};

}  // namespace

void installManyLineBoxes() {
    installApplicationFilter<ManyLineBoxes>();
}

void splitsAtTabs(QWidget* box) {
    box->setProperty(splitsAtTabsProperty, true);
    box->setAccessibleDescription(QStringLiteral("Tab moves to the next control; Ctrl+Tab types a tab."));
}

}  // namespace nubo
