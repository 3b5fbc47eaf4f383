/*
 * Drives widgets through their accessibility interfaces, as a screen reader would, and checks the
 * roles, states, names and actions that come back. The fixture installs the accessible controls
 * first and then places each widget in one window through add(). pressAccessibly() triggers an
 * action, after which the tests compare the widget's own state and signals with what its interface
 * reports.
 */
#include "ui/AccessibleControls.h"
#include "ui/SegmentedControl.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace nubo;

namespace {

// Qt caches the interface and keeps ownership of it, so callers must not delete it.
QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Presses through the first action a screen reader is offered.
void pressAccessibly(QWidget* widget) {
    QAccessibleActionInterface* actions = accessible(widget)->actionInterface();
    // A failed ASSERT in this helper leaves only the helper; the calling test records the failure
    // and carries on.
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    actions->doAction(actions->actionNames().first());
}

struct AccessibleControls : ::testing::Test {
    AccessibleControls() {
        // Runs again for each test, before add() places a widget and so before Qt creates and
        // caches an interface for it.
        installAccessibleControls();
        window.setLayout(new QHBoxLayout);
    }
    template <typename T>
    T* add(T* widget) {
        // The layout makes the window the widget's parent, so the window deletes it and tests can
        // hold plain pointers.
        window.layout()->addWidget(widget);
        return widget;
    }
    QWidget window;
};

}  // namespace

TEST_F(AccessibleControls, ASegmentPressedAccessiblySwitchesAsAClickDoes) {
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto* group = new QButtonGroup(&window);
    QString chosen;
    QObject::connect(group, &QButtonGroup::buttonClicked, &window, [&](QAbstractButton* b) { chosen = b->text(); });
    QList<QPushButton*> segments;
    for (const char* name : {"Records", "Shortcuts"}) {
        auto* segment = add(new QPushButton(QString::fromLatin1(name)));
        segment->setCheckable(true);
        group->addButton(segment);
        segments << segment;
    }
    // setChecked() does not emit buttonClicked, so `chosen` is still empty until the accessible
    // press fills it.
    segments[0]->setChecked(true);
    window.show();

    pressAccessibly(segments[1]);
    EXPECT_EQ(chosen, QStringLiteral("Shortcuts")) << "the view hears the press";
    EXPECT_TRUE(segments[1]->isChecked());
    EXPECT_FALSE(segments[0]->isChecked()) << "only one segment is on";

    // A plain checkable switch (outside any group) and a check box also go through a click.
    auto* lone = add(new QPushButton(QStringLiteral("Select")));
    lone->setCheckable(true);
    auto* box = add(new QCheckBox(QStringLiteral("Keep")));
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(lone), static_cast<QAbstractButton*>(box)}) {
        // clicked() is not emitted by setChecked() or toggle(), so a count of 1 shows that the
        // press went through a real click. Both buttons start unchecked; a second click would turn
        // them off again.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        pressAccessibly(button);
        EXPECT_EQ(clicked.count(), 1) << button->text().toStdString();
        EXPECT_TRUE(button->isChecked()) << button->text().toStdString();
        EXPECT_TRUE(accessible(button)->state().checked) << button->text().toStdString();
    }
}

// A segmented control is one choice among its segments: each reads as a radio
// button, the chosen one checked (they read as check boxes, as if several
// could be on). A lone checkable button stays a check box.
TEST_F(AccessibleControls, SegmentsReadAsRadioButtonsWithTheChosenOneChecked) {
    auto* group = new QButtonGroup(&window);
    for (const char* name : {"Light", "Dark", "Follow system"}) {
        auto* segment = add(new QPushButton(QString::fromLatin1(name)));
        segment->setCheckable(true);
        group->addButton(segment);
    }
    const QList<QAbstractButton*> segments = group->buttons();
    window.show();
    // Asked before they were styled, as a screen reader may: the answer follows.
    EXPECT_EQ(accessible(segments[0])->role(), QAccessible::CheckBox);
    // Being in a group is not enough to read as a radio button, as the check box role just above
    // shows; this call makes the difference.
    styleSegments(segments);
    segments[1]->setChecked(true);
    for (QAbstractButton* segment : segments) {
        QAccessibleInterface* read = accessible(segment);
        EXPECT_EQ(read->role(), QAccessible::RadioButton) << segment->text().toStdString();
        EXPECT_TRUE(read->state().checkable) << segment->text().toStdString();
        EXPECT_EQ(bool(read->state().checked), segment == segments[1]) << segment->text().toStdString();
    }
    // The group allows one checked button, so pressing "Follow system" must also clear "Dark".
    pressAccessibly(segments[2]);
    EXPECT_TRUE(accessible(segments[2])->state().checked);
    EXPECT_FALSE(accessible(segments[1])->state().checked);

    auto* lone = add(new QPushButton(QStringLiteral("Select")));
    lone->setCheckable(true);
    EXPECT_EQ(accessible(lone)->role(), QAccessible::CheckBox);
}

TEST_F(AccessibleControls, NamesComeFromWordsNeverFromIconGlyphs) {
    // This code point lies in Unicode's private use area, where icon fonts keep their glyphs, so
    // it has no meaning when read aloud.
    const QString glyph = QString(QChar(0xe79a));
    auto* glyphButton = add(new QPushButton(glyph));
    glyphButton->setToolTip(QStringLiteral("Open the app"));
    auto* iconOnly = add(new QToolButton);
    iconOnly->setToolTip(QStringLiteral("Close popup"));
    // The ampersand marks the keyboard mnemonic and must not reach the name: "&Save" reads as
    // "Save".
    auto* named = add(new QPushButton(QStringLiteral("&Save")));
    auto* glyphLabel = add(new QLabel(glyph));
    auto* wordsLabel = add(new QLabel(QStringLiteral("Shortcuts")));

    auto* saveAs = add(new QComboBox);
    saveAs->addItems({QStringLiteral("Shortcut(s)"), QStringLiteral("Files")});
    saveAs->setAccessibleName(QStringLiteral("Save as"));
    auto* kindLabel = add(new QLabel(QStringLiteral("Kind")));
    auto* kind = add(new QComboBox);
    kind->addItems({QStringLiteral("Text"), QStringLiteral("Image")});
    kindLabel->setBuddy(kind);

    // Covers each source of a name: the tooltip when the text is a glyph or missing, the widget's
    // own text, a name set explicitly, and the label whose buddy is the combo box. A glyph label
    // without any of these reads as empty.
    const struct {
        QWidget* widget;
        QString name;
    } cases[] = {
        {glyphButton, QStringLiteral("Open the app")},
        {iconOnly, QStringLiteral("Close popup")},
        {named, QStringLiteral("Save")},
        {glyphLabel, QString()},
        {wordsLabel, QStringLiteral("Shortcuts")},
        {saveAs, QStringLiteral("Save as")},
        {kind, QStringLiteral("Kind")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessible(c.widget)->text(QAccessible::Name), c.name) << c.widget->metaObject()->className();

    // The name says what the box is for and the value says what is chosen. The first item added to
    // an empty combo box becomes current, hence "Shortcut(s)" without a selection being made.
    EXPECT_EQ(accessible(saveAs)->text(QAccessible::Value), QStringLiteral("Shortcut(s)"));
    kind->setCurrentIndex(1);
    EXPECT_EQ(accessible(kind)->text(QAccessible::Value), QStringLiteral("Image"));
    EXPECT_EQ(accessible(kind)->role(), QAccessible::ComboBox);

    // A glyph label that later shows words reads them.
    glyphLabel->setText(QStringLiteral("Ready"));
    EXPECT_EQ(accessible(glyphLabel)->text(QAccessible::Name), QStringLiteral("Ready"));
}

TEST_F(AccessibleControls, AnOpenPopupMenuIsAmongTheApplicationsWindows) {
    auto* button = add(new QToolButton);
    button->setToolTip(QStringLiteral("Create a shortcut or import many"));
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Paste many"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    window.show();

    QAccessibleInterface* application = accessible(qApp);
    const auto listed = [&] {
        for (int i = 0; i < application->childCount(); ++i)
            if (application->child(i) && application->child(i)->object() == menu) return true;
        return false;
    };
    EXPECT_FALSE(listed());
    // The press opens the menu in a loop of its own; look while it is open.
    bool listedWhileOpen = false;
    QString firstItem, menuName;
    QTimer look;
    // The press below does not return while the menu is open, so this timer does the looking from
    // inside the menu's own loop. Ticks before the menu is visible are skipped. The first one
    // after that copies what it needs and hides the menu, which ends the loop; without the hide
    // the test would hang.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!menu->isVisible()) return;
        listedWhileOpen = listed();
        QAccessibleInterface* shown = accessible(menu);
        menuName = shown->text(QAccessible::Name);
        if (shown->childCount() > 0) firstItem = shown->child(0)->text(QAccessible::Name);
        menu->hide();
    });
    look.start(10);
    pressAccessibly(button);
    EXPECT_TRUE(listedWhileOpen);
    EXPECT_EQ(firstItem, QStringLiteral("Paste many"));
    // A menu with no name of its own is read by the button that opens it.
    EXPECT_EQ(menuName, QStringLiteral("Create a shortcut or import many"));
    // Harmless if the timer has already closed the menu; either way a hidden menu must be gone
    // from the list.
    menu->hide();
    EXPECT_FALSE(listed());
}
