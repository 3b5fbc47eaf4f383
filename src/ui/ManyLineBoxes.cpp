#include "ui/ManyLineBoxes.h"

#include "ui/ApplicationFilter.h"
#include "ui/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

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

// The editable many-line box that `watched` is, or with `textArea`, whose
// text area (the scroll area's viewport, where the pointer's events go) it is.
QAbstractScrollArea* editableBox(QObject* watched, bool textArea) {
    QObject* box = textArea ? watched->parent() : watched;
    bool editable = false;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) editable = !plain->isReadOnly();
    else if (auto* rich = qobject_cast<QTextEdit*>(box)) editable = !rich->isReadOnly();
    else return nullptr;
    auto* area = static_cast<QAbstractScrollArea*>(box);
    return editable && (!textArea || area->viewport() == watched) ? area : nullptr;
}

// The clipboard, or for a middle click the selection, that `event` would
// paste from into a many-line box.
std::optional<QClipboard::Mode> pasteFrom(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
        editableBox(watched, false))
        return QClipboard::Clipboard;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection() && editableBox(watched, true))
        return QClipboard::Selection;
    return std::nullopt;
}

// Nothing to paste: no program owns the clipboard (every new login until
// something is copied, or after the program that copied quit), so Qt's data
// for it names no format at all. Qt 6.4's many-line boxes read the first
// format of the list without looking whether there is one, and crash.
bool holdsNothing(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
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
        if (const std::optional<QClipboard::Mode> mode = pasteFrom(watched, event)) {
            if (!holdsNothing(*mode)) return false;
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

void setTextInset(QWidget* box, int inset) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->document()->setDocumentMargin(inset);
    else if (auto* rich = qobject_cast<QTextEdit*>(box)) rich->document()->setDocumentMargin(inset);
}

}  // namespace nubo
