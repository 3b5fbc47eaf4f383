#pragma once

// A combo box listing a stranger's name of hundreds of thousands of
// characters: opened, its list stays within the screen; closed, the box asks
// for no more than a screen's width and shows the name cut short, while its
// choice stays the whole name. (What its list costs to open is measured in
// bench/OutsideTextBench.)

#include "support/TestTime.h"
#include "ui/ElidedComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>

#include <gtest/gtest.h>

namespace nubo::test {

// A name as a package or a listing may carry one: a data: URL of about `characters` characters.
inline QString strangersLongName(qsizetype characters, QChar fill = u'A') {
    return QStringLiteral("data:text/plain,") + QString(characters, fill);
}

// Chooses `box`'s longest choice, then opens its list and closes it.
inline void expectLongChoiceCut(QComboBox* box) {
    ASSERT_NE(box, nullptr);
    const std::string name = box->accessibleName().toStdString();
    int longest = 0;
    for (int i = 1; i < box->count(); ++i)
        if (box->itemText(i).size() > box->itemText(longest).size()) longest = i;
    const QString choice = box->itemText(longest);
    box->setCurrentIndex(longest);
    const int screenWidth = box->screen()->geometry().width();
    EXPECT_LE(box->sizeHint().width(), screenWidth) << name;

    box->showPopup();
    QWidget* list = box->view()->window();
    EXPECT_TRUE(waitFor([&] { return list->isVisible(); })) << name;
    EXPECT_LE(list->width(), screenWidth) << name;
    box->hidePopup();

    EXPECT_EQ(box->currentText(), choice) << name;
    auto* cut = qobject_cast<ElidedComboBox*>(box);
    ASSERT_NE(cut, nullptr) << name << ": the box shows its choice whole";
    EXPECT_TRUE(cut->shownText().contains(u'…')) << name;
    EXPECT_LT(cut->shownText().size(), 1000) << name;
}

}  // namespace nubo::test
