#pragma once

#include "core/AtomicFile.h"
#include "core/Clip.h"
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QTest>

namespace nubo::e2e {

using namespace nubo::test;

// The phrase of the starter shortcut "\ty".
inline const QString thanksPhrase = QStringLiteral("Thanks so much for taking the time to help. I really appreciate it!");
// The window size most cases start with: every page has room.
inline constexpr QSize largeWindow{1400, 860};

// The real application binary in the test's private desktop, driven the way
// a person would: through its window with xdotool.
class NuboApp {
public:
    ~NuboApp() { stop(); }

    static QString program() { return buildDir() + "/nubo"; }
    // Runs another copy of the program from now on.
    void setProgram(const QString& path) { m_program = path; }
    // Starts the binary once more and returns its exit code, or -1 when it kept
    // running; `display` names the same X server another way.
    static int startAgain(const QString& display = {}) {
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!display.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), display);
            again.setProcessEnvironment(environment);
        }
        again.start(program(), {});
        if (!again.waitForFinished(scaledMs(15000))) {
            stopProcess(again);
            return -1;
        }
        return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
    }
    static QString dataFolder() { return qEnvironmentVariable("NUBO_DATA_DIR"); }
    static QString defaultsFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Nubo/defaults.json"; }

    bool start(int timeoutMs = 20000) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The seeded portraits' pictures never come from the public encyclopedia
        // in a test: a closed local port refuses at once, unless a test serves them.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains("NUBO_ENCYCLOPEDIA_BASE_URL"))
            environment.insert("NUBO_ENCYCLOPEDIA_BASE_URL", "http://127.0.0.1:9");
        m_process.setProcessEnvironment(environment);
        m_process.start(m_program, {});
        if (!m_process.waitForStarted(scaledMs(timeoutMs))) return false;
        m_window = findWindowByTitle(QStringLiteral("Nubo"), timeoutMs, /*onlyVisible=*/true);
        return m_window != 0;
    }

    void stop() { stopProcess(m_process); }
    // As a crash or `kill -9` would end it: nothing is cleaned up.
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Ends it as a logout or `kill` would (SIGTERM); true when it quit by
    // itself, with status 0.
    bool terminate(int timeoutMs = 15000) {
        m_process.terminate();
        if (!m_process.waitForFinished(timeoutMs)) return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    quint64 window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    bool focusWindow(int timeoutMs = 5000) { return activateWindow(m_window, timeoutMs); }

    // Types into the focused widget of the focused window.
    static bool type(const QString& text) {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), text});
    }
    static bool key(const QString& keys) { return xdotool({QStringLiteral("key"), keys}); }

    // The sign-in screen in "Create account" mode: typing starts in the username
    // field; Tab walks password, confirmation and the create button.
    bool registerAccount(const QString& username, const QString& password) {
        return focusWindow() && type(username) && key("Tab") && type(password) && key("Tab") &&
               type(password) && key("Tab") && key("space");
    }

    // Starts the application at `size`, registers `username` and waits until its profile is open.
    bool startSignedIn(const QString& username, QSize size) {
        if (!start() || !xdotool({QStringLiteral("windowsize"), QString::number(m_window), QString::number(size.width()),
                                  QString::number(size.height())}))
            return false;
        if (!registerAccount(username, QStringLiteral("correct horse")) || !waitForProfile(wexaProfileSlug(username)))
            return false;
        QTest::qWait(nubo::test::scaledMs(500));
        key(QStringLiteral("Escape"));   // the keyboard sheet, if it greets the first sign-in
        return true;
    }

    // Whether one of the application's menus (or lists of choices) is open on
    // screen. Menus do not show on the accessibility bus and their windows are
    // typed as normal ones; they are the application's visible windows that
    // the window manager does not manage, tooltips aside.
    bool menuShown() const {
        QString ids;
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid())},
                &ids);
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString info, type;
            runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &info);
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")}, &type);
            if (info.contains(QLatin1String("Map State: IsViewable")) &&
                info.contains(QLatin1String("Override Redirect State: yes")) && !type.contains(QLatin1String("TOOLTIP")))
                return true;
        }
        return false;
    }

    // The shortcuts of the profile that `identity` opens once registered (older
    // data is only offered to a new account, never handed over). Call before start().
    static bool seedShortcuts(const QString& identity, const QList<Clip>& clips) {
        QJsonArray array;
        for (const Clip& clip : clips) array.append(toJson(clip));
        const QString file = profileClipsFile(wexaProfileSlug(identity));
        return QDir().mkpath(QFileInfo(file).path()) &&
               AtomicFile::write(file, QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    // The signed-in profile's folder exists once its shortcuts were written.
    static QString profileClipsFile(const QString& slug) {
        return dataFolder() + "/Profiles/" + slug + "/clips.json";
    }
    // The profile's shortcuts file as text; empty when it cannot be read.
    static QString profileClipsText(const QString& slug) {
        QFile file(profileClipsFile(slug));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QString attachmentsFolder(const QString& slug) { return dataFolder() + "/Profiles/" + slug + "/Attachments"; }
    // Also waits for the sign-in itself, which finishes behind the keyring call:
    // a seeded profile's file exists before anyone is signed in.
    static bool waitForProfile(const QString& slug, int timeoutMs = 15000) {
        return waitUntil([&] { return QFile::exists(profileClipsFile(slug)) && signedInOnDisk(); }, timeoutMs);
    }
    static bool signedInOnDisk() { return defaultsHold("\"wexaLocalSignedIn\":{\"t\":\"bool\",\"v\":true}"); }
    // Whether the settings file holds `entry` (a key with its typed value, as stored).
    static bool defaultsHold(const QByteArray& entry) {
        QFile file(defaultsFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(entry);
    }

private:
    QString m_program = program();
    QProcess m_process;
    quint64 m_window = 0;
};

// The desktop's file dialog titled `title` takes `paths`: one quoted list of
// absolute paths typed into its name field, so nothing waits for the dialog to
// list a folder first.
inline bool chooseFiles(const QString& title, const QStringList& paths) {
    const quint64 dialog = findWindowByTitle(title, 8000, /*onlyVisible=*/true);
    if (dialog == 0 || !activateWindow(dialog)) return false;
    QStringList quoted;
    for (const QString& path : paths) quoted << '"' + path + '"';
    if (!NuboApp::key(QStringLiteral("ctrl+a")) || !NuboApp::type(quoted.join(' '))) return false;
    // A first Return may only take the completer's suggestion.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (NuboApp::key(QStringLiteral("Return")) &&
            waitUntil([&] { return findWindowByTitle(title, 200, /*onlyVisible=*/true) == 0; }, 1500))
            return true;
    return false;
}

}  // namespace nubo::e2e
