/*
 * Starts desktop applications and opens websites from shortcuts, and reads the launcher files
 * behind them. A launch first checks its target, then removes the typed trigger with backspaces in
 * the window it was typed in, and only then starts the program or opens the tab; a refused target
 * must leave the typed text alone. The parser tests need no window, while the others share a
 * fixture that points the launcher search at temporary folders. Programs prove that they ran by
 * writing a marker file, so tests check for its absence right after the call and then wait for it.
 */
#include "support/SizedFiles.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"
#include "trigger/DesktopShortcutLauncher.h"

#include "core/Clip.h"
#include "trigger/DesktopEntry.h"
#include "trigger/PasteBack.h"
#include "trigger/support/RecordingBrowser.h"
#include "trigger/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Creates missing parent folders and replaces earlier content. The file is closed on return, so a
// program started next sees it complete.
QString writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

struct LaunchFixture : ::testing::Test {
    WindowFixture f;
    RecordingBrowser browser;
    DesktopShortcutLauncher launcher{*f.window};
    QSignalSpy raised{f.window.get(), &TriggerContext::activateSelfRequested};

    // Both search variables point into this test's temporary folder, so launchers installed on the
    // computer cannot affect a lookup. They are set again for each test because each fixture has
    // its own folder.
    LaunchFixture() {
        f.window->browser = &browser;
        launcher.setOwnApplication("nubo.desktop", f.temp.filePath("apps/nubo.desktop"));
        qputenv("XDG_DATA_HOME", f.temp.filePath("home").toUtf8());
        qputenv("XDG_DATA_DIRS", f.temp.filePath("system").toUtf8());
    }
    // Runs the removal and the action that follows it.
    void settle() { ASSERT_TRUE(f.delays.settle()); }
    QString marker() const { return f.temp.filePath("launched"); }
    // The relative path decides how the launcher can be found: under "home/applications" or
    // "system/applications" by id, elsewhere by its full path. The exec text goes in as it is, so
    // callers add their own quotes.
    QString launcherFor(const QString& file, const QByteArray& exec) {
        return writeFile(f.temp.filePath(file),
                         "[Desktop Entry]\nType=Application\nName=Marker\nExec=" + exec + "\n");
    }
};

}  // namespace

TEST(DesktopEntry, ExecBecomesAProgramAndArgumentsWithoutFieldCodes) {
    struct Case { const char* lines; QStringList arguments; };
    const Case cases[] = {
        {"Exec=gedit %U", {"gedit"}},
        {"Exec=\"/opt/My App/run\" --name=%c %k", {"/opt/My App/run", "--name=Editor", "/apps/e.desktop"}},
        {"Icon=ed\nExec=app %i %f 100%%", {"app", "--icon", "ed", "100%"}},
        {"Exec=app %i --x=%u", {"app", "--x="}},   // no icon: %i gives nothing
        {"Exec=sh -c \"echo \\\\\"a b\\\\\" \\\\$HOME\"", {"sh", "-c", "echo \"a b\" $HOME"}},
        {"Exec=\"run\\sfast\" %F", {"run fast"}},   // \s is a space: quoted, it stays in the word
    };
    for (const Case& c : cases) {
        const QByteArray text = QByteArray("[Desktop Entry]\nType=Application\nName=Editor\n") + c.lines + "\n";
        const auto entry = DesktopEntry::parse(text, "/apps/e.desktop");
        ASSERT_TRUE(entry) << c.lines;
        EXPECT_EQ(entry->launchArguments(), std::optional<QStringList>(c.arguments)) << c.lines;
    }
    // An open quote, a field code that leaves no program, and blanks alone all give nothing to
    // run.
    for (const char* broken : {"Exec=app \"unterminated", "Exec=%f", "Exec=   "}) {
        const auto entry = DesktopEntry::parse(QByteArray("[Desktop Entry]\nType=Application\n") + broken);
        // Either step may refuse: no entry at all, or an entry without launch arguments.
        EXPECT_FALSE(entry && entry->launchArguments()) << broken;
    }
}

TEST(DesktopEntry, ReadsOnlyTheEntryGroupAndKnowsWhatCanBeStarted) {
    // The first plain Name counts: Name[de] is a different key and "Second" comes too late. Exec
    // and Hidden in the action group must not leak into the entry, or it would run "ed --new" or
    // count as hidden.
    const auto entry = DesktopEntry::parse(
        "# comment\n[Desktop Entry]\nName[de]=Bearbeiter\nName = Editor\nType=Application\nExec=ed\n"
        "Name=Second\n[Desktop Action new]\nExec=ed --new\nHidden=true\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Editor");
    EXPECT_EQ(entry->exec, "ed");
    EXPECT_TRUE(entry->isLaunchable());

    EXPECT_FALSE(DesktopEntry::parse("#!/bin/sh\ntouch /tmp/x\n"));   // not a desktop entry at all
    // Has an Exec line as well, so the type alone makes it unfit to start.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nURL=https://a.example\nExec=x")->isLaunchable());
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\nExec=x\nHidden=true")->isLaunchable());
}

// Anyone may leave a file where launchers are looked for: one larger than a
// launcher is not read; one at the limit is.
TEST(DesktopEntry, AFileLargerThanALauncherIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.desktop");
    for (const auto& c : test::sizesAround(DesktopEntry::largestFile)) {
        SCOPED_TRACE(c.what);
        // Ends in an open comment line, so the filler only adds size and the entry still parses as
        // "Big".
        test::writeSized(path, "[Desktop Entry]\nType=Application\nName=Big\nExec=big\n#", c, '#');
        // Created after the file is written and before it is loaded, so that it counts the reads
        // of load() alone.
        const test::CountedReads reads(path);
        const auto entry = DesktopEntry::load(path);
        // A refused file must not be read even in part; finding no entry afterwards would not
        // prove that.
        EXPECT_EQ(reads.count() > 0, !c.refused);
        EXPECT_EQ(entry.has_value(), !c.refused);
        if (entry) EXPECT_EQ(entry->name, "Big");
    }
}

TEST_F(LaunchFixture, DesktopIdsAreFoundInTheUserAndSystemFolders) {
    const QString user = launcherFor("home/applications/org.example.Notes.desktop", "notes");
    const QString nested = launcherFor("system/applications/kde/org.example.Kate.desktop", "kate");
    launcherFor("system/applications/org.example.Notes.desktop", "older-notes");
    EXPECT_EQ(DesktopEntry::locate("org.example.Notes.desktop"), user);   // the user's copy wins
    // A dash in an id may stand for a folder, so "kde-org.example.Kate.desktop" leads to
    // kde/org.example.Kate.desktop.
    EXPECT_EQ(DesktopEntry::locate("kde-org.example.Kate.desktop"), nested);
    // Ids with many dashes make many folder guesses (the guess list grows while it is walked).
    const QString deep = launcherFor("system/applications/a/b/c-d-e-f-g.desktop", "deep");
    // Only the first two dashes are folders here and the other four belong to the file name, so
    // the search has to try mixed readings.
    EXPECT_EQ(DesktopEntry::locate("a-b-c-d-e-f-g.desktop"), deep);
    for (const char* bad : {"missing.desktop", "../home/applications/org.example.Notes.desktop", "notes"})
        EXPECT_EQ(DesktopEntry::locate(bad), QString()) << bad;
}

TEST_F(LaunchFixture, ALauncherStartsAfterTheTypedTriggerIsRemoved) {
    // The quotes keep the marker path one argument even if the temporary folder has a space in its
    // name.
    const QString path = launcherFor("apps/marker.desktop", "touch \"" + marker().toUtf8() + "\"");
    launcher.launchDesktopShortcut(Clip{.name = "Marker", .appPath = path}, 7);
    EXPECT_FALSE(QFile::exists(marker()));   // nothing before the Deletes
    ASSERT_TRUE(nubo::test::waitFor([&] { return QFile::exists(marker()); }, 3000));
    // One backspace for each typed character, sent after window 42 was brought to the front.
    EXPECT_EQ(f.keys.sent, QStringList(7, "backspace"));
    EXPECT_EQ(f.workspace.activated, QList<quint64>{42});

    // By desktop-file id, with nothing typed: started at once.
    QFile::remove(marker());
    launcherFor("home/applications/org.example.Marker.desktop", "touch \"" + marker().toUtf8() + "\"");
    f.keys.sent.clear();
    // Has no path, so the launcher must be found by its id in the user's folder.
    launcher.launchDesktopShortcut(Clip{.name = "Marker", .appBundleIdentifier = "org.example.Marker.desktop"}, 0);
    ASSERT_TRUE(nubo::test::waitFor([&] { return QFile::exists(marker()); }, 3000));
    EXPECT_TRUE(f.keys.sent.isEmpty());
}

TEST_F(LaunchFixture, RefusesAnythingButALauncherAndReportsMissingOrFailingApplications) {
    const QString script = writeFile(f.temp.filePath("apps/run.sh"), "#!/bin/sh\ntouch " + marker().toUtf8() + "\n");
    // The script could be run, so it is refused for not being a launcher and not for lack of
    // permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Its Exec would write the marker, so starting it by mistake would be noticed.
    const QString link = writeFile(f.temp.filePath("apps/site.desktop"),
                                   "[Desktop Entry]\nType=Link\nURL=https://a.example\nExec=touch " + marker().toUtf8());
    for (const QString& path : {script, link}) {
        launcher.launchDesktopShortcut(Clip{.name = "Tool", .appPath = path}, 5);
        EXPECT_EQ(f.window->notice(), "Could not open Tool: it is not an application launcher (.desktop file).");
    }
    launcher.launchDesktopShortcut(Clip{.name = "Gone", .appBundleIdentifier = "gone.desktop",
                                        .appPath = f.temp.filePath("apps/gone.desktop")}, 5);
    EXPECT_EQ(f.window->notice(), "Could not find Gone on this computer. Refresh Desktop apps to update the list.");
    launcher.launchDesktopShortcut(Clip{.name = "Nothing", .appBundleIdentifier = QString()}, 5);
    EXPECT_TRUE(f.window->notice().startsWith("Could not find Nothing"));
    // Lets delayed work finish first; otherwise backspaces still waiting would escape the two
    // checks below.
    settle();
    EXPECT_TRUE(f.keys.sent.isEmpty());   // nothing deleted in the other window
    EXPECT_FALSE(QFile::exists(marker()));

    // A launcher whose program is missing fails after the trigger is gone.
    const QString broken = launcherFor("apps/broken.desktop", "/nonexistent/program --flag");
    // Clears the earlier message, so the wait below ends on the notice of this launch.
    f.window->setNotice({});
    launcher.launchDesktopShortcut(Clip{.name = "Broken", .appPath = broken}, 3);
    ASSERT_TRUE(f.waitForNotice());
    EXPECT_TRUE(f.window->notice().startsWith("Could not open Broken: ")) << f.window->notice().toStdString();
    // The launcher itself is valid, so the failure shows only when the program is started, and by
    // then the trigger has been deleted.
    EXPECT_EQ(f.keys.sent, QStringList(3, "backspace"));
}

// An entry that asks for a terminal (Terminal=true, as Vim's does) ran with
// none: it runs in the desktop's terminal, given its program and arguments one
// by one, or the user is told that no terminal was found.
TEST_F(LaunchFixture, ATerminalProgramRunsInTheDesktopsTerminal) {
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process. The guard puts it back even when an ASSERT leaves the
    // test early.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const QString entry = writeFile(f.temp.filePath("apps/vim.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Vim\nTerminal=true\nExec=vim -R \"my notes\" %F\n");
    struct Case { QStringList installed; QStringList ran; };
    // Shows the order of preference: x-terminal-emulator, then gnome-terminal, then xterm. The
    // installed names start with xterm, so taking the first one listed would fail. gnome-terminal
    // takes the command after "--", the other two after "-e".
    const Case cases[] = {
        {{"xterm", "x-terminal-emulator", "gnome-terminal"}, {"x-terminal-emulator", "-e", "vim", "-R", "my notes"}},
        {{"xterm", "gnome-terminal"}, {"gnome-terminal", "--", "vim", "-R", "my notes"}},
        {{"xterm"}, {"xterm", "-e", "vim", "-R", "my notes"}},
        {{}, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A new folder for each round, so stubs from the round before are not found.
        const QString bin = f.temp.filePath(QStringLiteral("bin%1").arg(++run));
        QDir().mkpath(bin);
        // Each stub terminal writes its name and the arguments it was given, one a line.
        for (const QString& name : c.installed) {
            // One argument a line shows where words were split: "my notes" has to arrive on a
            // single line.
            const QString stub = writeFile(QDir(bin).filePath(name), "#!/bin/sh\n{ echo " + name.toUtf8() +
                                                                         "; printf '%s\\n' \"$@\"; } > \"" +
                                                                         marker().toUtf8() + "\"\n");
            QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Replaces the whole search path, so a terminal installed on the computer cannot be
        // picked.
        qputenv("PATH", bin.toUtf8());
        QFile::remove(marker());
        f.window->setNotice({});
        f.keys.sent.clear();
        launcher.launchDesktopShortcut(Clip{.name = "Vim", .appPath = entry}, 2);
        if (c.ran.isEmpty()) {
            // Read straight after the call: the search for a terminal comes before any backspace
            // is sent.
            EXPECT_EQ(f.window->notice(), "Could not open Vim: it runs in a terminal, and no terminal was found on this "
                                          "computer. Install one (for example xterm), then try again.");
            settle();
            EXPECT_TRUE(f.keys.sent.isEmpty());   // nothing deleted in the other window
            EXPECT_FALSE(QFile::exists(marker()));
            continue;
        }
        // Waits for the full content, not just for the file, because the shell creates it before
        // the stub has written its lines.
        ASSERT_TRUE(nubo::test::waitFor([&] {
            return QString::fromUtf8(nubo::test::readFile(marker())).split('\n', Qt::SkipEmptyParts) == c.ran;
        })) << c.ran.join(' ').toStdString() << " ran as: " << nubo::test::readFile(marker()).toStdString();
        EXPECT_TRUE(f.window->notice().isEmpty()) << f.window->notice().toStdString();
        EXPECT_EQ(f.keys.sent, QStringList(2, "backspace"));
    }
}

TEST_F(LaunchFixture, AShortcutForThisApplicationOnlyBringsItForward) {
    launcher.launchDesktopShortcut(Clip{.name = "Nubo", .appBundleIdentifier = "nubo.desktop"}, 4);
    // Coming forward at once would send the backspaces to the wrong window.
    EXPECT_EQ(raised.count(), 0);
    ASSERT_TRUE(nubo::test::waitFor([&] { return raised.count() == 1; }, 2000));
    EXPECT_EQ(f.keys.sent, QStringList(4, "backspace"));
    // This test writes no launcher at that path, so the path alone has to identify the
    // application; a normal launch would report it missing. With nothing typed it is raised inside
    // the call.
    launcher.launchDesktopShortcut(Clip{.name = "Nubo", .appPath = f.temp.filePath("apps/nubo.desktop")}, 0);
    EXPECT_EQ(raised.count(), 2);
    EXPECT_TRUE(f.window->notice().isEmpty());
}

TEST_F(LaunchFixture, AWebsiteOpensABrowserTabAfterTheTriggerIsRemoved) {
    QSignalSpy browserShown(f.window.get(), &TriggerContext::browserRequested);
    launcher.openWebsiteShortcut(Clip{.name = "Docs", .webURL = "https://docs.example.com/a?b=1"}, 7);
    EXPECT_TRUE(browser.opened.isEmpty());
    ASSERT_TRUE(f.waitForNotice());
    EXPECT_EQ(f.window->notice(), "Opened Docs in Nubo Browser");
    EXPECT_EQ(f.keys.sent, QStringList(7, "backspace"));
    // The path and query reach the browser unchanged.
    EXPECT_EQ(browser.opened, QStringList{"https://docs.example.com/a?b=1"});
    EXPECT_EQ(browserShown.count(), 1);
    // The application's own window has to come forward too, since the browser belongs to it.
    EXPECT_EQ(raised.count(), 1);

    // Nothing typed: at once. A trigger of 100 characters: only 80 Deletes.
    launcher.openWebsiteShortcut(Clip{.name = "Plain", .webURL = "HTTP://plain.example"}, 0);
    // Counted without waiting, and the upper-case scheme is accepted as well.
    EXPECT_EQ(browser.opened.size(), 2);
    f.keys.sent.clear();
    launcher.openWebsiteShortcut(Clip{.name = "Long", .webURL = "https://long.example"}, 100);
    ASSERT_TRUE(nubo::test::waitFor([&] { return browser.opened.size() == 3; }, 2000));
    EXPECT_EQ(f.keys.sent, QStringList(80, "backspace"));
}

TEST_F(LaunchFixture, AnUnusableWebAddressDoesNothingAtAll) {
    QSignalSpy browserShown(f.window.get(), &TriggerContext::browserRequested);
    // A scheme other than http or https, no scheme, no address, and a space in the host name.
    for (const char* address : {"ftp://files.example", "docs.example.com", "", "https://bad host.example"}) {
        launcher.openWebsiteShortcut(Clip{.name = "X", .webURL = QString::fromUtf8(address)}, 5);
        // Unlike a missing application, a bad address is dropped without any notice.
        EXPECT_TRUE(f.window->notice().isEmpty()) << address;
    }
    launcher.openWebsiteShortcut(Clip{.name = "X"}, 5);
    // Gives a wrongly scheduled removal or tab the chance to happen before the checks.
    settle();
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(f.keys.sent.isEmpty());
    EXPECT_EQ(browserShown.count(), 0);
}
