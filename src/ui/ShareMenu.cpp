#include "ui/IsolatedText.h"
#include "ui/ShareMenu.h"

#include "core/AtomicFile.h"
#include "core/FileReferences.h"
#include "core/RunningWrite.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "ui/ApplicationFilter.h"
#include "ui/DeleteOutsideLoops.h"
#include "ui/DesktopOpen.h"
#include "ui/FileChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace nubo {

namespace {

// The button the pointer last pressed, until a key is pressed: a package made
// in the background belongs to the control that asked for it, which a click
// need not give the keyboard (a row's tool buttons take it only by Tab), while
// a key press works the focused control.
class ClickedButton final : public QObject {
public:
    using QObject::QObject;

    static QAbstractButton* last() { return s_last; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            s_last = nullptr;
        } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            QWidget* widget = static_cast<QWidget*>(watched);
            while (widget && !widget->isWindow() && !qobject_cast<QAbstractButton*>(widget)) widget = widget->parentWidget();
            s_last = qobject_cast<QAbstractButton*>(widget);
        }
        return false;
    }

private:
    static inline QPointer<QAbstractButton> s_last;
};

}  // namespace

DesktopShareMenu::DesktopShareMenu(std::function<void(QMimeData*)> copy, FileChooser& files)
    : m_copy(std::move(copy)), m_files(files) {}

// The window may outlive this menu's maker: its closing must not reach back here.
DesktopShareMenu::~DesktopShareMenu() { QObject::disconnect(m_pickerClosing); }

QMenu* DesktopShareMenu::sharingPicker() const { return m_sharingPicker; }

void DesktopShareMenu::setNotice(std::function<void(const QString&)> notice, std::function<QString()> shown) {
    m_notice = std::move(notice);
    m_shownNotice = std::move(shown);
}

void DesktopShareMenu::say(const QString& text) const {
    if (m_notice) m_notice(text);
}

void DesktopShareMenu::endPrompt(const QString& prompt) const {
    if (!prompt.isEmpty() && m_shownNotice && m_shownNotice() == prompt) say(QString());
}

void DesktopShareMenu::setWindow(QWidget* window) {
    m_window = window;
    installApplicationFilter<ClickedButton>();
}

void DesktopShareMenu::setPage(QWidget* page) { m_page = page; }

void DesktopShareMenu::share(const QString& file) {
    if (!m_window) return;
    // The later picker replaces the earlier one, and its prompt with it.
    QObject::disconnect(m_pickerClosing);
    // One whose chosen action still runs (a save waiting on its file dialog)
    // goes once that action is done: the menu's own code is beneath it.
    if (m_sharingPicker) deleteOutsideLoops(m_sharingPicker);
    // It belongs to the pages: it closes with the one it was opened over.
    auto* menu = new QMenu(pageShown());
    m_sharingPicker = menu;
    menu->setAccessibleName(QStringLiteral("Share"));
    const QString prompt = m_shownNotice ? m_shownNotice() : QString();
    // "Choose a sharing option" ends as the menu closes, whichever way (a menu
    // closes before the action chosen in it runs); a saved or copied package
    // then says so, the other actions hand the package on.
    m_pickerClosing = QObject::connect(menu, &QMenu::aboutToHide, menu, [this, prompt] { endPrompt(prompt); });
    menu->addAction(saveAsLabel, menu, [this, file] { saveCopy(file); });
    menu->addAction(showInFolderLabel, menu, [this, file, prompt] {
        showInFolder(file, m_window, m_notice);
        endPrompt(prompt);
    });
    menu->addAction(copyFileLabel, menu, [this, file] {
        copyFile(file);
        say(QStringLiteral("Package copied."));
    });
    menu->addAction(emailLabel, menu, [this, file, prompt] {
        email(file);
        endPrompt(prompt);
    });
    menu->popup(menuPosition(menu->sizeHint()));
}

QPoint DesktopShareMenu::menuPosition(QSize menuSize) const {
    // Wherever it is asked for, the menu stays over the window it belongs to.
    const QRect window(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    const QPoint wanted = wantedPosition(menuSize);
    return {std::clamp(wanted.x(), window.left(), std::max(window.left(), window.right() + 1 - menuSize.width())),
            std::clamp(wanted.y(), window.top(), std::max(window.top(), window.bottom() + 1 - menuSize.height()))};
}

QWidget* DesktopShareMenu::pageShown() const {
    return m_page && m_page->window() == m_window->window() ? m_page.data() : m_window.data();
}

QPoint DesktopShareMenu::wantedPosition(QSize menuSize) const {
    QWidget* page = pageShown();
    // Floating controls (the voice button) and the sidebar never ask for a share.
    const auto onPage = [page](QWidget* widget) { return widget && widget->isVisible() && page->isAncestorOf(widget); };
    // Beside the button that asked for it: the one clicked, or the focused one a
    // key pressed (packages are made in the background, so the pointer may have
    // moved on).
    QWidget* anchor = ClickedButton::last();
    if (!onPage(anchor)) anchor = QApplication::focusWidget();
    if (!qobject_cast<QAbstractButton*>(anchor) || !onPage(anchor)) {
        anchor = QApplication::widgetAt(QCursor::pos());
        while (anchor && !qobject_cast<QAbstractButton*>(anchor)) anchor = anchor->parentWidget();
    }
    if (onPage(anchor)) return anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QRect area(page->mapToGlobal(QPoint(0, 0)), page->size());
    return area.center() - QPoint(menuSize.width() / 2, menuSize.height() / 2);
}

void DesktopShareMenu::copyFile(const QString& file) {
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    setFileReferences(*data, {url});
    m_copy(data);
}

void DesktopShareMenu::saveCopy(const QString& file) {
    const QString target = m_files.saveFile(saveAsLabel, QDir::home().filePath(QFileInfo(file).fileName()),
                                            QStringLiteral("Zip archives (*.zip)"));
    if (target.isEmpty()) return;
    // A package may be large: it is copied on the worker pool, beside the
    // target, and takes the target's name only once whole, so a full disk or
    // a vanished package never costs the file that was there before. A quit
    // meanwhile lets it end, or stops it and names it.
    auto write = std::make_shared<RunningWrite>(target);
    const QString saving = QStringLiteral("Saving the package\u2026");
    say(saving);
    QTimer* progress = write->watch(&m_saves, [this, saving](int percent) { say(saving + QStringLiteral(" %1%").arg(percent)); });
    whenFinished(QtConcurrent::run(workerPool(), [file, write] {
                     QString failure = RunningWrite::copyCutShort;
                     const bool saved = write->run([&] {
                         return AtomicFile::copy(file, write->path(), &failure, write.get(), AtomicFile::Existing::replace);
                     });
                     return saved ? QString() : failure;
                 }),
                 // The write lives as long as its progress is watched. Its
                 // outcome is a notice like the other exports': the next one replaces it.
                 &m_saves, [this, write, progress](const QString& failure) {
                     delete progress;
                     const QString path = write->path();
                     say(failure.isEmpty() ? QStringLiteral("Package saved to %1.").arg(isolatedText(QFileInfo(path).fileName()))
                                           : QStringLiteral("Could not save the package: ") +
                                                 AtomicFile::chosenNotWritten(path, failure));
                 });
}

void DesktopShareMenu::showInFolder(const QString& file, QObject* context, std::function<void(const QString&)> failed) {
    // Without a file manager service the folder opens in the default viewer,
    // and without one of those the asker says where the file is.
    const auto openFolder = [file, failed = std::move(failed)] {
        const QFileInfo info(file);
        if (!openOnDesktop(info.absolutePath()) && failed) failed(noFileManagerMessage(info.fileName(), info.absolutePath()));
    };
    // Without a session bus no call would ever answer.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return openFolder();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // The answer goes with its asker.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolder] {
        watcher->deleteLater();
        if (watcher->isError()) openFolder();
    });
}

bool DesktopShareMenu::email(const QString& file) {
    // An argument list: the file name never passes through a shell.
    return QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), file});
}

}  // namespace nubo
