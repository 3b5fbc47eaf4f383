#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/QuickAddMenu.h"
#include "app/SidebarModel.h"
#include "builder/editor/BuilderEditorHeader.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "core/BuilderSettings.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "support/TestApplication.h"
#include "support/WindowActivation.h"
#include "ui/AccessibleControls.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace nubo;

namespace {

// What a screen reader meets on screen: every shown object below `root`.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    if (!root || !root->isValid() || root->state().invisible) return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) walk(root->child(i), visit);
}

QString describe(QAccessibleInterface* node) {
    QString path;
    for (QObject* at = node->object(); at; at = at->parent())
        path.prepend(QStringLiteral("/") + QString::fromLatin1(at->metaObject()->className()) +
                     (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    return path;
}

// What the user operates (scroll areas and panes only hold controls).
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button: case QAccessible::CheckBox: case QAccessible::RadioButton:
    case QAccessible::ComboBox: case QAccessible::EditableText: case QAccessible::SpinBox:
    case QAccessible::Slider: case QAccessible::Dial: case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: case QAccessible::PageTab: case QAccessible::List:
    case QAccessible::Table: case QAccessible::Tree: case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The words a button shows: its text without the mnemonic marks ("&&" shows "&").
QString shownWords(const QString& text) {
    QString words;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        words += text[i];
    }
    // A symbol before the words ("+ Attach…") is no word to read.
    while (!words.isEmpty() && !words.front().isLetterOrNumber()) words.remove(0, 1);
    // A title shortened to fit shows the start of its name.
    if (words.endsWith(u'…')) words.chop(1);
    return words;
}

// The faults a walk finds on the shown part of `root`.
QStringList faultsUnder(QWidget* root) {
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* node) {
        const QString name = node->text(QAccessible::Name);
        if (isSymbolGlyphText(name)) faults << QStringLiteral("icon glyph as a name: ") + describe(node);
        // A symbol's stored name ("app.dashed") means nothing read aloud. (The
        // icon gallery's cells are the names shown and picked there.)
        if (qobject_cast<QLabel*>(node->object()) && !symbolGlyph(name).isEmpty())
            faults << QStringLiteral("symbol name \"%1\" as a name: ").arg(name) + describe(node);
        // A screen reader hears at least the words a button shows, whatever they changed to.
        if (auto* button = qobject_cast<QAbstractButton*>(node->object());
            button && !shownWords(button->text()).isEmpty() && !name.contains(shownWords(button->text())))
            faults << QStringLiteral("reads \"%1\" but shows \"%2\": ").arg(name, button->text()) + describe(node);
        // "&&" only escapes an ampersand in a button's text; read aloud it is two.
        if (name.contains(QLatin1String("&&"))) faults << QStringLiteral("\"&&\" in a name: ") + describe(node);
        if (isControl(node->role()) && node->state().focusable && name.trimmed().isEmpty())
            faults << QStringLiteral("focusable without a name: ") + describe(node);
        // A button a screen reader can press, though the mouse alone reaches it (a field's clear button).
        else if (node->role() == QAccessible::Button && node->actionInterface() && name.trimmed().isEmpty())
            faults << QStringLiteral("a button without a name: ") + describe(node);
    });
    return faults;
}

// An open sheet has the keyboard on a control of its own, never on nothing or
// on a bare scroll area (an invisible stop that swallows what is typed).
QStringList keyboardFaultsIn(QDialog* sheet) {
    if (!test::waitUntilActiveItself(sheet)) return {QStringLiteral("never active: ") + sheet->windowTitle()};
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != sheet)
        return {QStringLiteral("the keyboard is nowhere in \"%1\"").arg(sheet->windowTitle())};
    if (focused->metaObject() == &QScrollArea::staticMetaObject)
        return {QStringLiteral("the keyboard is on a scroll area in \"%1\"").arg(sheet->windowTitle())};
    return {};
}

// Each segment of a shown segmented control, pressed through its accessible
// action, must act as a click does: the view hears it and the segment is the
// only one on.
QStringList segmentFaultsUnder(QWidget* root) {
    QStringList faults;
    QList<QPointer<QAbstractButton>> segments;
    for (auto* group : root->findChildren<QButtonGroup*>())
        if (group->exclusive())
            for (QAbstractButton* button : group->buttons())
                if (button->isVisible() && button->isEnabled() && !button->isChecked()) segments << button;
    for (const QPointer<QAbstractButton>& segment : segments) {
        // An earlier press may have rebuilt the page.
        if (!segment || !segment->isVisible() || segment->isChecked()) continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(segment);
        QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
        if (!actions || actions->actionNames().isEmpty()) {
            faults << QStringLiteral("segment without an action: ") + describe(node);
            continue;
        }
        QSignalSpy clicked(segment.data(), &QAbstractButton::clicked);
        actions->doAction(actions->actionNames().first());
        if (clicked.count() != 1) faults << QStringLiteral("segment's action is no click: ") + describe(node);
        // Unless the press rebuilt the page, the pressed segment is the only one on.
        if (segment && segment->group() && segment->isVisible()) {
            for (QAbstractButton* other : segment->group()->buttons())
                if (other->isChecked() != (other == segment))
                    faults << QStringLiteral("segments left wrongly on or off: ") + describe(node);
        }
    }
    return faults;
}

// Presses the shown control named `name` below `root` through its first action.
bool pressNamed(QWidget* root, const QString& name) {
    QAccessibleInterface* found = nullptr;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* node) {
        if (!found && node->text(QAccessible::Name) == name && node->actionInterface()) found = node;
    });
    if (!found || found->actionInterface()->actionNames().isEmpty()) return false;
    found->actionInterface()->doAction(found->actionInterface()->actionNames().first());
    return true;
}

class AccessibilityWalk : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        signIn();
        view->resize(MainView::minimumWidth, MainView::minimumHeight);
        view->show();
        closeKeyboardSheet();
    }
    // Presses `opener` (found by `press`), walks the sheets it opens, then
    // closes them. A sheet may run its own event loop until it closes: it is
    // walked and closed from within that loop.
    QStringList pressAndWalk(const std::function<bool()>& press) {
        const auto openSheets = [] {
            QList<QDialog*> open;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* sheet = qobject_cast<QDialog*>(window); sheet && sheet->isVisible()) open << sheet;
            return open;
        };
        // Only what the press opens counts (a sheet that greeted the sign-in goes first).
        for (QDialog* earlier : openSheets()) earlier->reject();
        QStringList faults;
        int walked = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QDialog* sheet : openSheets()) {
                ++walked;
                faults << faultsUnder(sheet) + segmentFaultsUnder(sheet) + keyboardFaultsIn(sheet);
                sheet->reject();
            }
        });
        poll.start();
        if (!press()) return {QStringLiteral("the opener was not found")};
        test::waitFor([&] { return walked > 0; }, 3000);
        if (walked == 0) faults << QStringLiteral("no sheet opened");
        return faults;
    }
};

}  // namespace

TEST_F(AccessibilityWalk, EverySectionPageReadsWithNamesAndWorkingSegments) {
    for (const QString& section : SidebarModel::sections()) {
        app->navigation().setSection(section);
        QCoreApplication::processEvents();
        const QStringList faults = faultsUnder(view.get()) + segmentFaultsUnder(view.get());
        EXPECT_TRUE(faults.isEmpty()) << section.toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// A search field's clear button shows once there is text to clear; a screen
// reader names it as it does any other button.
TEST_F(AccessibilityWalk, TheClearButtonsOfFilledFieldsReadWithNames) {
    int filled = 0;
    for (const QString& section : SidebarModel::sections()) {
        app->navigation().setSection(section);
        QCoreApplication::processEvents();
        for (auto* field : view->findChildren<QLineEdit*>()) {
            if (!field->isVisible() || !field->isClearButtonEnabled() || field->isReadOnly()) continue;
            QTest::keyClicks(field, "zz");
            ++filled;
        }
        QCoreApplication::processEvents();
        const QStringList faults = faultsUnder(view.get());
        EXPECT_TRUE(faults.isEmpty()) << section.toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_GT(filled, 0) << "no field with a clear button was found";
}

TEST_F(AccessibilityWalk, TheSheetsThePagesOpenReadWithNames) {
    // Each one is opened the way a screen reader user would: by name, through its action.
    for (const QuickAddMenu::Action action :
         {QuickAddMenu::Action::NewShortcut, QuickAddMenu::Action::PasteMany, QuickAddMenu::Action::BulkMedia}) {
        QString title;
        for (const QuickAddMenu::Item& item : QuickAddMenu::items())
            if (item.action == action) title = item.title;
        auto* quickAdd = view->findChild<QuickAddMenu*>();
        ASSERT_NE(quickAdd, nullptr);
        if (!quickAdd->quickAddExpanded()) ASSERT_TRUE(pressNamed(quickAdd, QuickAddMenu::buttonToolTip));
        // The entries unfold on the next turns.
        const QStringList faults = pressAndWalk([&] { return test::waitFor([&] { return pressNamed(quickAdd, title); }, 3000); });
        EXPECT_TRUE(faults.isEmpty()) << title.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        app->editor().setEditor(false);
    }
    // The sheets the section pages open from a button of their own.
    const struct {
        const char* section;
        const char* opener;
    } openers[] = {
        {"Collections", "Create a collection"},
        {"Collections", "Manage categories"},
        {"Collections", "Manage visibility & built-ins"},
        {"Apps & links", "Add link"},
        {"User guide", "Take the guided tour"},
        {"Browser", "Add favorite link"},
        {"Browser", "Private · passcode-protected saved links and tabs"},
    };
    for (const auto& [section, opener] : openers) {
        app->navigation().setSection(QString::fromUtf8(section));
        QCoreApplication::processEvents();
        const QStringList faults = pressAndWalk([&] { return pressNamed(view.get(), QString::fromUtf8(opener)); });
        EXPECT_TRUE(faults.isEmpty()) << opener << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST_F(AccessibilityWalk, TheSheetsOfACollectionAndItsTickedShortcutsReadWithNames) {
    // A collection of the user's own, one of its shortcuts ticked (rows are
    // painted by a delegate: ticking goes through the page's workspace).
    app->db().setCollections(app->db().collections() + QStringList{QStringLiteral("Team notes")});
    app->db().setClips(app->db().clips() + QList<Clip>{Clip{.key = QStringLiteral("/standup"), .name = QStringLiteral("Stand-up"),
                                                            .text = QStringLiteral("Today"), .group = QStringLiteral("Team notes")}});
    app->navigation().setSection(QStringLiteral("Collections"));
    QCoreApplication::processEvents();
    auto* page = view->findChild<CollectionLibraryPage*>();
    ASSERT_NE(page, nullptr);
    CollectionLibraryWorkspace& workspace = page->workspace();
    workspace.selectCollection(QStringLiteral("Team notes"));
    ASSERT_TRUE(test::waitFor([&] { return !workspace.pageShortcuts().isEmpty(); }));
    workspace.setSelectingShortcuts(true);
    workspace.toggleShortcutSelection(workspace.pageShortcuts().first().id);
    QCoreApplication::processEvents();

    // The page's one shortcut ticked: the selecting controls read what they now
    // show ("Done selecting", "Clear page").
    const QStringList selecting = faultsUnder(view.get());
    EXPECT_TRUE(selecting.isEmpty()) << "selecting:\n  " << selecting.join(QStringLiteral("\n  ")).toStdString();

    for (const char* opener : {"Rename collection", "Rename", "Move", "Delete"}) {
        const QStringList faults = pressAndWalk([&] { return pressNamed(view.get(), QString::fromUtf8(opener)); });
        EXPECT_TRUE(faults.isEmpty()) << opener << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    const QStringList faults = pressAndWalk([&] {
        workspace.addRecord();
        return true;
    });
    EXPECT_TRUE(faults.isEmpty()) << "record editor:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(AccessibilityWalk, TheAppEditorsIconAndCoverSheetsReadWithNames) {
    app->actions().openCollectionBuilder();
    builderSettings::currentApp.write(defaults, QStringLiteral("Rewrite"));
    BuilderEditorHeader* header = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (header = view->findChild<BuilderEditorHeader*>()) && header->isVisible(); }));
    // The gallery has a button of its own; the cover generator is an entry of the cover menu.
    QStringList faults = pressAndWalk([&] { return pressNamed(view.get(), QStringLiteral("Icon gallery")); });
    EXPECT_TRUE(faults.isEmpty()) << "icon gallery:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    faults = pressAndWalk([&] {
        header->showCoverGenerator();
        return true;
    });
    EXPECT_TRUE(faults.isEmpty()) << "cover generator:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}
