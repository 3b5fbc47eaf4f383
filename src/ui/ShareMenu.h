#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QMenu;
class QMimeData;
class QWidget;

namespace nubo {

class FileChooser;

// Offers one finished file to the user: copy it, show it in the file manager,
// save a copy elsewhere, or attach it to an e-mail. Features take this
// interface so tests record the offer instead of opening a menu.
class ShareMenu {
public:
    virtual ~ShareMenu() = default;
    virtual void share(const QString& file) = 0;
};

// The desktop's share menu: a menu below the button on the page that asked for
// it, or centred on the page when none did (the request moved to another page,
// and the keyboard fell to a control the user never pressed), always within
// the window. Without a window nothing is shown.
class DesktopShareMenu : public ShareMenu {
public:
    static inline const QString saveAsLabel = QStringLiteral("Save package as\u2026");
    static inline const QString showInFolderLabel = QStringLiteral("Show in folder");
    static inline const QString copyFileLabel = QStringLiteral("Copy file");
    static inline const QString emailLabel = QStringLiteral("Email\u2026");

    // `copy` puts the data on the clipboard; `files` asks where to save.
    DesktopShareMenu(std::function<void(QMimeData*)> copy, FileChooser& files);
    ~DesktopShareMenu() override;

    // The status line: `notice` sets it, `shown` reads it. The line's words as
    // the menu opens are the offer's prompt ("Choose a sharing option"), and
    // they end with the menu: a chosen action says what it did or clears them,
    // and a menu closed without a choice (Escape, a click elsewhere) clears
    // them, unless other words have replaced them meanwhile.
    void setNotice(std::function<void(const QString&)> notice, std::function<QString()> shown);
    void setWindow(QWidget* window);
    // Where the window shows its pages; the whole window when not set.
    void setPage(QWidget* page);
    void share(const QString& file) override;
    // The menu shown last, kept alive while it is on screen.
    QMenu* sharingPicker() const;

    // The menu's actions, one by one.
    void copyFile(const QString& file);
    // Asks where, then copies in the background; the status line follows it.
    void saveCopy(const QString& file);
    // Shows `file` in the file manager, or opens its folder where no file
    // manager service answers; when nothing opened that either, `failed`
    // hears the words that say so, while `context` lives.
    static void showInFolder(const QString& file, QObject* context = nullptr,
                             std::function<void(const QString&)> failed = {});
    static bool email(const QString& file);

private:
    // Where pages show: the page area when it is in the window, else the window.
    QWidget* pageShown() const;
    QPoint menuPosition(QSize menuSize) const;
    QPoint wantedPosition(QSize menuSize) const;

    void say(const QString& text) const;
    // Clears the line if it still shows `prompt`.
    void endPrompt(const QString& prompt) const;

    std::function<void(QMimeData*)> m_copy;
    std::function<void(const QString&)> m_notice;
    std::function<QString()> m_shownNotice;
    FileChooser& m_files;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_page;
    QPointer<QMenu> m_sharingPicker;   // owned by the page area (or the window)
    QMetaObject::Connection m_pickerClosing;
    QObject m_saves;   // what the copies under way report to; their answers go with it
};

}  // namespace nubo
