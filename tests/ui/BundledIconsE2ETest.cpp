// The pictures Qt draws by itself (message box symbols, file dialog icons,
// dialog buttons) come from the program's bundle: an icon theme any program
// can fill in the user's home is never opened, however large its pictures.
// On the X11 platform, as users see it: its desktop theme names the icon
// folders that the offscreen one never looks in.
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "ui/FileChooser.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace nubo;

namespace {

// Every name Qt's styles, message boxes and file dialogs ask an icon theme
// for, by the theme folder it belongs in.
const QHash<QString, QStringList>& askedNames() {
    static const QHash<QString, QStringList> names{
        {QStringLiteral("status"),
         {"dialog-information", "dialog-warning", "dialog-error", "dialog-question", "dialog-password",
          "messagebox_info", "messagebox_warning", "messagebox_critical", "security-high", "process-working"}},
        {QStringLiteral("actions"),
         {"dialog-ok", "dialog-ok-apply", "dialog-cancel", "dialog-close", "dialog-yes", "dialog-no", "dialog-apply",
          "dialog-reset", "help-contents", "help-about", "document-open", "document-save", "document-save-all",
          "document-new", "document-revert", "edit-clear", "edit-delete", "edit-undo", "edit-redo",
          "edit-clear-locationbar-rtl", "edit-clear-locationbar-ltr", "window-close", "window-minimize",
          "window-maximize", "window-restore", "go-up", "go-down", "go-previous", "go-next", "go-first",
          "go-last", "go-home", "go-parent-folder", "go-top", "go-bottom", "view-refresh", "view-list-details",
          "view-list-icons", "view-list-tree", "view-list", "view-choose", "process-stop", "folder-new",
          "media-playback-start", "media-playback-stop", "media-playback-pause", "media-skip-forward",
          "media-skip-backward", "media-seek-forward", "media-seek-backward", "application-exit",
          "list-add", "list-remove", "tab-close", "object-flip-horizontal", "system-run"}},
        {QStringLiteral("places"),
         {"folder", "folder-open", "folder-documents", "folder-download", "folder-pictures", "folder-remote",
          "inode-directory", "user-home", "user-desktop", "user-trash", "user-trash-full", "network-workgroup",
          "network-server", "start-here"}},
        {QStringLiteral("devices"),
         {"computer", "drive-harddisk", "drive-optical", "drive-removable-media", "media-floppy", "media-optical",
          "audio-volume-high", "audio-volume-muted", "audio-card"}},
        {QStringLiteral("mimetypes"),
         {"text-x-generic", "text-plain", "text-csv", "text-x-csv", "text-x-script", "text-html", "image-x-generic",
          "image-png", "image-jpeg", "audio-x-generic", "audio-mpeg", "video-x-generic", "video-mp4",
          "application-pdf", "application-zip", "application-json", "application-octet-stream",
          "application-x-executable", "application-x-generic", "application-x-shellscript", "package-x-generic",
          "x-office-document", "x-office-spreadsheet", "unknown", "empty"}},
    };
    return names;
}

// Every file below holds this picture. Any opening of one counts, so it need
// not be large: a program would put one of 8000 x 8000 there.
QByteArray picture() { return test::pngOf({256, 256}, Qt::magenta); }

// The user's icon theme filled under every asked name: hicolor in
// $XDG_DATA_HOME/icons and ~/.icons at the usual sizes, and the loose pictures
// of a pixmaps folder. Tells which of those files were opened since it was made.
class DesktopIconTheme {
public:
    DesktopIconTheme() : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        const QString home = QDir::homePath();
        // The private desktop gives the test a home of its own: the user's is never filled.
        if (dataHome.isEmpty() || !dataHome.startsWith(QDir::tempPath()) || !home.startsWith(QDir::tempPath())) return;
        const QByteArray png = picture();
        const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
        for (const QString& themes : {dataHome + "/icons", home + "/.icons"}) {
            QString index = "[Icon Theme]\nName=Hicolor\nDirectories=";
            QString folders;
            for (const int size : sizes)
                for (auto context = askedNames().cbegin(); context != askedNames().cend(); ++context) {
                    const QString folder = QStringLiteral("%1x%1/%2").arg(size).arg(context.key());
                    index += folder + ",";
                    folders += QStringLiteral("\n[%1]\nSize=%2\nType=Fixed\n").arg(folder).arg(size);
                    for (const QString& name : context.value()) write(themes + "/hicolor/" + folder, name + ".png", png);
                }
            write(themes + "/hicolor", "index.theme", (index + "\n" + folders).toUtf8());
            // Loose pictures beside the themes, as the fallback lookup reads them.
            for (const QStringList& names : askedNames())
                for (const QString& name : names) write(themes, name + ".png", png);
        }
        for (const QStringList& names : askedNames())
            for (const QString& name : names) write(dataHome + "/pixmaps", name + ".png", png);
        // Watched once written, so that only reads count.
        for (const QString& folder : std::as_const(m_folders)) {
            const int watch = ::inotify_add_watch(m_inotify, folder.toLocal8Bit().constData(), IN_OPEN);
            if (watch >= 0) m_watches.insert(watch, folder);
        }
    }
    ~DesktopIconTheme() {
        if (m_inotify >= 0) ::close(m_inotify);
    }

    bool ready() const { return m_inotify >= 0 && m_files > 0 && m_watches.size() > 1; }
    // The files of the theme that anything opened since the last call.
    QStringList opened() {
        QStringList names;
        alignas(inotify_event) char events[8192];
        ssize_t got;
        while ((got = ::read(m_inotify, events, sizeof events)) > 0)
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                    names << m_watches.value(event->wd) + "/" + QString::fromLocal8Bit(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        names.removeDuplicates();
        return names;
    }

private:
    void write(const QString& folder, const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return;
        ++m_files;
        m_folders.insert(folder);
    }

    int m_inotify = -1;
    int m_files = 0;
    QSet<QString> m_folders;
    QHash<int, QString> m_watches;
};

// Whether some fully covered pixel of `pixmap` is `color`.
bool drawnIn(const QPixmap& pixmap, const QColor& color) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color.rgb()) return true;
    return false;
}

}  // namespace

TEST(BundledIconsE2E, MessageBoxesOpenNoPictureOfTheDesktopsTheme) {
    DesktopIconTheme theme;
    ASSERT_TRUE(theme.ready());
    const std::pair<QMessageBox::Icon, Theme::Role> kinds[] = {{QMessageBox::Information, Theme::Role::Selection},
                                                               {QMessageBox::Warning, Theme::Role::Warning},
                                                               {QMessageBox::Critical, Theme::Role::Danger},
                                                               {QMessageBox::Question, Theme::Role::Accent}};
    for (const auto& [kind, role] : kinds) {
        // Every standard answer, so each dialog button's icon is asked for too.
        QMessageBox box(kind, QStringLiteral("Delete row"), QStringLiteral("Delete this row?"),
                        QMessageBox::Ok | QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Open |
                            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll |
                            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Close |
                            QMessageBox::Cancel | QMessageBox::Discard | QMessageBox::Help | QMessageBox::Apply |
                            QMessageBox::Reset | QMessageBox::RestoreDefaults);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, test::scaledMs(5000)));
        box.grab();
        // The box still carries its symbol, in the theme's colour for its kind.
        EXPECT_TRUE(drawnIn(box.iconPixmap(), Theme::of(&box).color(role))) << int(kind);
        box.close();
    }
    const QStringList opened = theme.opened();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'\n'));
}

TEST(BundledIconsE2E, TheFileDialogOpensNoPictureOfTheDesktopsTheme) {
    DesktopIconTheme theme;
    ASSERT_TRUE(theme.ready());
    QTemporaryDir folder;
    const QStringList files{"notes.txt", "rows.csv", "photo.png", "photo.jpg", "song.mp3", "clip.mp4",
                            "book.pdf",  "bundle.zip", "page.html", "run.sh", "data.json", "blob.bin"};
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.endsWith(".png") ? picture() : QByteArray("1,2\n"));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Subfolder")));

    // Once every row of the folder has its icon and the dialog has been drawn,
    // it is put away; at the deadline too, so a failure ends the dialog's loop.
    bool shown = false;
    const QDeadlineTimer deadline(test::scaledMs(10000));
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
        if (!model) return;
        const QModelIndex root = model->index(folder.path());
        const auto iconed = [&] {
            if (model->rowCount(root) < files.size() + 1) return false;
            for (int row = 0; row < model->rowCount(root); ++row)
                if (model->data(model->index(row, 0, root), Qt::DecorationRole).value<QIcon>().isNull()) return false;
            return true;
        };
        if (!iconed() && !deadline.hasExpired()) return;
        dialog->grab();
        shown = iconed();
        dialog->reject();
    });
    poll.start();
    DialogFileChooser chooser;
    EXPECT_EQ(chooser.openFile(QStringLiteral("Import CSV"), folder.path(), QStringLiteral("All files (*)")), QString());
    EXPECT_TRUE(shown);
    const QStringList opened = theme.opened();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'\n'));
}

// Beyond the dialogs: whatever else asks Qt for a theme icon by name, a
// standard icon of the style or a default file icon finds no picture there.
TEST(BundledIconsE2E, NoIconQtLooksUpOpensAPictureOfTheDesktopsTheme) {
    DesktopIconTheme theme;
    ASSERT_TRUE(theme.ready());
    for (const QStringList& names : askedNames())
        for (const QString& name : names) QIcon::fromTheme(name).pixmap(48);
    for (int pixmap = 0; pixmap < QStyle::NStandardPixmap; ++pixmap) {
        QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)).pixmap(48);
        QApplication::style()->standardPixmap(QStyle::StandardPixmap(pixmap));
    }
    const QFileIconProvider files;
    for (const QString& path : {QDir::homePath(), QDir::rootPath(), QDir::tempPath()}) files.icon(QFileInfo(path)).pixmap(48);
    for (const QFileIconProvider::IconType type : {QFileIconProvider::Computer, QFileIconProvider::Desktop,
                                                   QFileIconProvider::Trashcan, QFileIconProvider::Network,
                                                   QFileIconProvider::Drive, QFileIconProvider::Folder,
                                                   QFileIconProvider::File})
        files.icon(type).pixmap(48);
    const QStringList opened = theme.opened();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'\n'));
}
