#include "app/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nubo;

TEST(TrayIcon, ItsMenuOpensTheWindowAndQuits) {
    QWidget window;
    TrayIcon tray(&window);
    QSignalSpy open(&tray, &TrayIcon::openRequested);
    QSignalSpy quit(&tray, &TrayIcon::quitRequested);
    EXPECT_FALSE(tray.icon()->icon().isNull());
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());

    QStringList texts;
    for (QAction* action : tray.menu()->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts, QStringList({TrayIcon::openText, TrayIcon::quitText}));

    tray.menu()->actions().first()->trigger();
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(open.count(), 2);
    EXPECT_EQ(quit.count(), 0);
    tray.menu()->actions().last()->trigger();
    EXPECT_EQ(quit.count(), 1);
}
