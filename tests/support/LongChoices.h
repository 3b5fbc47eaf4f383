#pragma once

// A combo box listing a stranger's name of hundreds of thousands of
// characters: opened, its list stays within its window and the screen, each
// choice cut to the list's width; closed, the box asks for no more than a
// screen's width and shows the name cut short, while its choice stays the
// whole name. (What its list costs to open is measured in
// bench/OutsideTextBench.)

#include "support/TestTime.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

namespace nubo::test {

// A name as a package or a listing may carry one: a data: URL of about `characters` characters.
inline QString strangersLongName(qsizetype characters, QChar fill = u'A') {
    return QStringLiteral("data:text/plain,") + QString(characters, fill);
}

// What a screen reader reads for the choice at `row` of `box`'s list.
inline QString choiceReading(QComboBox* box, int row) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
    if (!list || !list->tableInterface()) return {};
    QAccessibleInterface* cell = list->tableInterface()->cellAt(row, box->modelColumn());
    return cell ? cell->text(QAccessible::Name) : QString();
}

// The tool tip the open list of `box` shows over its choice at `row`.
inline QString choiceToolTip(QComboBox* box, int row) {
    QAbstractItemView* view = box->view();
    const QModelIndex index = view->model()->index(row, box->modelColumn(), view->rootIndex());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::text();
}

// The width of the window a box's list is opened from, as My shortcuts' window is at its default size.
constexpr int choicesWindowWidth = 920;

// Chooses `box`'s longest choice, then opens its list from a window 920
// pixels wide (or the width it is fixed at), an eighth of the screen in from
// its left edge, and closes it.
inline void expectLongChoiceCut(QComboBox* box) {
    ASSERT_NE(box, nullptr);
    const std::string name = box->accessibleName().toStdString();
    auto* cut = qobject_cast<ElidedComboBox*>(box);
    ASSERT_NE(cut, nullptr) << name << ": the box shows its choice whole";
    int longest = 0;
    for (int i = 1; i < box->count(); ++i)
        if (box->itemText(i).size() > box->itemText(longest).size()) longest = i;
    const QString choice = box->itemText(longest);
    box->setCurrentIndex(longest);
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_LE(box->sizeHint().width(), screen.width()) << name;

    QWidget* window = box->window();
    if (window->minimumWidth() <= choicesWindowWidth && window->maximumWidth() >= choicesWindowWidth)
        window->resize(choicesWindowWidth, window->height());
    const int frameLeft = screen.left() + screen.width() / 8;
    window->move(frameLeft, window->y());
    window->show();
    ASSERT_TRUE(waitFor([&] { return box->isVisible() && window->mapToGlobal(QPoint()).x() >= frameLeft; })) << name;
    // The columns of the screen the window's contents cover.
    const int windowLeft = window->mapToGlobal(QPoint()).x();
    const int left = std::max(windowLeft, screen.left());
    const int right = std::min(windowLeft + window->width(), screen.left() + screen.width());

    box->showPopup();
    QWidget* list = box->view()->window();
    EXPECT_TRUE(waitFor([&] { return list->isVisible(); })) << name;
    EXPECT_LE(list->width(), window->width()) << name;
    EXPECT_GE(list->x(), left) << name;
    EXPECT_LE(list->x() + list->width(), right) << name;
    // Its longest choice ends with "…" where the list's width ends it, whole
    // in its tool tip and its reading.
    const QString shown = cut->shownChoice(longest);
    EXPECT_TRUE(shown.endsWith(u'…')) << name << ": " << shown.left(80).toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), list->width()) << name;
    // (A tool tip breaks its lines again to fit the screen, and shows the lines that fit there.)
    QString tip = choiceToolTip(box, longest).remove(u'\n');
    if (tip.endsWith(u'…')) tip.chop(1);
    EXPECT_GT(tip.size(), shown.size()) << name;
    EXPECT_TRUE(ElidedLabel::toolTipText(choice).remove(u'\n').startsWith(tip)) << name;
    EXPECT_EQ(choiceReading(box, longest), isolatedText(choice)) << name;
    box->hidePopup();

    EXPECT_EQ(box->currentText(), choice) << name;
    EXPECT_TRUE(cut->shownText().contains(u'…')) << name;
    EXPECT_LT(cut->shownText().size(), 1000) << name;
}

}  // namespace nubo::test
