#pragma once

#include "apps/desktop/DesktopAppCatalog.h"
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
#include <QRect>
#include <QSet>
#include <QSize>
#include <QTest>

namespace nubo::e2e {

using namespace nubo::test;

// The real application binary in the test's private desktop, driven the way
// a person would: through its window with xdotool.
class NuboApp {
public:
    ~NuboApp() { stop(); }

    static QString program() { return QStringLiteral(NUBO_BINARY_DIR "/nubo"); }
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
        m_process.start(program(), {});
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

    // Starts the application, registers `username`, waits until its profile is
    // open and gives the window `size` (the sign-in screen keeps a size of its own).
    bool startSignedIn(const QString& username, QSize size) {
        if (!start() || !registerAccount(username, QStringLiteral("correct horse")) ||
            !waitForProfile(wexaProfileSlug(username)))
            return false;
        return closeKeyboardSheet() && resize(size);
    }

    // Asks the window manager for `size` and waits until the window has it:
    // positions worked out for that size only hold from then on.
    bool resize(QSize size) {
        return xdotool({QStringLiteral("windowsize"), QString::number(m_window), QString::number(size.width()),
                        QString::number(size.height())}) &&
               waitUntil([&] { return windowSize(m_window) == size; }, 5000);
    }
    static QSize windowSize(quint64 window) { return windowGeometry(window).size(); }
    // Where a window is on screen; empty when it is not there.
    static QRect windowGeometry(quint64 window) {
        QString out;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out))
            return {};
        QRect box;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X="))) box.moveLeft(value);
            if (line.startsWith(QLatin1String("Y="))) box.moveTop(value);
            if (line.startsWith(QLatin1String("WIDTH="))) box.setWidth(value);
            if (line.startsWith(QLatin1String("HEIGHT="))) box.setHeight(value);
        }
        return box;
    }

    // Whether one of the application's menus (or a list of choices) is open on screen (menus do not
    // show on the accessibility bus; their windows say what they are).
    bool menuShown() const {
        QString ids;
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid())},
                &ids);
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString type;
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")}, &type);
            if (type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_POPUP_MENU")) ||
                type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")) ||
                type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_COMBO")))
                return true;
        }
        return false;
    }

    // The keyboard sheet opens together with the sign-in when the key observer
    // is missing, so once the profile is open it is on screen or never will be
    // (its window may exist hidden). It is closed with Escape, as a person
    // would; without it nothing is pressed.
    bool closeKeyboardSheet() {
        // The sheet's window, 0 when there is none (or, with `onlyVisible`, none on screen).
        const auto sheet = [this](bool onlyVisible) -> quint64 {
            QStringList args{QStringLiteral("search")};
            if (onlyVisible) args << QStringLiteral("--onlyvisible");
            args << QStringLiteral("--pid") << QString::number(pid()) << QStringLiteral("--name")
                 << QStringLiteral("^Enable .* shortcuts$");
            QString ids;
            return xdotool(args, &ids) ? ids.section(QLatin1Char('\n'), 0, 0).toULongLong() : 0;
        };
        const quint64 shown = sheet(true);
        if (shown == 0) return true;
        return activateWindow(shown) && key(QStringLiteral("Escape")) &&
               waitUntil([&] { return sheet(true) == 0; }, 5000);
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
    // Also waits for the sign-in itself, which finishes behind the keyring call:
    // a seeded profile's file exists before anyone is signed in.
    static bool waitForProfile(const QString& slug, int timeoutMs = 15000) {
        return waitUntil([&] { return QFile::exists(profileClipsFile(slug)) && signedInOnDisk(); }, timeoutMs);
    }
    // The profile's shortcuts as last written.
    static QList<Clip> storedClips(const QString& slug) {
        QFile file(profileClipsFile(slug));
        QList<Clip> clips;
        if (file.open(QIODevice::ReadOnly))
            for (const QJsonValue& clip : QJsonDocument::fromJson(file.readAll()).array())
                if (auto decoded = clipFromJson(clip.toObject())) clips.append(decoded.value());
        return clips;
    }
    // After sign-in the default shortcuts and then the installed applications
    // join the profile's list; positions in a list hold once both are in.
    static bool waitForFullList(const QString& slug, int timeoutMs = 15000) {
        const QList<DesktopApp> installed = DesktopAppCatalog::discover();
        return waitUntil([&] {
            QSet<QString> have;
            for (const Clip& clip : storedClips(slug)) have << clip.key << clip.appBundleIdentifier.value_or(QString());
            if (!have.contains(QStringLiteral("/wexa"))) return false;
            for (const DesktopApp& app : installed)
                if (!have.contains(app.id())) return false;
            return true;
        }, timeoutMs);
    }
    static bool signedInOnDisk() { return defaultsHold("\"wexaLocalSignedIn\":{\"t\":\"bool\",\"v\":true}"); }
    // Whether the settings file holds `entry` (a key with its typed value, as stored).
    static bool defaultsHold(const QByteArray& entry) {
        QFile file(defaultsFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(entry);
    }

private:
    QProcess m_process;
    quint64 m_window = 0;
};

}  // namespace nubo::e2e
