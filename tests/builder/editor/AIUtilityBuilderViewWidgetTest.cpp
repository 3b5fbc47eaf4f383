#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/editor/BuilderEditorHeader.h"
#include "builder/editor/BuilderCollectionStep.h"
#include "builder/editor/BuilderFormulaStep.h"
#include "builder/editor/CollectionMultiSelectDropdown.h"
#include "builder/editor/FormulaBlockEditor.h"
#include "builder/editor/FormulaOrderModel.h"
#include "builder/views/AppCoverGeneratorSheet.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "core/WorkerPool.h"
#include "core/support/FileSizeLimit.h"
#include "platform/support/WatchedFifo.h"
#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "ui/AccessibleControls.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"

#include "support/FakeFilePicker.h"
#include "support/FileDialogKeys.h"
#include "support/HeldPool.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScopeGuard>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>

#include <cerrno>

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

template <typename T>
T* child(QWidget* root, const QString& accessibleName) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

class BuilderEditorWidgetTest : public ::testing::Test {
protected:
    BuilderEditorWidgetTest() {
        host.defaults = &defaults;
        host.clips = [this] { return clips; };
        host.attachmentDirectory = folder.filePath("Attachments");
        host.actions = [this] { return actions; };
        host.onSelectAction = [this](const QString& app) { selected << app; };
        host.onCreateAction = [this](const QString& app) { created << app; };
        host.onEnsureCollections = [this](const QStringList& names) { ensured << names; };
        host.fileChooser = &files;
    }
    AIUtilityBuilderView& open(const QString& app) {
        view.reset(new AIUtilityBuilderView(host, app));
        view->resize(1400, 860);
        view->show();
        settle();
        return *view;
    }
    void settle() {
        QCoreApplication::processEvents();
        view->state().runWatches();
        QCoreApplication::processEvents();
    }
    Clip clip(const QString& key, const QString& name, const QString& group) {
        Clip c;
        c.key = key;
        c.name = name;
        c.group = group;
        return c;
    }

    QTemporaryDir folder;
    Defaults defaults{QString()};
    test::FakeFilePicker files;
    QList<Clip> clips;
    QStringList actions;
    QStringList selected, created, ensured;
    BuilderEditorHost host;
    std::unique_ptr<AIUtilityBuilderView> view;
};

TEST_F(BuilderEditorWidgetTest, SectionsOpenOneByOneAndShowTheirBadges) {
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount, Due");
    defaults.setString(keys::perApp(keys::collections, "Invoice"), "Clients, Items, Terms");
    auto& editor = open("Invoice");
    QStringList titles, open;
    for (const auto& tab : setupTabs) {
        titles << editor.section(tab)->title();
        if (editor.section(tab)->isOpen()) open << tab;
    }
    EXPECT_EQ(titles, (QStringList{"1. Action", "2. Collection", "3. Information", "4. Formula", "5. Template"}));
    // Each header is a button with no text of its own: its row of tile, title and badge sets its height.
    for (const auto& tab : setupTabs) {
        auto* header = editor.section(tab)->findChild<QPushButton*>();
        EXPECT_GE(header->height(), header->layout()->minimumSize().height()) << tab.toStdString();
    }
    EXPECT_EQ(open, QStringList{"Action"});
    EXPECT_EQ(editor.section("Collection")->badge(), "3 selected");
    EXPECT_EQ(editor.section("Information")->badge(), "2 inputs");
    EXPECT_EQ(editor.section("Template")->badge(), "PDF");
    EXPECT_EQ(editor.section("Action")->badge(), "");

    editor.section("Formula")->toggle();
    EXPECT_TRUE(editor.section("Formula")->isOpen());
    EXPECT_TRUE(editor.section("Action")->isOpen());
    // The step, built as it opened, is reached by Tab right after its header and before the next step.
    QStringList stops;
    bool inStep = false;
    auto* formula = editor.findChild<QWidget*>("setupPage:Formula");
    for (QWidget* w = editor.section("Formula")->findChild<QPushButton*>(); w; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&editor) || !w->isEnabled()) continue;
        if (formula->isAncestorOf(w)) {
            if (!inStep) stops << "step";
            inStep = true;
        } else {
            stops << w->accessibleName();
        }
        if (stops.size() == 3) break;
    }
    EXPECT_EQ(stops, (QStringList{"4. Formula", "step", "5. Template"}));
    editor.section("Formula")->toggle();
    editor.section("Action")->toggle();
    for (const auto& tab : setupTabs) EXPECT_FALSE(editor.section(tab)->isOpen()) << tab.toStdString();
    // A step is built when first opened and kept once closed.
    EXPECT_NE(editor.findChild<QWidget*>("setupPage:Formula"), nullptr);
    EXPECT_EQ(editor.findChild<QWidget*>("setupPage:Template"), nullptr);

    // A step's header is pressed through the accessibility interface as a click would press it.
    QWidget* header = nullptr;
    for (auto* button : editor.section("Template")->findChildren<QPushButton*>())
        if (button->accessibleName() == "5. Template") header = button;
    ASSERT_NE(header, nullptr);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(header)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(nubo::test::waitFor([&] { return editor.section("Template")->isOpen(); }, 2000));
    EXPECT_NE(editor.findChild<QWidget*>("setupPage:Template")->findChild<QLabel*>(), nullptr);
}

TEST_F(BuilderEditorWidgetTest, ActionStepSavesSwitchesAndCreates) {
    actions = {"Invoice", "Collection Builder", "Quote", "invoice"};
    auto& editor = open("Invoice");
    auto* prefix = child<QLineEdit>(&editor, "Action code");
    typeInto(prefix, "inv");
    settle();
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::prefix, "Invoice")), "inv");

    auto* picker = child<QComboBox>(&editor, "Action");
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Invoice", "Quote", "invoice"}));
    EXPECT_EQ(picker->currentIndex(), -1);
    emit picker->activated(0);   // the current app: nothing to switch to
    emit picker->activated(1);
    EXPECT_EQ(selected, QStringList{"Quote"});

    auto* add = button(&editor, "Add action");
    EXPECT_FALSE(add->isEnabled());
    auto* name = child<QLineEdit>(&editor, "Name a new action");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(created.isEmpty());
    typeInto(name, "  Invoice Maker 2026! ");
    ASSERT_TRUE(add->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);   // the field's Return adds, as the button does
    EXPECT_EQ(created, QStringList{"Invoice Maker 2026!"});
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::prefix, "Invoice Maker 2026!")), "invoice-maker");
}

TEST_F(BuilderEditorWidgetTest, DeselectingACollectionPrunesItsPicks) {
    clips = {clip("/mad", "Mad Co", "Clients"), clip("/pen", "Pen", "Items")};
    auto& editor = open("Invoice");
    editor.section("Collection")->toggle();
    auto* step = editor.findChild<BuilderCollectionStep*>();
    auto* dropdown = step->dropdown();
    dropdown->choose("Items");
    dropdown->choose("Clients");
    settle();
    EXPECT_EQ(dropdown->summary(), "Clients, Items");
    const auto footer = [step] {
        for (auto* label : step->findChildren<QLabel*>())
            if (label->text().endsWith(QLatin1String("appear in the live preview."))) return label->text();
        return QString();
    };
    EXPECT_EQ(footer(), "2 source collections · shortcut text and media appear in the live preview.");
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::collections, "Invoice")), "Clients, Items");
    ASSERT_NE(step->card("Clients"), nullptr);
    auto* menuButton = step->card("Clients")->findChild<QMenu*>();
    menuButton->actions().first()->trigger();   // pick \mad
    settle();
    EXPECT_EQ(editor.state().values().collectionValues.value("Clients"), "mad");
    EXPECT_EQ(child<QLineEdit>(step, "Command alias for Clients")->text(), "mad");
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::selectedRecords, "Invoice"))->size(), 1);

    dropdown->choose("Clients");
    settle();
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::collections, "Invoice")), "Items");
    EXPECT_EQ(footer(), "1 source collection · shortcut text and media appear in the live preview.");
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::selectedRecords, "Invoice")), QStringList());
    EXPECT_EQ(step->card("Clients"), nullptr);

    dropdown->create("  Leads ");
    settle();
    EXPECT_EQ(ensured, QStringList{"Leads"});
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::collections, "Invoice")), "Items, Leads");
}

// In the smallest window the alias note stays one line beside its field.
TEST_F(BuilderEditorWidgetTest, TheAliasNoteKeepsItsLineInANarrowWindow) {
    clips = {clip("/mad", "Mad Co", "Clients")};
    auto& editor = open("Invoice");
    editor.resize(700, 600);
    editor.section("Collection")->toggle();
    auto* step = editor.findChild<BuilderCollectionStep*>();
    step->dropdown()->choose("Clients");
    settle();
    ASSERT_NE(step->card("Clients"), nullptr);
    QLabel* aliasNote = nullptr;
    for (QLabel* label : step->card("Clients")->findChildren<QLabel*>())
        if (label->text() == "used in shortcut code") aliasNote = label;
    ASSERT_TRUE(aliasNote);
    step->card("Clients")->layout()->activate();
    EXPECT_GE(aliasNote->width(), aliasNote->fontMetrics().horizontalAdvance(aliasNote->text()));
    EXPECT_LT(aliasNote->height(), 2 * aliasNote->fontMetrics().lineSpacing());
}

// A long app name is cut short in the header and in the Action step's picker
// instead of widening the steps' column past the window, where it cut the
// steps' right-hand ends off.
TEST_F(BuilderEditorWidgetTest, ALongAppNameIsCutShortAndTheStepsKeepTheirWidth) {
    // How far the steps reach past their column, with the app's name chosen in the Action step.
    const auto stepsOverflow = [this](const QString& name) {
        open(name).resize(920, 660);
        view->section("Action")->setOpen(true);
        view->state().edit([&](BuilderEditorValues& v) { v.actionSelection = name; });
        settle();
        QWidget* steps = view->findChild<BuilderEditorHeader*>()->parentWidget();
        auto* scroll = qobject_cast<QScrollArea*>(steps->parentWidget()->parentWidget());
        return scroll ? steps->width() - scroll->viewport()->width() : -1;
    };
    const int shortName = stepsOverflow("Invoice");
    ASSERT_NE(shortName, -1);

    const QString fiftyNine = "Quarterly invoice, receipt and reminder maker for agencies!";
    ASSERT_EQ(fiftyNine.size(), 59);
    for (const QString& name : {fiftyNine, QString("Very long name ").repeated(334).left(5000)}) {
        EXPECT_EQ(stepsOverflow(name), shortName) << name.size();
        auto* shown = child<ElidedLabel>(view.get(), "App name");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << name.size();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->contentsRect().width());
        EXPECT_EQ(shown->toolTip(), ElidedLabel::toolTipText(name));
        EXPECT_EQ(shown->accessibleDescription(), name);   // read after its name, "App name"
        auto* picker = qobject_cast<ElidedComboBox*>(child<QComboBox>(view.get(), "Action"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->currentText(), name);
        EXPECT_TRUE(picker->shownText().contains(QChar(0x2026))) << name.size();
        EXPECT_EQ(picker->toolTip(), ElidedLabel::toolTipText(name));
    }
}

TEST_F(BuilderEditorWidgetTest, FormulaStepShowsTheLiveResultAndCopiesTheCommand) {
    installAccessibleControls();   // as the application does at start, before any window
    defaults.setString(keys::perApp(keys::prefix, "Invoice Maker 2026!"), "invoice-maker");
    auto& editor = open("Invoice Maker 2026!");
    editor.section("Information")->toggle();
    editor.section("Formula")->toggle();
    button(&editor, "Add variable")->click();
    settle();
    typeInto(child<QLineEdit>(&editor, "Variable name 1"), "Amount");
    typeInto(child<QLineEdit>(&editor, "Sample value 1"), "2500");
    settle();
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::variables, "Invoice Maker 2026!")), "Amount");
    button(&editor, "18% GST")->click();
    settle();
    EXPECT_EQ(editor.findChild<QPlainTextEdit*>()->toPlainText(), "GST = Amount * 18%");
    EXPECT_EQ(child<QLabel>(&editor, "Live example result")->text(), "GST: 450.00");
    button(&editor, "Copy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\\invoice-maker-2500");
    EXPECT_EQ(editor.state().values().status, "Shortcut copied.");
    EXPECT_EQ(child<QLabel>(&editor, "Status")->text(), "Shortcut copied.");
    // A screen reader hears the status line's message itself, as a notice.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(child<QLabel>(&editor, "Status"));
    EXPECT_EQ(status->text(QAccessible::Name), "Shortcut copied.");
    EXPECT_EQ(status->role(), QAccessible::Notification);
}

// The status line sits under the steps, below the fold of the window's default
// size: a new status is scrolled into view where it was caused.
TEST_F(BuilderEditorWidgetTest, ANewStatusIsScrolledIntoView) {
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount, Due");
    auto& editor = open("Invoice");
    editor.resize(1280, 810);
    for (const auto& tab : {"Information", "Formula", "Template"}) editor.section(tab)->toggle();
    settle();
    auto* status = child<QLabel>(&editor, "Status");
    QScrollBar* steps = editor.findChild<QScrollArea*>()->verticalScrollBar();
    for (const auto& text : {"Output ready.", "Shortcut copied."}) {
        steps->setValue(0);
        editor.state().setStatus(text);
        EXPECT_TRUE(nubo::test::waitFor([&] { return nubo::test::shownInItsScrollArea(status); }, 2000)) << text;
        EXPECT_GT(steps->value(), 0) << "the status stands below the fold";
    }
}

// Emptying a variable's name removes its card; the keyboard stays in the step:
// on the next card's name, the previous one's after the last, then "Add variable".
TEST_F(BuilderEditorWidgetTest, RemovingAVariableKeepsTheKeyboardInTheStep) {
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Client, Amount, Due");
    auto& editor = open("Invoice");
    QApplication::setActiveWindow(&editor);
    editor.section("Information")->toggle();
    settle();
    const auto empty = [&](const QString& field) {
        auto* name = child<QLineEdit>(&editor, field);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Backspace);
        settle();
        return QApplication::focusWidget();
    };
    const auto nameIn = [](QWidget* w) { auto* f = qobject_cast<QLineEdit*>(w); return f ? f->text() : QString(); };

    QWidget* focus = empty("Variable name 1");
    EXPECT_EQ(nameIn(focus), "Amount");
    EXPECT_EQ(focus->accessibleName(), "Variable name 1");
    focus = empty("Variable name 2");
    EXPECT_EQ(nameIn(focus), "Amount");
    focus = empty("Variable name 1");
    EXPECT_EQ(focus, button(&editor, "Add variable"));
}

// A screen reader hears which variable or block each row's remove button takes away.
TEST_F(BuilderEditorWidgetTest, EachRemoveButtonNamesItsRow) {
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Client, Amount");
    defaults.setString(keys::perApp(keys::prefix, "Invoice"), "inv");
    auto& editor = open("Invoice");
    editor.section("Information")->toggle();
    editor.section("Formula")->toggle();
    settle();
    const auto names = [&](const QString& objectName) {
        QStringList list;
        for (auto* b : editor.findChildren<QToolButton*>(objectName)) list << b->accessibleName();
        list.sort();
        return list;
    };
    EXPECT_EQ(names("removeVariable"), (QStringList{"Remove variable Amount", "Remove variable Client"}));
    // The name follows the typing, though the card stays.
    typeInto(child<QLineEdit>(&editor, "Variable name 1"), "Customer");
    settle();
    EXPECT_EQ(names("removeVariable"), (QStringList{"Remove variable Amount", "Remove variable Customer"}));

    editor.findChild<BuilderFormulaStep*>()->findChild<QToolButton*>()->click();   // "Advanced · command field order"
    settle();
    EXPECT_EQ(names("removeBlock"), (QStringList{"Remove Action · inv from the expression",
                                                 "Remove Variable · Amount from the expression",
                                                 "Remove Variable · Customer from the expression"}));
}

// A record picked from a card's menu, or a formula block removed, rebuilds the
// cards; the keyboard stays on the same control of the same card (the next
// block's after a removal).
TEST_F(BuilderEditorWidgetTest, RebuiltCardsKeepTheKeyboardOnTheirControl) {
    clips = {clip("/mad", "Mad Co", "Clients"), clip("/pen", "Pen", "Items")};
    defaults.setString(keys::perApp(keys::collections, "Invoice"), "Clients, Items");
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount");
    defaults.setString(keys::perApp(keys::prefix, "Invoice"), "inv");
    auto& editor = open("Invoice");
    QApplication::setActiveWindow(&editor);
    editor.section("Collection")->toggle();
    editor.section("Formula")->toggle();
    settle();
    auto* step = editor.findChild<BuilderCollectionStep*>();
    const auto chooser = [&](const QString& collection) { return step->card(collection)->findChild<QToolButton*>(); };
    chooser("Items")->setFocus(Qt::TabFocusReason);
    chooser("Items")->menu()->actions().first()->trigger();   // pick /pen
    settle();
    ASSERT_EQ(chooser("Items")->text(), "1 selected");
    EXPECT_EQ(QApplication::focusWidget(), chooser("Items"));

    editor.findChild<BuilderFormulaStep*>()->findChild<QToolButton*>()->click();   // "Advanced · command field order"
    settle();
    auto* blocks = editor.findChild<FormulaBlockEditor*>();
    const auto removeButtons = [&] { return blocks->canvas()->findChildren<QToolButton*>("removeBlock"); };
    ASSERT_EQ(editor.state().values().formulaOrder.size(), 4);
    removeButtons().at(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(removeButtons().at(1), Qt::Key_Space);
    settle();
    ASSERT_EQ(editor.state().values().formulaOrder.size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), removeButtons().at(1));
}

// A collection's name on its formula block is shown as written and makes no Alt key.
TEST_F(BuilderEditorWidgetTest, AFormulaBlockShowsItsCollectionsNameAsWritten) {
    defaults.setString(keys::perApp(keys::collections, "Invoice"), "R&D");
    auto& editor = open("Invoice");
    editor.section("Formula")->toggle();
    editor.findChild<BuilderFormulaStep*>()->findChild<QToolButton*>()->click();   // "Advanced · command field order"
    settle();
    auto* block = child<QToolButton>(editor.findChild<FormulaBlockEditor*>(), QString::fromUtf8("Collection 1 · R&D"));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(showsLiterally(block->text(), block->accessibleName())) << block->text().toStdString();
}

TEST_F(BuilderEditorWidgetTest, BlockDropsReorderTheStoredCommand) {
    const QString app = "Invoice";
    defaults.setString(keys::perApp(keys::prefix, app), "inv");
    defaults.setString(keys::perApp(keys::collections, app), "Clients");
    defaults.setString(keys::perApp(keys::variables, app), "Amount");
    auto& editor = open(app);
    editor.section("Formula")->toggle();
    auto* blocks = editor.findChild<FormulaBlockEditor*>();
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::formulaOrder, app)));
    editor.findChild<BuilderFormulaStep*>()->findChild<QToolButton*>()->click();   // "Advanced · command field order"
    settle();
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::formulaOrder, app)),
              (QStringList{"Action: inv", "Collection: Clients", "Variable: Amount"}));
    EXPECT_EQ(blocks->commandPreviewText(), "Command: \\inv-<collection1>-<amount>-pdf");

    // A drop anywhere on a row counts, not only on its chip: here its far end, by the remove button.
    auto* actionRow = blocks->canvas()->findChildren<QFrame*>("formulaRow").value(0);
    ASSERT_TRUE(actionRow);
    QMimeData dragged;
    dragged.setText("Variable: Amount");
    const QPointF farEnd(actionRow->width() - 3, actionRow->height() / 2);
    QDragEnterEvent enter(farEnd.toPoint(), Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(actionRow, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(farEnd, Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(actionRow, &drop);
    EXPECT_TRUE(drop.isAccepted());
    settle();
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::formulaOrder, app))->first(), "Variable: Amount");
    EXPECT_EQ(blocks->commandPreviewText(), "Command: \\inv-<amount>-<collection1>-pdf");
    EXPECT_FALSE(blocks->dropOnCanvas({"Variable: Amount"}));   // already placed: not repeated

    // A removed block comes back at the end when its palette chip is dropped on the canvas.
    editor.state().edit([&](BuilderEditorValues& v) { formulaOrder::remove(v, app, defaults, 1); });
    settle();
    EXPECT_FALSE(blocks->dropOnRow(0, {"Action: inv"}));
    EXPECT_TRUE(blocks->dropOnCanvas({"Action: inv"}));
    EXPECT_EQ(editor.state().values().formulaOrder, (QStringList{"Variable: Amount", "Collection: Clients", "Action: inv"}));

    blocks->createCollectionForRow(1);
    settle();
    EXPECT_EQ(editor.state().values().formulaOrder.at(1), "Collection: Collection 2");
    EXPECT_EQ(ensured, QStringList{"Collection 2"});
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::collections, app)), "Collection 2");
}

// "App icon updated." was said while defaults.json was still to be written.
TEST_F(BuilderEditorWidgetTest, AGalleryIconIsSaidUpdatedOnlyOnceItIsInTheSettingsFile) {
    Defaults onDisk(folder.filePath("defaults.json"));
    host.defaults = &onDisk;
    const auto closeFirst = qScopeGuard([this] { view.reset(); });   // the editor holds the settings store
    auto* header = open("Invoice").findChild<BuilderEditorHeader*>();
    const auto& values = view->state().values();
    {
        nubo::test::FileSizeLimit full(0);
        header->pickGallerySymbol("star.fill");
        ASSERT_TRUE(nubo::test::waitFor([&] { return values.status.startsWith("Could not save"); }))
            << values.status.toStdString();
    }
    EXPECT_EQ(values.status, onDisk.saveFailedMessage(qt_error_string(EFBIG)));
    header->pickGallerySymbol("star.fill");
    EXPECT_TRUE(nubo::test::waitFor([&] { return values.status == "App icon updated."; })) << values.status.toStdString();
}

namespace {

// Each landing of the keyboard on a control that did not show it whole, by
// how it came: a screen reader names the control as the keyboard lands.
class LandingsOutOfSight final : public QObject {
public:
    explicit LandingsOutOfSight(QWidget* control) : m_control(control) { control->installEventFilter(this); }

    int landings = 0;
    QStringList unseen;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_control || event->type() != QEvent::FocusIn) return false;
        ++landings;
        if (!test::shownWhole(m_control))
            unseen << QStringLiteral("reason %1").arg(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }

private:
    QWidget* m_control;
};

}  // namespace

// "Upload icon" pressed with Space and the file chosen by keys in the
// desktop's own dialog: the status the copy posts on its way to the steps'
// foot, before or after the keyboard is back on the button, leaves the button
// whole in sight, however the keyboard came to it. Put there by a screen
// reader rather than by Tab, a status landing after the keyboard's return
// scrolled the button out of sight. Each time the keyboard lands on the
// button, the button is in sight already: it came back out of view and was
// scrolled in only afterwards.
TEST_F(BuilderEditorWidgetTest, AnIconUploadedByKeysLeavesTheUploadButtonInSight) {
    installFocusInSight();
    QTemporaryDir source;
    const auto png = source.filePath("logo.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_ARGB32).save(png));
    host.fileChooser = nullptr;   // the header opens the desktop's own dialog
    const struct {
        const char* road;
        std::function<void(QWidget*)> reach;
    } roads[] = {
        {"by Tab", [](QWidget* button) { test::tabInto(button); }},
        {"by a screen reader", [](QWidget* button) { button->setFocus(Qt::OtherFocusReason); }},
    };
    defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount, Due");
    for (const auto& [road, reach] : roads) {
        auto& editor = open("Invoice");   // a new window: no Tab has been pressed in it yet
        editor.resize(920, 460);
        for (const auto& tab : {"Information", "Formula", "Template"})
            if (!editor.section(tab)->isOpen()) editor.section(tab)->toggle();
        editor.activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(&editor)) << road;
        settle();
        QToolButton* upload = nullptr;
        for (auto* b : editor.findChildren<QToolButton*>())
            if (b->text() == "Upload icon") upload = b;
        ASSERT_NE(upload, nullptr);
        QScrollBar* steps = editor.findChild<QScrollArea*>()->verticalScrollBar();
        reach(upload);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), upload) << road;
        ASSERT_TRUE(test::shownWhole(upload)) << road;
        const LandingsOutOfSight landings(upload);

        // Meanwhile the steps are scrolled to their foot, the button out of
        // view, as the wheel or a status can: the keyboard comes back to it there.
        QTimer scrollAway;
        scrollAway.setInterval(10);
        QObject::connect(&scrollAway, &QTimer::timeout, [&] {
            if (!qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) return;
            scrollAway.stop();
            steps->setValue(steps->maximum());
            test::answerFileDialogByKeys(png);
        });
        scrollAway.start();
        QTest::keyClick(upload, Qt::Key_Space);   // returns once the dialog is answered
        const QString saved = QStringLiteral("App icon saved for Invoice.");
        ASSERT_TRUE(test::waitFor([&] { return editor.state().values().status == saved; }))
            << road << ": " << editor.state().values().status.toStdString();
        ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &editor; })) << road;
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == upload; })) << road;
        settle();
        EXPECT_TRUE(test::shownWhole(upload)) << road << ": the steps are scrolled to " << steps->value();
        // The same status again, as a slower disk would post it: after the keyboard came back.
        editor.state().setStatus(saved);
        settle();
        EXPECT_GT(steps->value(), 0) << road << ": the status stands below the fold";
        EXPECT_TRUE(test::shownWhole(upload)) << road << ", a later status: the steps are scrolled to " << steps->value();
        EXPECT_TRUE(landings.unseen.isEmpty()) << road << ": " << landings.unseen.size() << " of " << landings.landings
                                               << " landings out of sight, by " << landings.unseen.join(", ").toStdString();
    }
}

TEST_F(BuilderEditorWidgetTest, HeaderCopiesIconsAndReportsCoverErrors) {
    QTemporaryDir source;
    const auto png = source.filePath("logo.png");
    QImage(8, 8, QImage::Format_ARGB32).save(png);
    files.answer = {png};
    QStringList announced;
    QObject observer;
    NotificationCenter::shared().observe(notifications::wexaBuilderIconChanged, &observer,
                                         [&](const Notification& n) { announced << n.object.toString(); });
    auto& editor = open("Invoice");
    auto* header = editor.findChild<BuilderEditorHeader*>();
    header->chooseAppIcon();
    // The copy runs on the worker pool.
    ASSERT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == "App icon saved for Invoice."; }))
        << editor.state().values().status.toStdString();
    const auto stored = defaults.stringValue(keys::perApp(keys::appIcon, "Invoice")).value_or(QString());
    EXPECT_TRUE(QFileInfo(stored).fileName().contains(QRegularExpression("^app-icon-[0-9A-F-]{36}\\.png$"))) << stored.toStdString();
    EXPECT_EQ(QDir(stored).absolutePath().section('/', 0, -2), QDir(host.attachmentDirectory).absolutePath());
    EXPECT_EQ(files.titles, QStringList{"Choose an icon for Invoice"});
    EXPECT_EQ(defaults.intValue(keys::iconRevision), 1);
    EXPECT_TRUE(nubo::test::waitFor([&] { return announced == QStringList{"Invoice"}; })) << announced.join(", ").toStdString();

    // A cover lands the same way, and the one chosen while a copy runs waits its turn.
    files.answer = {png};
    header->chooseAppCover();
    header->chooseAppCover();
    EXPECT_EQ(editor.state().values().status, "A file is still being copied. Try again when it is done.");
    ASSERT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == "App cover saved."; }))
        << editor.state().values().status.toStdString();
    const auto cover = defaults.stringValue(keys::perApp(keys::appCover, "Invoice")).value_or(QString());
    EXPECT_TRUE(QFileInfo(cover).fileName().startsWith("app-cover-")) << cover.toStdString();
    EXPECT_EQ(QFile(cover).size(), QFile(png).size());
    EXPECT_EQ(editor.state().values().appCoverPath, cover);

    // A copy that fails says which of the two it was, with the copy's reason;
    // a pipe is told by its kind and never opened.
    struct Failed { void (BuilderEditorHeader::*choose)(); const char* usedAs; };
    const nubo::test::WatchedFifo pipe(source.filePath("pipe.png"));
    for (const Failed& f : {Failed{&BuilderEditorHeader::chooseAppIcon, "the app icon"},
                            Failed{&BuilderEditorHeader::chooseAppCover, "the app cover"}}) {
        for (const auto& [picked, reason] : {std::pair{"gone.png", "No such file or directory"},
                                             std::pair{"pipe.png", "it is a pipe, not a file"}}) {
            files.answer = {source.filePath(picked)};
            (header->*f.choose)();
            const QString expected = QString("Could not use %1 as %2: %3.").arg(picked, f.usedAs, reason);
            EXPECT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == expected; }))
                << editor.state().values().status.toStdString();
        }
    }
    EXPECT_FALSE(pipe.opened());
    EXPECT_EQ(editor.state().values().appCoverPath, cover);
    EXPECT_EQ(defaults.intValue(keys::iconRevision), 2);

    header->pickGallerySymbol("star.fill");
    QCoreApplication::processEvents();
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::appIcon, "Invoice")));
    EXPECT_EQ(defaults.intValue(keys::iconRevision), 3);

    struct Case {
        QString key;
        QString provider;
        QString format;
        int code;
        bool unreadable = false;
        QString message = {};
    };
    const Case cases[] = {
        {"", "Google Gemini", "Image", 1},
        {"", "Google Gemini", "Video", 1},
        {"sk", "OpenAI", "Video", 2},
        // A keyring that could not give the key is not a missing key.
        {"", "OpenAI", "Image", 1, true, "Could not read the API key from the system keyring."},
    };
    for (const auto& c : cases) {
        editor.state().edit([&](BuilderEditorValues& v) {
            v.apiKey = c.key;
            v.apiKeyUnreadable = c.unreadable;
            v.modelProfiles = {CollectionAIModelProfile::starter()};
            v.modelProfiles.first().provider = c.provider;
        });
        std::optional<Result<QUrl>> outcome;
        header->generateAppCover("A cover", c.format, &editor, [&](Result<QUrl> r) { outcome = r; });
        ASSERT_TRUE(outcome && !outcome->ok());
        EXPECT_EQ(outcome->failure().domain, "WexaCover");
        EXPECT_EQ(outcome->failure().code, c.code);
        if (!c.message.isEmpty()) EXPECT_EQ(outcome->failure().message, c.message);
    }
    EXPECT_EQ(defaults.intValue(keys::iconRevision), 3);

    // An attachments folder that cannot be made is named with the system's reason.
    ASSERT_TRUE(QDir(host.attachmentDirectory).removeRecursively());
    QFile blocker(host.attachmentDirectory);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    editor.state().edit([&](BuilderEditorValues& v) {
        v.apiKey = "key";
        v.modelProfiles.first().provider = "Google Gemini";
    });
    std::optional<Result<QUrl>> blocked;
    header->generateAppCover("A cover", "Video", &editor, [&](Result<QUrl> r) { blocked = r; });
    ASSERT_TRUE(blocked && !blocked->ok());
    EXPECT_EQ(blocked->error(), host.attachmentDirectory + ": " + qt_error_string(EEXIST) + ".");

    // The cover sheet says the same beside the model before anything is asked.
    for (const bool unreadable : {false, true}) {
        editor.state().edit([&](BuilderEditorValues& v) {
            v.apiKey.clear();
            v.apiKeyUnreadable = unreadable;
        });
        header->showCoverGenerator();
        std::unique_ptr<AppCoverGeneratorSheet> sheet(editor.window()->findChild<AppCoverGeneratorSheet*>());
        ASSERT_TRUE(sheet);
        QStringList shown;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            if (label->isVisibleTo(sheet.get())) shown << label->text();
        EXPECT_EQ(shown.contains("Could not read the API key from the system keyring."), unreadable);
        EXPECT_EQ(shown.contains("API key needed"), !unreadable);
    }
}

// The tile is drawn at once with the app's symbol; the icon, read off the
// window's thread, takes its place once read. An icon the reader refuses (44
// bytes that claim a text of 2 GB took 2 GB and froze the window each time
// the editor opened) leaves the symbol, and the tile says why.
TEST_F(BuilderEditorWidgetTest, TheIconTileShowsTheSymbolUntilTheIconIsReadAndForAnIconItCannotShow) {
    QTemporaryDir source;
    const QString logo = source.filePath("logo.png");
    test::writeFile(logo, test::pngOf({120, 120}, Qt::red));
    const QString claims = source.filePath("claims.png");
    test::writeFile(claims, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    const auto redInTheMiddle = [](const QLabel* tile) {
        const QImage shown = tile->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    };
    const struct {
        QString path;
        bool shown;
        QString tip;
    } cases[] = {{logo, true, ""}, {claims, false, "Could not show claims.png: the file is cut short."}};
    for (const auto& c : cases) {
        defaults.setString(keys::perApp(keys::appIcon, "Invoice"), c.path);
        view.reset(new AIUtilityBuilderView(host, "Invoice"));
        view->show();   // the app's settings are read as the editor appears
        const auto* tile = child<QLabel>(view.get(), "App icon");
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->pixmap().isNull()) << "the symbol stands in";
        EXPECT_FALSE(redInTheMiddle(tile)) << "nothing is read on the window's thread";
        EXPECT_TRUE(nubo::test::waitFor([&] { return redInTheMiddle(tile) == c.shown && tile->toolTip() == c.tip; }))
            << c.path.toStdString() << ": " << tile->toolTip().toStdString();
    }
}

// An icon or cover the reader cannot show is not called saved: the user is
// told why, nothing is stored and the copy goes. A cover video is not a picture.
TEST_F(BuilderEditorWidgetTest, APictureTheReaderRefusesIsNeitherSavedNorKept) {
    QTemporaryDir source;
    const QString claims = source.filePath("claims.png");
    test::writeFile(claims, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    auto& editor = open("Invoice");
    auto* header = editor.findChild<BuilderEditorHeader*>();
    const struct {
        void (BuilderEditorHeader::*choose)();
        const char* setting;
        const char* said;
    } cases[] = {
        {&BuilderEditorHeader::chooseAppIcon, keys::appIcon, "Could not use claims.png as the app icon: the file is cut short."},
        {&BuilderEditorHeader::chooseAppCover, keys::appCover, "Could not use claims.png as the app cover: the file is cut short."},
    };
    for (const auto& c : cases) {
        files.answer = {claims};
        (header->*c.choose)();
        EXPECT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == c.said; }))
            << editor.state().values().status.toStdString();
        EXPECT_FALSE(defaults.contains(keys::perApp(c.setting, "Invoice"))) << c.said;
    }
    EXPECT_TRUE(editor.state().values().appIconPath.isEmpty());
    EXPECT_TRUE(editor.state().values().appCoverPath.isEmpty());
    EXPECT_FALSE(defaults.contains(keys::iconRevision));
    workerPool()->waitForDone();
    EXPECT_EQ(QDir(host.attachmentDirectory).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString video = source.filePath("cover.mp4");
    test::writeFile(video, "not decoded here");
    files.answer = {video};
    header->chooseAppCover();
    EXPECT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == "App cover saved."; }))
        << editor.state().values().status.toStdString();
}

// A quit while a chosen icon or cover is copied stops the copy, leaves nothing
// of it and names it on the way out, as the program's other writes do.
TEST_F(BuilderEditorWidgetTest, AQuitDuringACoverCopyNamesItAndLeavesNothing) {
    QTemporaryDir source;
    const auto png = source.filePath("cover.png");
    QImage(8, 8, QImage::Format_ARGB32).save(png);
    auto* header = open("Invoice").findChild<BuilderEditorHeader*>();
    for (auto choose : {&BuilderEditorHeader::chooseAppCover, &BuilderEditorHeader::chooseAppIcon}) {
        files.answer = {png};
        (header->*choose)();
        // The copy's outcome has not reached the window as the quit comes.
        testing::internal::CaptureStderr();
        RunningWrite::finishAll(0, 0);
        const QString named = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(named.contains(QRegularExpression("Attachments/app-(cover|icon)-[0-9A-F-]{36}\\.png was not saved: "
                                                      "the program quit before the file was whole")))
            << named.toStdString();
        open("Invoice");   // the window goes, and the copy with it
        header = view->findChild<BuilderEditorHeader*>();
    }
    view.reset();
    workerPool()->waitForDone();
    EXPECT_EQ(QDir(host.attachmentDirectory).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::appCover, "Invoice")));
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::appIcon, "Invoice")));

    // A copy that landed is not named by a later way out.
    files.answer = {png};
    open("Invoice").findChild<BuilderEditorHeader*>()->chooseAppCover();
    ASSERT_TRUE(nubo::test::waitFor([&] { return view->state().values().status == "App cover saved."; }));
    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// An app's name is its maker's: one that turns direction is set apart in the
// sentences that name it, so it turns only itself, never the words after it.
TEST_F(BuilderEditorWidgetTest, ATurnedAppNameIsSetApartInTheIconsSentences) {
    QTemporaryDir source;
    const auto png = source.filePath("logo.png");
    QImage(8, 8, QImage::Format_ARGB32).save(png);
    files.answer = {png};
    const QString set = QStringLiteral("\u2068Invoice \u202Erof\u2069");
    auto& editor = open(QStringLiteral("Invoice \u202Erof"));
    editor.findChild<BuilderEditorHeader*>()->chooseAppIcon();
    ASSERT_TRUE(nubo::test::waitFor([&] { return editor.state().values().status == "App icon saved for " + set + "."; }))
        << editor.state().values().status.toStdString();
    EXPECT_EQ(files.titles, QStringList{"Choose an icon for " + set});
}

// A chosen icon or cover is the user's setting: when the editor goes mid-copy
// (a section or app change) the copy runs on, stores it and says so on the
// notice line. A sign-out stops it without waiting for its worker and names it;
// nothing is stored and nothing of it stays.
TEST_F(BuilderEditorWidgetTest, AnIconOrCoverCopyOutlivesItsEditorUnlessASignOutStopsIt) {
    QTemporaryDir source;
    const auto png = source.filePath("cover.png");
    QImage(8, 8, QImage::Format_ARGB32).save(png);
    SessionWork work;
    host.work = &work;
    QStringList told;
    QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { told << text; });
    struct Case {
        void (BuilderEditorHeader::*choose)();
        const char* setting;
        bool signOut;
        QString said;
    };
    const Case cases[] = {
        {&BuilderEditorHeader::chooseAppCover, keys::appCover, false, "App cover saved for Invoice."},
        {&BuilderEditorHeader::chooseAppIcon, keys::appIcon, false, "App icon saved for Invoice."},
        {&BuilderEditorHeader::chooseAppCover, keys::appCover, true, "The cover media for Invoice was not saved."},
        {&BuilderEditorHeader::chooseAppIcon, keys::appIcon, true, "The app icon for Invoice was not saved."},
    };
    QStringList landed;
    for (const Case& c : cases) {
        const std::string road = c.said.toStdString();
        const auto setting = [&] { return defaults.stringValue(keys::perApp(c.setting, "Invoice")).value_or(QString()); };
        const QString earlier = setting();
        told.clear();
        files.answer = {png};
        {
            const test::HeldPool held;   // the copy waits, as a long video takes a while
            (open("Invoice").findChild<BuilderEditorHeader*>()->*c.choose)();
            if (c.signOut) EXPECT_EQ(work.stopAll(), QStringList{c.said}) << road;
            view.reset();   // the editor goes mid-copy
        }
        if (c.signOut) {
            workerPool()->waitForDone();
            QCoreApplication::processEvents();
            EXPECT_EQ(told, QStringList()) << road;
            EXPECT_EQ(setting(), earlier) << road;
        } else {
            ASSERT_TRUE(nubo::test::waitFor([&] { return !told.isEmpty(); })) << road;
            EXPECT_EQ(told, QStringList{c.said}) << road;
            const QString stored = setting();
            EXPECT_NE(stored, earlier) << road;
            EXPECT_EQ(QFile(stored).size(), QFile(png).size()) << road;
            landed << stored;
        }
        EXPECT_EQ(work.running(), 0) << road;
    }
    QStringList kept;
    for (const QString& path : std::as_const(landed)) kept << QFileInfo(path).fileName();
    kept.sort();
    EXPECT_EQ(QDir(host.attachmentDirectory).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
}

// The summary is cut to the box's width once laid out, not to the width it had when built.
TEST(CollectionMultiSelectDropdown, TheSummaryFollowsTheBoxWidth) {
    CollectionMultiSelectDropdown dropdown;
    dropdown.resize(500, 60);
    dropdown.show();
    auto* summary = dropdown.findChild<ElidedLabel*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text(), "Choose collections");
    dropdown.resize(110, 60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(summary->text().endsWith("…")) << summary->text().toStdString();
    dropdown.resize(500, 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(summary->text(), "Choose collections");
}

TEST(CollectionMultiSelectDropdown, ChoosesCreatesAndListsEveryOption) {
    CollectionMultiSelectDropdown dropdown;
    dropdown.setOptions({"Work", "work"});
    EXPECT_EQ(dropdown.summary(), "Choose collections");
    QStringList createdNames;
    QObject::connect(&dropdown, &CollectionMultiSelectDropdown::createRequested,
                     [&](const QString& name) { createdNames << name; });
    dropdown.choose("Work");
    dropdown.choose("Zeta");
    dropdown.choose("alpha");
    dropdown.choose("Beta");
    EXPECT_EQ(dropdown.summary(), "Beta, Work, Zeta, alpha");
    dropdown.create("   ");
    dropdown.create(" Leads ");
    dropdown.create("Leads");
    EXPECT_EQ(createdNames, (QStringList{"Leads", "Leads"}));
    EXPECT_TRUE(dropdown.selection().contains("Leads"));

    auto* menu = qobject_cast<QMenu*>(dropdown.openMenu());
    QStringList texts;
    for (auto* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Work", "work", "", "Create collection…", "", "Open Collection Builder", "Clear selection"}));
    menu->close();

    QStringList many;
    for (int i = 0; i < 10'000; ++i) many << QStringLiteral("Collection %1").arg(i, 5, 10, QChar('0'));
    dropdown.setOptions(many);
    auto* big = dropdown.openMenu();
    auto* list = big->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 10'000);
    emit list->itemActivated(list->item(42));
    EXPECT_TRUE(dropdown.selection().contains(many.at(42)));
}

}  // namespace
