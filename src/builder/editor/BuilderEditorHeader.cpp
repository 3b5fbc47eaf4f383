/*
 * Builds the strip at the top of a builder app's editor and carries out what its controls ask for:
 * storing an icon, a cover or a credit cost for the current app. A change is written to the
 * defaults under a per-app key and mirrored into the state's values; the state's changed signal
 * then leads to refresh, which redraws the tile, the cover menu and the credits field. Uploaded
 * files go through one shared copy routine that runs in the background and may finish after the
 * widget is gone, so its outcome works from captured values and a guarded pointer. Generated
 * covers take a separate path through the media generator, and meet the same settings at the end.
 */
#include "builder/editor/BuilderEditorHeader.h"

#include "builder/editor/BuilderAttachments.h"

#include "ai/APIKeyText.h"
#include "ai/BuilderMediaGenerator.h"
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/views/AppCoverGeneratorSheet.h"
#include "builder/views/AppCoverPreviewSheet.h"
#include "builder/views/AppIconGallerySheet.h"
#include "builder/views/CoverMedia.h"
#include "core/AtomicFile.h"
#include "core/AttachmentCopy.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "core/RunningWrite.h"
#include "core/SessionWork.h"
#include "media/PictureReader.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/FlowLayout.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <atomic>

namespace nubo {

namespace keys = builderStore;
using namespace builderEditorWidgets;

namespace {

// In device-independent pixels. The sizes inside the tile derive from it: refresh draws the symbol
// at 58 - 26 = 32 and fits a picture into 58 - 10 = 48, so a change here moves both.
constexpr int tileSize = 58;
constexpr int creditsWidth = 92;
const QString imageFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tiff)");
const QString coverFilter = QStringLiteral(
    "Images and videos (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tiff *.mp4 *.mov *.m4v *.avi *.webm)");

// Code 1 means no usable API key and code 2 a provider that cannot make videos. Failures of
// folders and files are reported under a different domain.
Failure coverError(int code, const QString& message) { return {BuilderEditorHeader::coverErrorDomain, code, message}; }

}  // namespace

// Builds every widget once; later changes go through refresh. The cover button needs its menu
// before the refresh at the end, because refresh fills that menu and does not create it.
BuilderEditorHeader::BuilderEditorHeader(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_tile(new QLabel(this)), m_name(new ElidedLabel(QString(), this)),
      m_cover(new QToolButton), m_credits(new QLineEdit) {
    const auto theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    m_tile->setFixedSize(tileSize, tileSize);
    m_tile->setAlignment(Qt::AlignCenter);
    m_tile->setAccessibleName(QStringLiteral("App icon"));
    // Named in its rule, so the tool tip saying why a picture was refused keeps a tool tip's look.
    m_tile->setObjectName(QStringLiteral("builderAppTile"));
    m_tile->setStyleSheet(QStringLiteral("QLabel#builderAppTile { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                         "stop:0 %1, stop:1 %2); border-radius: 14px; }")
                              .arg(theme.css(Theme::Role::AccentFill), Theme::css(theme.named(AccentColor::pink))));
    row->addWidget(m_tile);
    auto* names = new QVBoxLayout;
    // A long name is cut short with "…" (the whole of it in the tool tip)
    // rather than widen the steps' column past the window.
    m_name->setFullText(m_state.name());
    auto font = m_name->font();
    font.setBold(true);
    font.setPointSize(20);
    m_name->setFont(font);
    m_name->setAccessibleName(QStringLiteral("App name"));
    m_name->setAccessibleDescription(m_state.name());   // the name a screen reader reads after the label's
    names->addWidget(m_name);
    names->addWidget(note(QStringLiteral("Build an action, choose its data, add simple calculations, and save the result."), this));
    // The controls flow under the name when the column is narrow.
    auto* controls = new QWidget(this);
    auto* flow = new FlowLayout(controls, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    names->addWidget(controls);
    row->addLayout(names, 1);

    const auto button = [&](const QString& text, const QString& symbol) {
        auto* b = new QToolButton(controls);
        b->setText(text);
        b->setIcon(symbolIcon(symbol, theme.color(Theme::Role::BrandInk), 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        flow->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Icon gallery"), QStringLiteral("square.grid.3x3.fill")), &QToolButton::clicked, this,
            &BuilderEditorHeader::showIconGallery);
    connect(button(QStringLiteral("Upload icon"), QStringLiteral("photo.badge.plus")), &QToolButton::clicked, this,
            &BuilderEditorHeader::chooseAppIcon);
    m_cover->setText(QStringLiteral("Cover media"));
    m_cover->setIcon(symbolIcon(QStringLiteral("rectangle.stack.badge.play"), theme.color(Theme::Role::BrandInk), 16));
    m_cover->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own: a click opens the menu straight away.
    m_cover->setPopupMode(QToolButton::InstantPopup);
    m_cover->setMenu(new QMenu(m_cover));
    flow->addWidget(m_cover);
    m_credits->setPlaceholderText(QStringLiteral("Credits/use"));
    m_credits->setAccessibleName(QStringLiteral("Credits/use"));
    m_credits->setToolTip(QStringLiteral("Usage credits shown to people opening this app"));
    m_credits->setFixedWidth(creditsWidth);
    // textEdited fires only for the user's typing, not for text set by code. With textChanged,
    // refresh filling the field would be stored again as if it were an edit.
    connect(m_credits, &QLineEdit::textEdited, this, &BuilderEditorHeader::setCredits);
    flow->addWidget(m_credits);

    // Connected and called last, when all the widgets refresh touches exist. The direct call gives
    // the first drawing, since no change has been signalled yet.
    connect(&m_state, &AIUtilityBuilderState::changed, this, &BuilderEditorHeader::refresh);
    refresh();
}

// Defined here because the class holds a unique_ptr to FileChooser, which the header only forward
// declares; destroying it needs the complete type.
BuilderEditorHeader::~BuilderEditorHeader() = default;

// The host's chooser wins when there is one. Otherwise a dialog chooser is made on first use and
// kept for the life of this widget, so the returned reference stays valid that long.
FileChooser& BuilderEditorHeader::chooser() {
    if (m_host.fileChooser) return *m_host.fileChooser;
    if (!m_ownChooser) m_ownChooser = std::make_unique<DialogFileChooser>(window());
    return *m_ownChooser;
}

namespace {

// The app's name is its maker's: a turned one turns only itself in the sentence.
QString withApp(QString text, const QString& app) { return text.replace(QLatin1String("%1"), isolatedText(app)); }

// A free function over Defaults, so that the outcome of a copy can call it after the header is
// gone. A missing value counts as 0: the first raise stores 1, and a stored 7 becomes 8.
void raiseIconRevision(Defaults& d) {
    d.setInt(QLatin1String(keys::iconRevision), d.intValue(QLatin1String(keys::iconRevision)).value_or(0) + 1);
}

}  // namespace

void BuilderEditorHeader::raiseRevision() { raiseIconRevision(m_state.defaults()); }

// What a copy into the attachments stores, and what it says: the texts with
// "%1" take the app's name.
struct BuilderEditorHeader::CopyRoad {
    QString prefix;
    // A bare pointer that is not owned. The road is copied into a handler that runs long after the
    // call, so this must point to text that lives as long as the program, such as the key
    // constants.
    const char* setting;      // the per-app key the copy is stored under
    // Used only when the copy gives no failure message of its own.
    QString failed;           // leads the status of a copy that failed
    QString savedStatus;      // this header's status once the setting is written
    QString savedNotice;      // the notice line's once this header has gone
    QString notSaved;         // what a sign-out that stopped it says
    // Also decides which kind of file this is. True stores into appIconPath, posts the icon
    // notification and checks any file as a picture; false stores into appCoverPath and lets
    // videos past the picture check.
    bool announceIcon = false;
    QString usedAs;           // "the app icon": what a picture the reader refuses could not be used as
};

// The dot is added here, so extensions are passed without one: "png", not ".png".
QString BuilderEditorHeader::newFilePath(const QString& prefix, const QString& extension) const {
    return builderAttachments::newPath(m_host.attachmentDirectory, prefix, u'.' + extension);
}

// Sets up one background copy and returns; the result arrives in the finished handler. Only one
// copy runs at a time per header, and a second request is turned away with a status text instead
// of being queued. Everything the handlers need later is captured by value, because the road
// belongs to the caller and is gone by then.
void BuilderEditorHeader::copyIntoAttachments(const QString& source, const CopyRoad& road) {
    if (m_copy && m_copy->running()) {
        m_state.setStatus(QStringLiteral("A file is still being copied. Try again when it is done."));
        return;
    }
    // A picture is read as the copy starts, on its worker: one the reader
    // refuses (a few bytes that claim gigabytes) is said so and not stored.
    // The cover's videos are not pictures.
    auto refused = std::make_shared<QString>();   // written on the worker before the outcome is posted
    // Shared between the copy's destruction, which sets it, and the picture check on the worker,
    // which polls it. Shared ownership lets the check read the flag even when the copy is already
    // deleted.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    AttachmentCopy::Options options;
    // No picture larger is read, and the cover's videos are held to the same.
    options.largestFile = largestPictureLimit;
    options.failureText = [usedAs = road.usedAs](const QString& file, const QString& reason) {
        return QStringLiteral("Could not use %1 as %2: %3.").arg(isolatedText(QFileInfo(file).fileName()), usedAs, reason);
    };
    // An icon is checked whatever its name says, so a file with a video's name cannot pass as an
    // icon unread. A cover is checked only when its path is not a video's.
    if (road.announceIcon || !isVideoPath(source)) {
        options.beforeFile = [refused, stop](const QString& file) {
            PictureAsk ask;
            // Only the verdict matters here. The picture that was read is dropped, so the small
            // tile box is enough.
            ask.box = QSize(tileSize, tileSize);
            ask.stopped = [stop] { return stop->load(); };
            if (const Picture picture = readPicture(file, ask); !picture.ok()) *refused = picture.failure;
        };
    }
    auto* copy = new AttachmentCopy(std::move(options), this);
    // Has no receiver on purpose: it must still run when this header is gone, and it ends a
    // picture check that would otherwise go on for a deleted copy.
    connect(copy, &QObject::destroyed, [stop] { *stop = true; });
    m_copy = copy;
    // Fixed when the copy begins. If the editor shows another app by the end, the setting still
    // goes to the app the file was chosen for.
    const QString app = m_state.name();
    const QString target = newFilePath(road.prefix, QFileInfo(source).suffix());
    // The header is the receiver, so progress stops with it, while the outcome below has the copy
    // as its receiver and does not.
    connect(copy, &AttachmentCopy::progressChanged, this, [this, app](qint64 done, qint64 total) {
        if (m_state.name() == app) m_state.setStatus(AttachmentCopy::progressText(done, total));
    });
    // The outcome is the copy's own (it may outlive this header): it saves the
    // setting, and shows it here while this header shows the app. Until then,
    // a quit names the copy as not saved: the copy goes then, and the setting
    // is never stored.
    SessionWork* work = m_host.work;
    // Three endings are told apart. The header still shows the app: the outcome goes to its status
    // line. The header is gone: it goes to the session's notice line, if there is a session. The
    // header shows another app: nothing is said, but a good copy is still stored.
    connect(copy, &AttachmentCopy::finished, copy,
            [copy, self = QPointer(this), defaults = &m_state.defaults(), work, app, road,
             write = std::make_shared<RunningWrite>(target), refused,
             picked = QFileInfo(source).fileName()](const AttachmentCopy::Outcome& outcome) mutable {
                // The running write is held from before the copy starts until its outcome is
                // known. Releasing it changes a captured value, which is why the handler is
                // mutable.
                write.reset();
                copy->deleteLater();   // its own signal is still being delivered
                // The guarded pointer must be tested first: it is null once the header is
                // destroyed, and the state may only be reached through a live header.
                const bool shown = self && self->m_state.name() == app;
                const auto tell = [work](const QString& text) {
                    if (work) work->tell(text);
                };
                if (outcome.failure || outcome.copied.isEmpty()) {
                    // The failure names the file and why, or that it did not fit on the disk.
                    const QString failure = outcome.failure ? outcome.failure->message
                                                            : road.failed + QStringLiteral("The file could not be copied.");
                    if (shown) self->m_state.setStatus(failure);
                    else if (!self) tell(failure);
                    return;
                }
                const QString path = outcome.copied.first();
                if (!refused->isEmpty()) {
                    // The check and the copy are separate, so a refused picture has been copied
                    // all the same. The new file is removed here, and no setting ever points to
                    // it.
                    AttachmentCopy::discard({path});
                    const QString failure =
                        QStringLiteral("Could not use %1 as %2: %3.").arg(isolatedText(picked), road.usedAs, *refused);
                    if (shown) self->m_state.setStatus(failure);
                    else if (!self) tell(failure);
                    return;
                }
                // Taken before the setting is changed, so that the "saved" message further down
                // waits for a write that includes it.
                const quint64 before = defaults->writeMark();
                defaults->setString(keys::perApp(road.setting, app), path);
                raiseIconRevision(*defaults);
                // Posted whether or not the header is still there, so others showing this app's
                // icon learn of it even after the editor has closed.
                if (road.announceIcon) NotificationCenter::shared().post(notifications::wexaBuilderIconChanged, {}, app);
                if (shown) {
                    self->m_state.edit([&](BuilderEditorValues& v) {
                        (road.announceIcon ? v.appIconPath : v.appCoverPath) = path;
                    });
                    self->m_state.setStatusOnceWritten(before, withApp(road.savedStatus, app));
                } else if (!self && work) {
                    sayOnceWritten(*defaults, before, work, withApp(road.savedNotice, app), tell);
                }
            });
    // Nothing of this account may be stored for the next one.
    if (work)
        work->add(copy, [copy, notSaved = withApp(road.notSaved, app)] {
            // Deleting the copy also drops the finished handler, whose receiver it is, so no
            // setting can be stored afterwards. Its destroyed signal stops a picture check under
            // way.
            delete copy;
            return notSaved;
        });
    // Started last, after the handlers are connected and the session knows of the copy, so that no
    // outcome can be missed.
    copy->start({AttachmentCopy::Item{source, target}});
}

void BuilderEditorHeader::chooseAppIcon() {
    const auto chosen = chooser().openFile(QStringLiteral("Choose an icon for ") + isolatedText(m_state.name()), {}, imageFilter);
    // An empty path means the dialog was cancelled; nothing changes.
    if (chosen.isEmpty()) return;
    // The fields are filled by position and most are plain strings, so two in the wrong order
    // would still compile. The order is prefix, setting, failed, savedStatus, savedNotice,
    // notSaved, announceIcon, usedAs.
    copyIntoAttachments(chosen, {QStringLiteral("app-icon-"), keys::appIcon, QStringLiteral("Could not save the app icon: "),
                                 QStringLiteral("App icon saved for %1."), QStringLiteral("App icon saved for %1."),
                                 QStringLiteral("The app icon for %1 was not saved."), true, QStringLiteral("the app icon")});
}

void BuilderEditorHeader::chooseAppCover() {
    const auto chosen = chooser().openFile(QStringLiteral("Choose an app image, GIF, or video"), {}, coverFilter);
    if (chosen.isEmpty()) return;
    // The status text leaves the app's name out, as the header is showing that app; the notice
    // names it, as the user may be elsewhere by then.
    copyIntoAttachments(chosen, {QStringLiteral("app-cover-"), keys::appCover, QStringLiteral("Could not save the cover media: "),
                                 QStringLiteral("App cover saved."), QStringLiteral("App cover saved for %1."),
                                 QStringLiteral("The cover media for %1 was not saved."), false,
                                 QStringLiteral("the app cover")});
}

// A symbol and a picture exclude each other, and refresh lets a picture cover the symbol. The
// stored picture path therefore has to go, or the new symbol would show only until the picture was
// read. Only settings change here; no file is deleted.
void BuilderEditorHeader::pickGallerySymbol(const QString& symbol) {
    auto& d = m_state.defaults();
    const quint64 before = d.writeMark();
    d.setString(keys::perApp(keys::appIconSymbol, m_state.name()), symbol);
    d.remove(keys::perApp(keys::appIcon, m_state.name()));
    raiseRevision();
    NotificationCenter::shared().post(notifications::wexaBuilderIconChanged, {}, m_state.name());
    m_state.edit([&](BuilderEditorValues& v) {
        v.appIconSymbol = symbol;
        v.appIconPath.clear();
    });
    m_state.setStatusOnceWritten(before, QStringLiteral("App icon updated."));
}

// Forgets the cover by removing its setting and clearing the path; the file itself is not deleted
// here.
void BuilderEditorHeader::removeCover() {
    m_state.defaults().remove(keys::perApp(keys::appCover, m_state.name()));
    raiseRevision();
    m_state.edit([](BuilderEditorValues& v) { v.appCoverPath.clear(); });
}

// Runs for each edit the user makes in the field and stores the text as typed, without checking
// that it is a number.
void BuilderEditorHeader::setCredits(const QString& credits) {
    m_state.defaults().setString(keys::perApp(keys::creditCost, m_state.name()), credits);
    m_state.edit([&](BuilderEditorValues& v) { v.appCredits = credits; });
}

// `done` may run before this returns: a missing key, an unsuitable provider or a folder that
// cannot be made is reported at once. Otherwise it runs when the generator answers, after the file
// is in place.
void BuilderEditorHeader::generateAppCover(const QString& prompt, const QString& format, QObject* context,
                                        std::function<void(Result<QUrl>)> done) {
    const auto& v = m_state.values();
    if (v.apiKey.isEmpty()) {
        const QString missing = QStringLiteral("Add an API key in API configuration before generating a cover.");
        // An empty key has two causes with different remedies: none was entered, or the keyring
        // could not give it.
        done(coverError(1, v.apiKeyUnreadable ? keyUnreadableText : missing));
        return;
    }
    const auto provider = selectedModel(v).provider;
    const bool video = format == QLatin1String("Video");
    // The cover is stored only while this header lives; the sheet still hears the outcome.
    QPointer<BuilderEditorHeader> self(this);
    // The last step for both images and videos, called once the file exists at its final path.
    // `done` is called even when the header is gone; then the file is kept but no setting points
    // to it.
    const auto store = [self, format, done](const QString& path) {
        if (self) {
            auto& state = self->m_state;
            const quint64 before = state.defaults().writeMark();
            state.defaults().setString(keys::perApp(keys::appCover, state.name()), path);
            self->raiseRevision();
            state.edit([&](BuilderEditorValues& values) { values.appCoverPath = path; });
            state.setStatusOnceWritten(before, QStringLiteral("Generated ") + format.toLower() + QStringLiteral(" cover saved."));
        }
        done(QUrl::fromLocalFile(path));
    };
    if (video) {
        const auto lowered = provider.toLower();
        // Matched as part of the name with case ignored, so a provider called "Google Gemini"
        // passes and "OpenAI" is refused.
        if (!lowered.contains(QLatin1String("google")) && !lowered.contains(QLatin1String("gemini"))) {
            done(coverError(2, QStringLiteral("Cover video generation needs a Google Gemini API profile. Select one in "
                                              "API configuration.")));
            return;
        }
        // A video is written into the folder by the generator, so the folder must exist before the
        // request is made. An image comes back as bytes, and its folder is made only when they
        // arrive.
        if (QString reason; !AtomicFile::makeFolder(m_host.attachmentDirectory, &reason)) {
            done(Failure{QStringLiteral("WexaFiles"), 1, reason + u'.'});   // the folder and the system's reason
            return;
        }
        VideoRequest request{v.videoModelID, v.apiKey, prompt, {}, QStringLiteral("16:9"), m_host.attachmentDirectory};
        const auto target = newFilePath(QStringLiteral("app-cover-"), QStringLiteral("mp4"));
        BuilderMediaGenerator::generateVideo(request, context, [store, done, target](Result<QString> written) {
            if (!written) return done(written.failure());
            // Moves the generator's file to the cover's own name. QFile::rename does not overwrite
            // an existing file, which the unique target name keeps from mattering.
            if (!QFile::rename(*written, target))
                return done(Failure{QStringLiteral("WexaFiles"), 2, QStringLiteral("The cover video could not be saved.")});
            store(target);
        });
        return;
    }
    ImageRequest request{provider, v.apiKey, v.imageModelID, prompt, {}, QStringLiteral("16:9"), v.imageResolution};
    // Copied, because the handler below may run after this header and its host reference are gone.
    const auto folder = m_host.attachmentDirectory;
    const auto target = newFilePath(QStringLiteral("app-cover-"), QStringLiteral("png"));
    BuilderMediaGenerator::generateImage(request, context, [store, done, folder, target](Result<QByteArray> bytes) {
        if (!bytes) return done(bytes.failure());
        QString failure;
        // The write is skipped when the folder cannot be made, so the failure text comes from the
        // first step that failed. The general sentence covers a step that gave no reason.
        if (!AtomicFile::makeFolder(folder, &failure) || !AtomicFile::write(target, *bytes, &failure))
            return done(Failure{QStringLiteral("WexaFiles"), 2,
                                failure.isEmpty() ? QStringLiteral("The cover could not be saved.") : failure});
        store(target);
    });
}

void BuilderEditorHeader::showIconGallery() {
    auto* sheet = new AppIconGallerySheet(m_state.name(), m_state.values().appIconSymbol,
                                          [this](const QString& symbol) { pickGallerySymbol(symbol); }, window());
    // open() returns at once, so the sheet deletes itself when closed rather than being deleted
    // here.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BuilderEditorHeader::showCoverGenerator() {
    const auto& v = m_state.values();
    // The app's stored description is the starting text; without one, the prompt being edited
    // stands in.
    const auto description =
        m_state.defaults().stringValue(keys::perApp(keys::description, m_state.name())).value_or(v.prompt);
    auto* sheet = new AppCoverGeneratorSheet(
        m_state.name(), description, selectedModel(v).provider, v.apiKey, v.imageModelID, v.videoModelID,
        [this](const QString& prompt, const QString& format, QObject* context, std::function<void(Result<QUrl>)> done) {
            generateAppCover(prompt, format, context, std::move(done));
        },
        window());
    if (v.apiKeyUnreadable) sheet->setKeyNote(keyUnreadableText);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BuilderEditorHeader::showCoverPreview() {
    auto* sheet = new AppCoverPreviewSheet(m_state.values().appCoverPath, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Runs on every change of the state, even ones that have nothing to do with the header, so the
// tile is redrawn only when its own values differ.
void BuilderEditorHeader::refresh() {
    const auto& v = m_state.values();
    const auto theme = Theme::of(this);
    // The line break keeps the two parts apart: without it, path "ab" with symbol "c" would equal
    // path "a" with symbol "bc", and the tile would not be redrawn.
    const auto shows = v.appIconPath + u'\n' + v.appIconSymbol;
    if (shows != m_tileShows) {
        m_tileShows = shows;
        // The symbol stands in until the icon is read, and for good when it cannot be shown.
        m_tile->setPixmap(symbolIcon(v.appIconSymbol, theme.color(Theme::Role::OnAccent), tileSize - 26).pixmap(tileSize - 26));
        m_tile->setToolTip({});
        // Drops a read still under way for the previous icon, whose late result would otherwise
        // replace the new one. The guarded pointer is null when no read is left, and deleting null
        // does nothing.
        delete m_iconRead;
        if (!v.appIconPath.isEmpty()) {
            const qreal ratio = devicePixelRatioF();
            PictureAsk ask;
            // Asked for in physical pixels so the icon is sharp on dense screens: at a ratio of 2
            // the box is 48 * 2 = 96 pixels a side.
            ask.box = QSize(tileSize - 10, tileSize - 10) * ratio;
            m_iconRead = readPictureLater(this, v.appIconPath, ask,
                                          [this, ratio, name = QFileInfo(v.appIconPath).fileName()](Picture picture) {
                                              if (!picture.ok()) {
                                                  m_tile->setToolTip(QStringLiteral("Could not show %1: %2.")
                                                                         .arg(isolatedText(name), picture.failure));
                                                  return;
                                              }
                                              QPixmap icon = QPixmap::fromImage(picture.image);
                                              // Without this the 96 pixels of the example would be
                                              // drawn as 96 units, too large for the 58 of the
                                              // tile; with it they take up 48.
                                              icon.setDevicePixelRatio(ratio);
                                              m_tile->setPixmap(icon);
                                          });
        }
    }
    auto* menu = m_cover->menu();
    // Rebuilt each time because the last two entries depend on there being a cover and on its
    // kind. Clearing also deletes the old actions, which the menu owns.
    menu->clear();
    menu->addAction(symbolIcon(QStringLiteral("square.and.arrow.down.on.square"), theme.color(Theme::Role::Text), 14),
                    QStringLiteral("Upload image, GIF, or video…"), this, &BuilderEditorHeader::chooseAppCover);
    menu->addAction(symbolIcon(QStringLiteral("sparkles.rectangle.stack.fill"), theme.color(Theme::Role::Text), 14),
                    QStringLiteral("Generate cover with AI…"), this, &BuilderEditorHeader::showCoverGenerator);
    if (!v.appCoverPath.isEmpty()) {
        const bool video = isCoverVideo(v);
        menu->addAction(symbolIcon(video ? QStringLiteral("play.fill") : QStringLiteral("eye"), theme.color(Theme::Role::Text), 14),
                        video ? QStringLiteral("Play cover video") : QStringLiteral("Preview cover"), this,
                        &BuilderEditorHeader::showCoverPreview);
        menu->addAction(symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Danger), 14),
                        QStringLiteral("Remove cover"), this, &BuilderEditorHeader::removeCover);
    }
    showText(m_credits, v.appCredits);
}

}  // namespace nubo
