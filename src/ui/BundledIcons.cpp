#include "ui/BundledIcons.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QThread>

#include <initializer_list>
#include <utility>

namespace nubo {

namespace {

// A folder of the bundle that holds no theme. Qt's lookup reads the desktop's
// folders again when given no folder at all.
const QString bundledIconFolder = QStringLiteral(":/nubo/icons");

struct StandardSymbol {
    QStyle::StandardPixmap pixmap;
    const char* symbol;
    Theme::Role role;
};

// What Qt's own dialogs show. Title bars, tool bar extensions and the other
// pixmaps not named here are drawn by the base style from Qt's built-in images.
constexpr StandardSymbol standardSymbols[] = {
    {QStyle::SP_MessageBoxInformation, "info.circle.fill", Theme::Role::Selection},
    {QStyle::SP_MessageBoxWarning, "exclamationmark.triangle.fill", Theme::Role::Warning},
    {QStyle::SP_MessageBoxCritical, "xmark.octagon.fill", Theme::Role::Danger},
    {QStyle::SP_MessageBoxQuestion, "questionmark.circle.fill", Theme::Role::Accent},
    {QStyle::SP_DesktopIcon, "macwindow.on.rectangle", Theme::Role::Accent},
    {QStyle::SP_TrashIcon, "trash", Theme::Role::Accent},
    {QStyle::SP_ComputerIcon, "desktopcomputer", Theme::Role::Accent},
    {QStyle::SP_DriveFDIcon, "externaldrive", Theme::Role::Accent},
    {QStyle::SP_DriveHDIcon, "internaldrive", Theme::Role::Accent},
    {QStyle::SP_DriveCDIcon, "opticaldisc", Theme::Role::Accent},
    {QStyle::SP_DriveDVDIcon, "opticaldisc", Theme::Role::Accent},
    {QStyle::SP_DriveNetIcon, "network", Theme::Role::Accent},
    {QStyle::SP_DirHomeIcon, "house", Theme::Role::Accent},
    {QStyle::SP_DirOpenIcon, "folder.fill", Theme::Role::Accent},
    {QStyle::SP_DirClosedIcon, "folder.fill", Theme::Role::Accent},
    {QStyle::SP_DirIcon, "folder.fill", Theme::Role::Accent},
    {QStyle::SP_DirLinkIcon, "folder.fill", Theme::Role::Accent},
    {QStyle::SP_DirLinkOpenIcon, "folder.fill", Theme::Role::Accent},
    {QStyle::SP_FileIcon, "doc.fill", Theme::Role::SecondaryText},
    {QStyle::SP_FileLinkIcon, "doc.fill", Theme::Role::SecondaryText},
    {QStyle::SP_FileDialogToParent, "arrow.up", Theme::Role::Text},
    {QStyle::SP_FileDialogNewFolder, "folder.badge.plus", Theme::Role::Text},
    {QStyle::SP_FileDialogDetailedView, "list.bullet", Theme::Role::Text},
    {QStyle::SP_FileDialogInfoView, "info.circle", Theme::Role::Text},
    {QStyle::SP_FileDialogContentsView, "square.grid.2x2", Theme::Role::Text},
    {QStyle::SP_FileDialogListView, "square.grid.2x2", Theme::Role::Text},
    {QStyle::SP_FileDialogBack, "arrow.left", Theme::Role::Text},
    {QStyle::SP_ArrowUp, "arrow.up", Theme::Role::Text},
    {QStyle::SP_ArrowDown, "arrow.down", Theme::Role::Text},
    {QStyle::SP_ArrowLeft, "arrow.left", Theme::Role::Text},
    {QStyle::SP_ArrowRight, "arrow.right", Theme::Role::Text},
    {QStyle::SP_ArrowBack, "arrow.left", Theme::Role::Text},
    {QStyle::SP_ArrowForward, "arrow.right", Theme::Role::Text},
    {QStyle::SP_DialogOkButton, "checkmark", Theme::Role::Text},
    {QStyle::SP_DialogCancelButton, "xmark", Theme::Role::Text},
    {QStyle::SP_DialogHelpButton, "questionmark.circle", Theme::Role::Text},
    {QStyle::SP_DialogOpenButton, "folder", Theme::Role::Text},
    {QStyle::SP_DialogSaveButton, "square.and.arrow.down", Theme::Role::Text},
    {QStyle::SP_DialogSaveAllButton, "square.and.arrow.down.on.square", Theme::Role::Text},
    {QStyle::SP_DialogCloseButton, "xmark.circle", Theme::Role::Text},
    {QStyle::SP_DialogApplyButton, "checkmark", Theme::Role::Text},
    {QStyle::SP_DialogResetButton, "arrow.counterclockwise", Theme::Role::Text},
    {QStyle::SP_RestoreDefaultsButton, "arrow.counterclockwise", Theme::Role::Text},
    {QStyle::SP_DialogDiscardButton, "trash", Theme::Role::Text},
    {QStyle::SP_DialogYesButton, "checkmark.circle", Theme::Role::Text},
    {QStyle::SP_DialogNoButton, "xmark.circle", Theme::Role::Text},
    {QStyle::SP_DialogYesToAllButton, "checkmark.circle.fill", Theme::Role::Text},
    {QStyle::SP_DialogNoToAllButton, "xmark.circle.fill", Theme::Role::Text},
    {QStyle::SP_DialogAbortButton, "stop.circle.fill", Theme::Role::Text},
    {QStyle::SP_DialogRetryButton, "arrow.clockwise", Theme::Role::Text},
    {QStyle::SP_DialogIgnoreButton, "arrow.right", Theme::Role::Text},
    {QStyle::SP_BrowserReload, "arrow.clockwise", Theme::Role::Text},
    {QStyle::SP_BrowserStop, "xmark", Theme::Role::Text},
    {QStyle::SP_MediaPlay, "play.fill", Theme::Role::Text},
    {QStyle::SP_MediaStop, "stop.fill", Theme::Role::Text},
    {QStyle::SP_MediaPause, "pause.fill", Theme::Role::Text},
    {QStyle::SP_MediaSkipForward, "forward.end.fill", Theme::Role::Text},
    {QStyle::SP_MediaSkipBackward, "backward.end.fill", Theme::Role::Text},
    {QStyle::SP_MediaSeekForward, "forward.fill", Theme::Role::Text},
    {QStyle::SP_MediaSeekBackward, "backward.fill", Theme::Role::Text},
    {QStyle::SP_MediaVolume, "speaker.wave.2.fill", Theme::Role::Text},
    {QStyle::SP_MediaVolumeMuted, "speaker.slash.fill", Theme::Role::Text},
    {QStyle::SP_LineEditClearButton, "xmark.circle.fill", Theme::Role::SecondaryText},
    {QStyle::SP_TabCloseButton, "xmark", Theme::Role::SecondaryText},
};

// The sizes Qt asks for: buttons and lists, tool bars, a message box's symbol.
constexpr std::initializer_list<int> iconSizes{16, 24, 32, 48, 64};

const StandardSymbol* standardSymbol(QStyle::StandardPixmap pixmap) {
    for (const StandardSymbol& entry : standardSymbols)
        if (entry.pixmap == pixmap) return &entry;
    return nullptr;
}

// The application style with Qt's standard icons drawn from the bundled symbols.
class BundledIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override {
        const StandardSymbol* entry = standardSymbol(pixmap);
        // A file list's default icons are asked for from its worker thread,
        // which neither reads the palette nor draws: the base style answers it
        // from Qt's built-in images, since the theme lookup finds nothing.
        if (!entry || QThread::currentThread() != thread())
            return QProxyStyle::standardIcon(pixmap, option, widget);
        const QColor color = Theme::of(widget).color(entry->role);
        const auto key = std::pair(int(pixmap), color.rgba());
        auto found = m_icons.constFind(key);
        if (found == m_icons.cend())
            found = m_icons.insert(key, symbolIcon(QString::fromLatin1(entry->symbol), color, iconSizes));
        return found->isNull() ? QProxyStyle::standardIcon(pixmap, option, widget) : *found;
    }

    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override {
        if (!standardSymbol(pixmap) || QThread::currentThread() != thread())
            return QProxyStyle::standardPixmap(pixmap, option, widget);
        const bool messageBox = pixmap >= SP_MessageBoxInformation && pixmap <= SP_MessageBoxQuestion;
        const int size = pixelMetric(messageBox ? PM_MessageBoxIconSize : PM_SmallIconSize, option, widget);
        return standardIcon(pixmap, option, widget).pixmap(QSize(size, size));
    }

private:
    mutable QHash<std::pair<int, QRgb>, QIcon> m_icons;   // by pixmap and colour: drawn once per appearance
};

}  // namespace

void installBundledIcons() {
    // Qt's own dialogs: a desktop's native one (GTK's, through its platform
    // theme) draws its icons from the desktop's theme, inside this process.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QIcon::setThemeSearchPaths({bundledIconFolder});
    QIcon::setFallbackSearchPaths({bundledIconFolder});
    QApplication::setStyle(new BundledIconStyle(QApplication::style()->name()));
}

}  // namespace nubo
