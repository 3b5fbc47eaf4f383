#include "ui/AccessibleControls.h"

#include "ui/ApplicationFilter.h"
#include "ui/BehindModal.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

namespace nubo {

namespace {

QString withoutMnemonics(QString text) {
    // "&&" is a literal ampersand; a single "&" marks the mnemonic.
    for (qsizetype at = text.indexOf(u'&'); at >= 0 && at < text.size(); at = text.indexOf(u'&', at + 1))
        text.remove(at, 1);
    return text;
}

constexpr char choiceProperty[] = "nuboAccessibleChoice";
constexpr char defaultProperty[] = "nuboAccessibleDefault";

// A push, tool, check or radio button whose actions behave like a pointer click.
class AccessibleButton : public QAccessibleWidget {
public:
    explicit AccessibleButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QAccessible::Role role() const override {
        if (qobject_cast<QRadioButton*>(object())) return QAccessible::RadioButton;
        if (qobject_cast<QCheckBox*>(object())) return QAccessible::CheckBox;
        if (menuOf(button())) return QAccessible::ButtonMenu;
        if (!button()->isCheckable()) return QAccessible::Button;
        return button()->property(choiceProperty).toBool() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        QAbstractButton* b = button();
        if (b->isCheckable()) state.checkable = true;
        if (b->isChecked()) state.checked = true;
        if (b->isDown()) state.pressed = true;
        if (auto* push = qobject_cast<QPushButton*>(b))
            if (push->isDefault() || push->property(defaultProperty).toBool()) state.defaultButton = true;
        if (menuOf(b)) state.hasPopup = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        QString name = widget()->accessibleName();
        if (name.isEmpty()) name = withoutMnemonics(button()->text()).trimmed();
        if (isSymbolGlyphText(name)) name.clear();
        // An icon-only button says what its tool tip says.
        if (name.isEmpty()) name = widget()->toolTip();
        if (name.isEmpty()) name = QAccessibleWidget::text(kind);
        // Qt gives a field's clear button neither words nor a tool tip.
        if (name.isEmpty() && isClearButtonOfField(button())) name = clearButtonName;
        return name;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled() && !behindModal(widget())) {
            if (menuOf(button())) names << showMenuAction();
            else if (role() == QAccessible::Button) names << pressAction();
            else names << toggleAction();
        }
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override {
        // Behind a sheet the pointer and the keys cannot press it; neither can a screen reader.
        if (!widget()->isEnabled() || behindModal(widget())) return;
        if (action == pressAction() || action == toggleAction() || action == showMenuAction()) {
            if (auto* push = qobject_cast<QPushButton*>(object()); push && push->menu()) push->showMenu();
            else if (auto* tool = qobject_cast<QToolButton*>(object()); tool && tool->menu()) tool->showMenu();
            // click() emits clicked() (and toggles a checkable button), which is
            // what the views listen to; a bare toggle would tick without switching.
            else button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    static constexpr char clearButtonName[] = "Clear text";

    static bool isClearButtonOfField(QAbstractButton* button) {
        auto* tool = qobject_cast<QToolButton*>(button);
        return tool && qobject_cast<QLineEdit*>(tool->parentWidget()) && tool->defaultAction() &&
               tool->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction");
    }

    static QMenu* menuOf(QAbstractButton* button) {
        if (auto* push = qobject_cast<QPushButton*>(button)) return push->menu();
        if (auto* tool = qobject_cast<QToolButton*>(button)) return tool->menu();
        return nullptr;
    }
};

// A combo box named by its label, with its choice as its value. Qt's own
// reading on Linux names a combo box by its current choice, so "Save as" would
// be read as "Shortcut(s)" with nothing saying what is being chosen.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        // The view's name, else the label it is the buddy of, else the tool tip.
        QString name = QAccessibleWidget::text(kind);
        if (name.isEmpty()) name = widget()->toolTip();
        return name;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() && box()->view()->isVisible();
        state.editable = box()->isEditable();
        state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled() && !behindModal(widget())) names << showMenuAction() << pressAction();
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (!widget()->isEnabled() || behindModal(widget())) return;
            if (box()->view() && box()->view()->isVisible()) box()->hidePopup();
            else box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A label showing an icon-font glyph: decoration, read as nothing unless the
// view gave it a name.
class AccessibleSymbolLabel : public QAccessibleWidget {
public:
    explicit AccessibleSymbolLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        const QString shown = static_cast<QLabel*>(object())->text();
        return isSymbolGlyphText(shown) ? QString() : shown;
    }
};

// A transient notice: a notification role, so screen readers speak it when it
// shows, named by what it says.
class AccessibleNotice : public QAccessibleWidget {
public:
    explicit AccessibleNotice(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const QString shown = static_cast<QLabel*>(object())->text();
        return shown.isEmpty() ? widget()->accessibleName() : shown;
    }
};

constexpr char noticeProperty[] = "nuboAccessibleNotice";

// The application root, which also lists the popup menus that are open: Qt
// leaves popup windows out, so a menu could only be met through its events.
class AccessibleApplication : public QAccessibleApplication {
public:
    int childCount() const override { return int(windows().size()); }
    NUBO_QT_INTERNAL_OBJECTS QAccessibleInterface* child(int index) const override {
        const QList<QObject*> all = windows();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
    }
    NUBO_QT_INTERNAL_OBJECTS int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

private:
    NUBO_QT_INTERNAL_OBJECTS static QList<QObject*> windows() {
        QList<QObject*> found;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Desktop) continue;
            if (window->type() == Qt::Popup && !window->isVisible()) continue;
            QAccessibleInterface* root = window->accessibleRoot();
            if (root && root->object() && !found.contains(root->object())) found.append(root->object());
        }
        return found;
    }
};

// A control held in a menu (a search field, a long list): the menu lists its
// entries by action, and this entry answers as the control itself, with its
// role, name, state and interfaces, rather than as a menu item with no name.
class AccessibleMenuField : public QAccessibleInterface {
public:
    explicit AccessibleMenuField(QWidgetAction* entry) : m_entry(entry) {}

    bool isValid() const override { return field() != nullptr; }
    QObject* object() const override { return m_entry; }
    QWindow* window() const override { return field() ? field()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        QWidget* menu = m_entry && m_entry->defaultWidget() ? m_entry->defaultWidget()->parentWidget() : nullptr;
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return field() ? field()->focusChild() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override { return field() ? field()->childAt(x, y) : nullptr; }
    QAccessibleInterface* child(int index) const override { return field() ? field()->child(index) : nullptr; }
    int childCount() const override { return field() ? field()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override { return field() ? field()->indexOfChild(child) : -1; }
    QString text(QAccessible::Text kind) const override { return field() ? field()->text(kind) : QString(); }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (field()) field()->setText(kind, text);
    }
    QRect rect() const override { return field() ? field()->rect() : QRect(); }
    QAccessible::Role role() const override { return field() ? field()->role() : QAccessible::NoRole; }
    QAccessible::State state() const override { return field() ? field()->state() : QAccessible::State(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return field() ? field()->interface_cast(type) : nullptr; }

private:
    QAccessibleInterface* field() const {
        QWidget* held = m_entry ? m_entry->defaultWidget() : nullptr;
        return held ? QAccessible::queryAccessibleInterface(held) : nullptr;
    }

    QPointer<QWidgetAction> m_entry;
};

NUBO_QT_INTERNAL_OBJECTS QAccessibleInterface* controlsFactory(const QString& className, QObject* object) {
    Q_UNUSED(className)
    if (!object || !object->isWidgetType()) {
        if (object && object == qApp) return new AccessibleApplication;
        if (auto* entry = qobject_cast<QWidgetAction*>(object); entry && entry->defaultWidget())
            return new AccessibleMenuField(entry);
        return nullptr;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return new AccessibleButton(button);
    if (auto* box = qobject_cast<QComboBox*>(object)) return new AccessibleComboBox(box);
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (label->property(noticeProperty).toBool()) return new AccessibleNotice(label);
        if (isSymbolGlyphText(label->text())) return new AccessibleSymbolLabel(label);
    }
    return nullptr;
}

// A popup menu with no name of its own reads the name of the button that opens
// it ("Choose shortcuts"), taken afresh each time it opens, as the button's
// words may have changed meanwhile.
class MenuNamer final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->title().isEmpty()) return false;
        const bool ours = menu->property(namedAfterButton).toBool();
        if (!ours && !menu->accessibleName().isEmpty()) return false;
        auto* button = qobject_cast<QAbstractButton*>(menu->parentWidget());
        QAccessibleInterface* opener = button ? QAccessible::queryAccessibleInterface(button) : nullptr;
        const QString name = opener ? opener->text(QAccessible::Name) : QString();
        if (name.isEmpty()) return false;
        menu->setAccessibleName(name);
        menu->setProperty(namedAfterButton, true);
        return false;
    }

private:
    static constexpr char namedAfterButton[] = "nuboMenuNamedAfterButton";
};

}  // namespace

bool isSymbolGlyphText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    for (const QChar c : trimmed)
        if (!(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) && !c.isSpace()) return false;
    return true;
}

void markAsChoice(QAbstractButton* button) { button->setProperty(choiceProperty, true); }

void markAsDefault(QPushButton* button) { button->setProperty(defaultProperty, true); }

void markAsNotice(QLabel* label) {
    label->setProperty(noticeProperty, true);
    // Qt keeps the first interface it made for a widget (setting an accessible
    // name makes one): that one would go on reading the label the plain way.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installAccessibleControls() {
    // Installing twice is harmless: Qt keeps one copy of a factory.
    QAccessible::installFactory(&controlsFactory);
    installApplicationFilter<MenuNamer>();
}

}  // namespace nubo
