/*
 * Builds the page for trimming a video and keeps its widgets in step with the model. Input goes
 * one way and display the other: the widgets' handlers write to m_model, its changed signal runs
 * refresh(), which fills the page from the model's state, and sourceChanged runs loadPlayer().
 * m_refreshing marks the time in which refresh() itself writes to the widgets, so that the slider
 * and search handlers don't take those writes for the user's. Pictures take a path of their own:
 * refresh() notes the source and box, readStill() asks for the picture, and its callback fills the
 * stage later. The constructor has to build the parts before it connects the model, as refresh()
 * touches widgets from all of them.
 */
#include "studio/cutter/VideoCutterPage.h"
#include "studio/resizer/StudioPageParts.h"
#include "ui/AccessibleControls.h"

#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "media/PictureReader.h"
#include "studio/cutter/CutterRules.h"
#include "ui/BackgroundMediaPlayer.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/FlowLayout.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/PlaybackControls.h"
#include "ui/ReturnPresses.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/VideoFrameView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Widths and heights are in pixels, titlePoints is in points and codeLimit counts characters.
struct Look {
    static constexpr int libraryWidth = 260;
    static constexpr int minimumHeight = 640;
    static constexpr int titlePoints = 22;
    static constexpr int filterWidth = 300;
    static constexpr int timeBoxWidth = 54;
    static constexpr int modeWidth = 210;
    // Shared by the thumbnail cache and the list's icon size, so the pictures are asked for at the
    // size the rows draw.
    static constexpr QSize thumbnail{54, 42};
    // The label over the field in buildMain() spells out this number as text, so the two have to
    // be changed together.
    static constexpr int codeLimit = 20;
    static constexpr int readingBarWidth = 120;
};

// What a screen reader hears for the picture label. A failed read puts its reason there instead,
// and the next source or picture puts this name back.
const QString stageName = QStringLiteral("Image");

// Sliders move in steps of a tenth of a second.
int deciseconds(double seconds) { return int(std::lround(seconds * 10)); }

// The scale works on the point size, so this relies on monospaceFont() being sized in points:
// QFont reports -1 for a font sized in pixels.
QFont monospaced(double scale) {
    QFont font = monospaceFont();
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

}  // namespace

// The trim selection over the whole length; it takes no pointer input.
class TrimTimeline : public QWidget {
public:
    explicit TrimTimeline(QWidget* parent) : QWidget(parent) { setFixedHeight(30); }
    // All three values are in seconds and are kept as given; the limits are applied when the bar
    // is measured and painted.
    void setRange(double start, double end, double duration) {
        m_start = start;
        m_end = end;
        m_duration = duration;
        update();
    }
    // The selection's share of the bar in pixels: with a width of 600, a range from 10 to 25 in a
    // 60 second video gives 600 * 15 / 60 = 150. The length counts as at least 0.1 so that an
    // unread video, with duration 0, does not divide by zero. A very short range still gets 12
    // pixels, so it stays visible.
    double selectionWidth() const {
        const double d = std::max(m_duration, 0.1);
        return std::max(width() * (m_end - m_start) / d, 12.0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(rect(), 6, 6);
        // Set before anything is filled, so the selection follows the track's round corners too.
        // It also cuts off a selection widened to 12 pixels that would run past the right end.
        painter.setClipPath(track);
        painter.fillPath(track, theme.color(Theme::Role::SecondaryText, 0.18));
        const double d = std::max(m_duration, 0.1);
        // The left edge uses the same scale as selectionWidth(): a start of 10 in 60 seconds on a
        // width of 600 lies at 100, so a selection 150 wide ends at 250.
        const QRectF selection(width() * m_start / d, 0, selectionWidth(), height());
        // Runs across the selection and not the track, so a short range shows both colours as
        // well.
        QLinearGradient gradient(selection.topLeft(), selection.topRight());
        gradient.setColorAt(0, theme.color(Theme::Role::Brand));
        gradient.setColorAt(1, theme.color(Theme::Role::Warning));
        QPainterPath shape;
        shape.addRoundedRect(selection, 6, 6);
        painter.fillPath(shape, gradient);
    }

private:
    double m_start = 0;
    double m_end = 0;
    double m_duration = 0;
};

// The initial path is only stored here; showEvent() loads it when the page is first shown.
VideoCutterPage::VideoCutterPage(QList<Clip> clips, QString attachmentDirectory, CutterActions actions,
                                 FileChooser& files, QString initialPath, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(clips), std::move(attachmentDirectory), std::move(actions), files),
      m_initialPath(std::move(initialPath)) {
    setMinimumHeight(Look::minimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // Has to come before buildLibrary(): each adds its command field to m_commands, and
    // buildLibrary() then connects the fields it finds there. In the other order the main field
    // would reach neither the model nor its twin.
    body->addWidget(buildMain(), 1);
    body->addWidget(buildLibrary());
    column->addLayout(body, 1);

    // The stage shows the player is loading until the media framework has started.
    m_player = new BackgroundMediaPlayer(nullptr, this);
    m_video->whenSinkReady([this](QVideoSink* sink) { m_player->setVideoSink(sink); });
    m_controls->setPlayer(m_player);
    m_thumbnails = new RowThumbnailCache(Look::thumbnail, this);
    // The row is looked up by its path when the picture arrives. An item remembered from the time
    // of the request could be gone by then, because rebuildLibrary() clears the list.
    connect(m_thumbnails, &RowThumbnailCache::thumbnailReady, this, [this](const QString& path) {
        for (int row = 0; row < m_media->count(); ++row)
            if (QListWidgetItem* item = m_media->item(row); item->data(Qt::UserRole).toString() == path)
                item->setIcon(thumbnailIcon(path));
    });
    // Connected last, once the widgets that refresh() and loadPlayer() use exist. The call below
    // does the first fill, which no signal has asked for yet.
    connect(&m_model, &VideoCutterModel::changed, this, &VideoCutterPage::refresh);
    connect(&m_model, &VideoCutterModel::sourceChanged, this, &VideoCutterPage::loadPlayer);
    refresh();
}

VideoCutterPage::~VideoCutterPage() = default;

// Makes the title and the actions that bring media in. The buttons hold no state of their own: the
// filter that is checked and the import's busy description are set by refresh().
QWidget* VideoCutterPage::buildHeader() {
    const Theme theme = Theme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 14, 14, 14);
    row->addWidget(boldLabel(QStringLiteral("Video Cutter"), header, Look::titlePoints));
    row->addStretch();
    // The actions wrap onto a second line in the smallest window.
    auto* actions = new QWidget(header);
    auto* flow = new FlowLayout(actions);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* import = new QPushButton(QStringLiteral("Import media…"), header);
    m_import = import;
    import->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::Text)));
    flow->addWidget(import);
    m_fromShortcut = new QToolButton(header);
    m_fromShortcut->setText(QStringLiteral("From shortcut"));
    m_fromShortcut->setIcon(symbolIcon(QStringLiteral("command"), theme.color(Theme::Role::BrandInk)));
    m_fromShortcut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The shortcuts are handed over as a function and not as a list, so the menu can follow the
    // media type filter as it stands when it asks.
    attachShortcutMenu(
        m_fromShortcut, [this] { return m_model.filteredShortcutClips(); },
        [this](const Clip& shortcut) { m_model.loadShortcut(shortcut); },
        QStringLiteral("No shortcut holds media of the chosen type. Choose another type, or import media."));
    flow->addWidget(m_fromShortcut);
    auto* filters = new QWidget(header);
    filters->setFixedWidth(Look::filterWidth);
    filters->setToolTip(QStringLiteral("Choose the media types shown in the shortcut menu and library"));
    auto* segments = new QHBoxLayout(filters);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_filters = new QButtonGroup(filters);
    // A button's text is also its filter's value: the click handler passes it to the model, and
    // refresh() compares it with mediaTypeFilter(). A label that differs from the value would
    // break both.
    for (const QString& filter : cutter::mediaFilters) {
        auto* button = new QPushButton(filter, filters);
        button->setCheckable(true);
        button->setAccessibleName(QStringLiteral("Media type ") + filter);
        m_filters->addButton(button);
        segments->addWidget(button);
    }
    styleSegments(m_filters->buttons());
    flow->addWidget(filters);
    row->addWidget(actions);
    connect(import, &QPushButton::clicked, &m_model, &VideoCutterModel::importMedia);
    // buttonClicked comes from a click and not from setChecked(), so refresh() can check a button
    // without setting the filter again.
    connect(m_filters, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_model.setMediaTypeFilter(button->text()); });
    return header;
}

// Makes the column with the command row, status line, stage and trim panel. It leaves the time
// labels, slider ranges and cut button's text unset, for refresh() to fill, and m_controls without
// a player until the constructor has made one.
QWidget* VideoCutterPage::buildMain() {
    const Theme theme = Theme::of(this);
    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* commandRow = new QHBoxLayout;
    auto* command = new QLineEdit(main);
    command->setPlaceholderText(QStringLiteral("Type shortcut command · e.g. video1! or clip1&clip2"));
    command->setAccessibleName(QStringLiteral("Shortcut command"));
    commandRow->addWidget(command, 1);
    auto* load = new QPushButton(QStringLiteral("Load"), main);
    load->setIcon(symbolIcon(QStringLiteral("arrow.down.to.line"), theme.color(Theme::Role::OnAccent)));
    load->setStyleSheet(prominentButtonStyle(this));
    commandRow->addWidget(load);
    column->addLayout(commandRow);
    // Its text handler is connected in buildLibrary(), when both command fields are in the list.
    m_commands.append(command);
    // No text is passed along: the field's handler has put it into m_model.command by the time the
    // button is pressed.
    connect(load, &QPushButton::clicked, &m_model, &VideoCutterModel::loadTypedShortcuts);
    pressOnReturn(load, {command});
    // The page's one status line, under the commands that answer on it most
    // (both Loads, the import, the shortcut menu): at the foot of a page taller
    // than the window it showed only with those scrolled out of view.
    m_status = secondaryLabel(QString(), main);
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    // Read by its message, as the window's notice is; the name stays for an empty line.
    markAsNotice(m_status);
    m_status->setAccessibleDescription(QStringLiteral("Status"));
    // A video whose length could not be read is offered another read beside its reason.
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    m_retry = new QPushButton(QStringLiteral("Try again"), main);
    m_retry->setAccessibleName(QStringLiteral("Try reading the video again"));
    statusRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addLayout(statusRow);
    connect(m_retry, &QPushButton::clicked, &m_model, &VideoCutterModel::retryProbe);

    // The order in which pages are added is their index in showStage(): 0 is the empty hint, 1 the
    // video and 2 the picture.
    m_stage = new QStackedWidget(main);
    auto* empty = new EmptyStateView(QStringLiteral("film.stack"), m_stage);
    empty->setTexts(QStringLiteral("Open media to start"),
                    QStringLiteral("Load images, GIFs, or videos from shortcut attachments or import files from Desktop."));
    m_stage->addWidget(empty);
    auto* videoStage = new QWidget(m_stage);
    auto* videoColumn = new QVBoxLayout(videoStage);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    m_video = new VideoFrameView(VideoFrameView::Scaling::Fit, videoStage);
    m_video->setAccessibleName(QStringLiteral("Video"));
    videoColumn->addWidget(m_video, 1);
    // Bound to the player once it is made, below.
    m_controls = new PlaybackControls(videoStage);
    videoColumn->addWidget(m_controls);
    auto* transport = new QHBoxLayout;
    auto* play = new QToolButton(videoStage);
    play->setAutoRaise(true);
    play->setIcon(symbolIcon(QStringLiteral("play.fill"), theme.color(Theme::Role::Warning), 22));
    play->setAccessibleName(QStringLiteral("Play from start point"));
    transport->addWidget(play);
    // Shows the start of the range, written by refresh(); it does not follow the playback
    // position.
    m_startTime = new QLabel(videoStage);
    m_startTime->setFont(monospaced(0.85));
    transport->addWidget(m_startTime);
    transport->addStretch();
    transport->addWidget(secondaryLabel(QStringLiteral("/"), videoStage));
    m_durationTime = secondaryLabel(QString(), videoStage);
    m_durationTime->setFont(monospaced(0.85));
    transport->addWidget(m_durationTime);
    transport->addStretch();
    m_fileName = new ElidedLabel(QString(), videoStage);   // imported names are long
    transport->addWidget(m_fileName);
    videoColumn->addLayout(transport);
    m_stage->addWidget(videoStage);
    auto* imageStage = new QWidget(m_stage);
    auto* imageColumn = new QVBoxLayout(imageStage);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    m_image = new QLabel(imageStage);
    m_image->setAlignment(Qt::AlignCenter);
    // A QLabel otherwise asks for at least its pixmap's size, and a large picture would keep the
    // stage, and with it the window, from shrinking again.
    m_image->setMinimumSize(1, 1);
    m_image->setAccessibleName(stageName);
    m_image->setWordWrap(true);   // why a picture cannot be shown
    m_image->setTextFormat(Qt::PlainText);   // the reason holds the file's name
    imageColumn->addWidget(m_image, 1);
    auto* imageCaption = secondaryLabel(QStringLiteral("Loaded image or GIF · choose a video to enable timeline trimming."), imageStage);
    imageCaption->setWordWrap(true);
    imageColumn->addWidget(imageCaption);
    m_stage->addWidget(imageStage);
    column->addWidget(m_stage, 1);
    // The model counts in seconds and the player is given thousandths: a start of 12.5 is passed
    // as 12500. A negative start counts as 0.
    connect(play, &QToolButton::clicked, this, [this] {
        m_player->playFrom(qint64(std::max(0.0, m_model.start()) * 1000));
    });

    // Holds the output box as well as the sliders, so refresh() hides the whole cutting part at
    // once while there is no video with a known length.
    m_trimPanel = new QWidget(main);
    auto* trim = new QVBoxLayout(m_trimPanel);
    trim->setContentsMargins(0, 0, 0, 0);
    trim->setSpacing(8);
    auto* rangeRow = new QHBoxLayout;
    auto* trimTitle = new QLabel(QStringLiteral("Trim range"), m_trimPanel);
    QFont bold = trimTitle->font();
    bold.setBold(true);
    trimTitle->setFont(bold);
    rangeRow->addWidget(trimTitle);
    m_range = new QLabel(m_trimPanel);
    m_range->setFont(monospaced(0.85));
    m_range->setStyleSheet(QStringLiteral("color: %1").arg(theme.css(Theme::Role::BrandInk)));
    m_range->setAccessibleName(QStringLiteral("Trim range"));
    rangeRow->addWidget(m_range);
    rangeRow->addStretch();
    trim->addLayout(rangeRow);
    // The slider and time label are references to the page's members, so each call both adds a row
    // and sets the two pointers that refresh() writes through later.
    const auto sliderRow = [&](const QString& label, QSlider*& slider, QLabel*& time) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(label, m_trimPanel);
        name->setFont(bold);
        row->addWidget(name);
        slider = new QSlider(Qt::Horizontal, m_trimPanel);
        slider->setAccessibleName(label);
        row->addWidget(slider, 1);
        time = new QLabel(m_trimPanel);
        time->setFont(monospaced(0.75));
        time->setFixedWidth(Look::timeBoxWidth);
        row->addWidget(time);
        trim->addLayout(row);
    };
    sliderRow(QStringLiteral("In"), m_in, m_inTime);
    sliderRow(QStringLiteral("Out"), m_out, m_outTime);
    m_timeline = new TrimTimeline(m_trimPanel);
    trim->addWidget(m_timeline);
    // Slider steps are tenths, so 37 means 3.7 seconds. refresh() moves the slider too, and
    // without the check that would write the rounded value back: a start of 3.14 shows as 31 and
    // would become 3.1 in the model.
    connect(m_in, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing) m_model.setStart(value / 10.0);
    });
    connect(m_out, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing) m_model.setEnd(value / 10.0);
    });

    auto* output = new QGroupBox(QStringLiteral("Name your output"), m_trimPanel);
    auto* outputColumn = new QVBoxLayout(output);
    outputColumn->setSpacing(9);
    outputColumn->addWidget(secondaryLabel(QStringLiteral("Shortcut code · up to 20 characters"), output));
    m_outputShortcut = new QLineEdit(output);
    m_outputShortcut->setPlaceholderText(QStringLiteral("e.g. event-highlight"));
    m_outputShortcut->setAccessibleName(QStringLiteral("Shortcut code"));
    QFont code = monospaced(1.0);
    code.setBold(true);
    m_outputShortcut->setFont(code);
    outputColumn->addWidget(m_outputShortcut);
    outputColumn->addWidget(secondaryLabel(QStringLiteral("Displayed name"), output));
    m_outputName = new QLineEdit(output);
    m_outputName->setPlaceholderText(QStringLiteral("Name shown for this video shortcut"));
    m_outputName->setAccessibleName(QStringLiteral("Displayed name"));
    outputColumn->addWidget(m_outputName);
    auto* actions = new QHBoxLayout;
    m_mode = new QComboBox(output);
    m_mode->setAccessibleName(QStringLiteral("Save as"));
    m_mode->setFixedWidth(Look::modeWidth);
    // The item's data is the mode the model compares, while the text is just a label. The first
    // item is current from the start and refresh() does not set this box, so it has to stay the
    // model's default mode.
    m_mode->addItem(QStringLiteral("Shortcut"), VideoCutterModel::shortcutMode);
    m_mode->addItem(QStringLiteral("Desktop file"), VideoCutterModel::desktopMode);
    actions->addWidget(m_mode);
    m_cut = new QPushButton(output);
    m_cut->setIcon(symbolIcon(QStringLiteral("scissors"), theme.color(Theme::Role::OnAccent)));
    m_cut->setStyleSheet(prominentButtonStyle(this));
    actions->addWidget(m_cut, 1);
    outputColumn->addLayout(actions);
    trim->addWidget(output);
    // While ffprobe reads a chosen video there is no range yet: say so instead.
    m_reading = new QWidget(main);
    auto* readingRow = new QHBoxLayout(m_reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(m_reading);
    // A range from 0 to 0 makes QProgressBar show a busy indicator, as the read reports no
    // progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(Look::readingBarWidth);
    spinner->setAccessibleName(QStringLiteral("Reading the video"));
    readingRow->addWidget(spinner);
    readingRow->addWidget(secondaryLabel(QStringLiteral("Reading the video…"), m_reading));
    readingRow->addStretch();
    column->addWidget(m_reading);
    column->addWidget(m_trimPanel);

    // A text over the limit is shortened and set again, which runs this handler a second time;
    // that inner run stores it, and the outer one returns without storing. Pasting 23 characters
    // thus leaves 20 in both the field and the model.
    connect(m_outputShortcut, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (characterCount(text) > Look::codeLimit)
            return m_outputShortcut->setText(leftCharacters(text, Look::codeLimit));
        m_model.outputShortcut = text;
    });
    // outputName and outputShortcut are plain fields of the model, so storing them emits no
    // changed() and typing does not run refresh().
    connect(m_outputName, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.outputName = text; });
    // Connected after the items are added: the first item changes the index from -1 to 0, and
    // refresh() would then run before the library and player exist. The mode is a plain field that
    // emits nothing, so refresh() is called by hand to give the cut button its new text.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        m_model.outputMode = m_mode->currentData().toString();
        refresh();
    });
    connect(m_cut, &QPushButton::clicked, &m_model, &VideoCutterModel::cut);
    return main;
}

// Makes the side panel and connects the command fields of both panels, so it needs buildMain() to
// have run. The list stays empty until refresh() finds paths for it.
QWidget* VideoCutterPage::buildLibrary() {
    const Theme theme = Theme::of(this);
    auto* panel = tintedPanel(this, Look::libraryWidth, 0.66);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(9);
    auto* top = new QHBoxLayout;
    top->addWidget(boldLabel(QStringLiteral("Media Library"), panel));
    top->addStretch();
    m_count = secondaryLabel(QString(), panel);
    m_count->setAccessibleName(QStringLiteral("Media count"));
    top->addWidget(m_count);
    column->addLayout(top);
    m_search = new QLineEdit(panel);
    m_search->setPlaceholderText(QStringLiteral("Search shortcut or media filename…"));
    m_search->setAccessibleName(QStringLiteral("Search media"));
    column->addWidget(m_search);
    auto* commandRow = new QHBoxLayout;
    auto* command = new QLineEdit(panel);
    command->setPlaceholderText(QStringLiteral("Shortcut or media filename"));
    command->setAccessibleName(QStringLiteral("Library command"));
    commandRow->addWidget(command, 1);
    auto* load = new QPushButton(QStringLiteral("Load"), panel);
    load->setStyleSheet(prominentButtonStyle(this));
    commandRow->addWidget(load);
    column->addLayout(commandRow);
    m_commands.append(command);
    // Page 0 is the hint and page 1 the list; refresh() picks between them by whether there are
    // paths.
    m_libraryStack = new QStackedWidget(panel);
    auto* empty = new EmptyStateView(QStringLiteral("photo.on.rectangle"), m_libraryStack);
    empty->setTexts(QStringLiteral("No media"), QStringLiteral("Add from a shortcut or import from Desktop."));
    m_libraryStack->addWidget(empty);
    m_media = new QListWidget(m_libraryStack);
    m_media->setIconSize(Look::thumbnail);
    m_media->setSpacing(3);
    fitFileNames(m_media);
    m_media->setAccessibleName(QStringLiteral("Media"));
    m_libraryStack->addWidget(m_media);
    column->addWidget(m_libraryStack, 1);

    // Typing in one field sets the other, whose own handler runs in turn. It finds the first field
    // already equal and stops there, so the comparison is what ends the exchange and also leaves
    // the cursor alone in the field being typed in.
    for (QLineEdit* field : std::as_const(m_commands)) {
        // The two command fields show one value.
        connect(field, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            m_model.command = text;
            for (QLineEdit* other : std::as_const(m_commands))
                if (other != field && other->text() != text)
                    other->setText(text);
        });
    }
    connect(load, &QPushButton::clicked, &m_model, &VideoCutterModel::loadTypedShortcuts);
    pressOnReturn(load, {command});
    // A text that names a shortcut's file in full loads it at once, without Return. The check
    // keeps refresh() from starting such a load when it writes the model's search text into the
    // field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_refreshing) return;
        m_model.setMediaSearch(text);
        if (m_model.namesShortcutFile(text))
            m_model.loadByMediaName();
    });
    // Return asks for a load even when the text is not a whole file name.
    connect(m_search, &QLineEdit::returnPressed, &m_model, &VideoCutterModel::loadByMediaName);
    // A choice goes to the model alone; the stage, the player and the row's highlight follow from
    // the model's signals.
    chooseFilesBy(m_media, [this](const QString& path) { m_model.selectMedia(path); });
    return panel;
}

// The old frame is cleared first so that it does not stand under the new source's name while that
// loads. For a picture the player gets an empty URL in place of the former video.
void VideoCutterPage::loadPlayer() {
    m_video->clearFrame();
    const QString source = m_model.sourcePath();
    m_player->load(cutter::isVideo(source) ? QUrl::fromLocalFile(source) : QUrl());
}

// Writes the model's state into the widgets and may run at any change. The flag is a plain bool,
// so there must be no return before the last line, which would leave the sliders and search dead,
// and nothing in here may start a nested refresh(), which would clear the flag too early.
void VideoCutterPage::refresh() {
    m_refreshing = true;
    const QString source = m_model.sourcePath();
    const double duration = m_model.duration();
    const bool video = !source.isEmpty() && cutter::isVideo(source);
    // The height loses 30 pixels because the caption shares the picture's page: a stage of 800 by
    // 500 gives a box of 800 by 470. A stage without any area yet counts as 480 by 320.
    const QSize box = m_stage->size().isEmpty() ? QSize(480, 320) : m_stage->size() - QSize(0, 30);
    // A video leaves the noted picture alone, so going from a picture to a video and back at the
    // same stage size shows it again without another read.
    if (!video && (source != m_stillSource || box != m_stillBox)) {
        // Read once per source and stage size, not on every change of the page.
        // Another file's picture never shows under this one's name; a new
        // size keeps the picture there until the new one comes.
        if (source != m_stillSource) {
            m_image->clear();
            m_image->setAccessibleName(stageName);
        }
        // Both are noted before readStill(), which takes its source and box from them.
        m_stillSource = source;
        m_stillBox = box;
        readStill();
    }
    // Comes after readStill(), since a read that is under way counts as a picture to show.
    showStage();
    m_startTime->setText(cutter::timecode(m_model.start()));
    m_durationTime->setText(cutter::timecode(duration));
    m_fileName->setFullText(AttachmentCopy::pickedName(cutter::importPrefix, source));   // an import reads as picked

    m_trimPanel->setVisible(video && duration > 0);
    m_reading->setVisible(video && m_model.probing());
    // Busy but enabled while the copy runs, as the resizer's imports are: a
    // disabled button passed the keyboard on for the whole of a large copy. A
    // press meanwhile does nothing (the model's rule); the status line shows the progress.
    if (const QString busy = m_model.importing() ? QStringLiteral("Busy importing media") : QString();
        m_import->accessibleDescription() != busy)
        m_import->setAccessibleDescription(busy);
    const cutter::SliderBounds bounds = cutter::sliderBounds(m_model.start(), duration);
    // The range is set before the value, because a slider clamps its value to the range it has.
    // After a 10 second video, whose In slider ends at 100 or less, a start of 25 seconds would
    // otherwise be cut down from 250.
    m_in->setRange(0, deciseconds(bounds.inMaximum));
    m_in->setValue(deciseconds(m_model.start()));
    m_out->setRange(deciseconds(bounds.outMinimum), deciseconds(bounds.outMaximum));
    m_out->setValue(deciseconds(m_model.end()));
    m_inTime->setText(cutter::timecode(m_model.start()));
    m_outTime->setText(cutter::timecode(m_model.end()));
    m_range->setText(cutter::timecode(m_model.start()) + QStringLiteral(" – ") + cutter::timecode(m_model.end()));
    m_timeline->setRange(m_model.start(), m_model.end(), duration);
    // Set only when it differs, as setText() would move the cursor to the end at every refresh.
    // The field's handler does not check m_refreshing, so a code from the model that is over the
    // limit goes back to it shortened.
    if (m_outputShortcut->text() != m_model.outputShortcut)
        m_outputShortcut->setText(m_model.outputShortcut);
    if (m_outputName->text() != m_model.outputName)
        m_outputName->setText(m_model.outputName);
    // Without the escape, the "&" in these texts would be taken as the mark of a keyboard mnemonic
    // and not be shown.
    m_cut->setText(escapeMnemonics(m_model.busy() ? QStringLiteral("Saving…")
                                   : m_model.outputMode == VideoCutterModel::shortcutMode
                                       ? QStringLiteral("Cut & save shortcut")
                                       : QStringLiteral("Cut & save file")));
    // Busy but enabled, as "Import media…" is: disabled, it passed the keyboard
    // on for the whole cut. A press meanwhile does nothing (the model's rule).
    m_cut->setEnabled(m_model.busy() || (!m_model.probing() && m_model.end() > m_model.start()));
    // This runs at every refresh, so the description is written only when it differs and a screen
    // reader has no repeated change to announce.
    if (const QString busy = m_model.busy() ? QStringLiteral("Busy cutting the video") : QString();
        m_cut->accessibleDescription() != busy)
        m_cut->setAccessibleDescription(busy);
    // The model keeps a failure until a new read says otherwise, so the button can stay visible
    // during the retry. That is when the description below calls it busy.
    m_retry->setVisible(video && m_model.probeFailed());
    if (const QString reading = m_model.probing() ? QStringLiteral("Busy reading the video") : QString();
        m_retry->accessibleDescription() != reading)
        m_retry->setAccessibleDescription(reading);

    // The group is exclusive: checking the matching button is what releases the former one, as Qt
    // ignores an attempt to uncheck the checked button directly.
    for (QAbstractButton* button : m_filters->buttons())
        button->setChecked(button->text() == m_model.mediaTypeFilter());
    for (QLineEdit* field : std::as_const(m_commands))
        if (field->text() != m_model.command)
            field->setText(m_model.command);
    if (m_search->text() != m_model.mediaSearch())
        m_search->setText(m_model.mediaSearch());

    const QStringList paths = m_model.candidatePaths();
    m_count->setText(QString::number(paths.size()));
    m_libraryStack->setCurrentIndex(paths.isEmpty() ? 0 : 1);
    // Most changes (a slider, a message) leave the library as it is: it is
    // rebuilt only when its paths or the selection change.
    if (paths != m_listedPaths || source != m_listedSource) {
        // Stored before the rebuild, which reads its rows and the highlighted path from these two.
        m_listedPaths = paths;
        m_listedSource = source;
        rebuildLibrary();
    }
    // The count goes along with the text so that the same message set twice can be told from one
    // that merely stayed.
    showStatus(m_status, m_model.message(), m_model.messageCount());
    m_refreshing = false;
}

// Asks for the picture noted in m_stillSource and returns before it is there. The former read is
// dropped ahead of the empty check, so that clearing the source also ends a read still under way.
void VideoCutterPage::readStill() {
    delete m_stillRead.data();   // an earlier source's or size's read: this one owns the stage
    if (m_stillSource.isEmpty()) return;
    // The callback keeps its own copy, so a failure names the file that was asked for.
    const QString source = m_stillSource;
    // Off the window's thread: a large or hostile picture never holds the page.
    PictureAsk ask;
    ask.box = m_stillBox;
    ask.oriented = false;   // the stored pixels, as the tools write them
    ask.enlarged = true;    // the stage fills its box
    m_stillRead = readPictureLater(this, source, ask, [this, source](Picture picture) {
        if (picture.ok()) {
            // A QLabel holds either a pixmap or a text: this removes an earlier failure's reason,
            // and setText() below removes an earlier picture.
            m_image->setPixmap(QPixmap::fromImage(std::move(picture.image)));
            m_image->setAccessibleName(stageName);
        } else {
            // Both values go into one arg() call, which fills the places in a single pass. With
            // two calls in a row, a file name that contains "%2" would have the reason put into
            // it.
            const QString why = QStringLiteral("Could not show %1: %2.")
                                    .arg(isolatedText(AttachmentCopy::pickedName(cutter::importPrefix, source)),
                                         picture.failure.isEmpty() ? QStringLiteral("it could not be read") : picture.failure);
            m_image->setText(why);
            // Read by its reason, which a screen reader never heard under the stage's name.
            m_image->setAccessibleName(why);
        }
        // The read ended outside refresh(), so the stage has to be chosen again here.
        showStage();
    });
}

// Picks the stage's page from the source and from what the picture label holds. Called by
// refresh() and again when a picture's read ends.
void VideoCutterPage::showStage() {
    const QString source = m_model.sourcePath();
    // A still being read shows its stage, empty until the picture comes.
    const bool still = !m_image->pixmap().isNull() || !m_image->text().isEmpty() || m_stillRead;
    // The video is tested first because the label may still hold the picture chosen before it. A
    // failure's reason counts as a still too, so it shows on page 2 and not behind the empty hint.
    m_stage->setCurrentIndex(!source.isEmpty() && cutter::isVideo(source) ? 1 : still ? 2 : 0);
}

// Makes the rows anew from m_listedPaths. clear() deletes the items, so the list's current row is
// remembered by its path and set again at the end; it is separate from the tinted row, which marks
// the source on the stage.
void VideoCutterPage::rebuildLibrary() {
    const Theme theme = Theme::of(this);
    const QString current = currentFile(m_media);
    m_media->clear();
    const QIcon film = symbolIcon(QStringLiteral("play.rectangle.fill"), theme.color(Theme::Role::BrandInk), 28);
    for (const QString& path : std::as_const(m_listedPaths)) {
        const bool isVideo = cutter::isVideo(path);
        // Giving the list as the parent also adds the item to it, so there is no separate call for
        // that.
        auto* item = new QListWidgetItem(AttachmentCopy::pickedName(cutter::importPrefix, path) + u'\n' +
                                             (isVideo ? QStringLiteral("Video") : QStringLiteral("Image / GIF")),
                                         m_media);
        // The row's text shows just the picked name; the full path kept here is what the thumbnail
        // handler finds the row by.
        item->setData(Qt::UserRole, path);
        // Videos share one symbol, so thumbnails are asked for pictures alone.
        item->setIcon(isVideo ? film : thumbnailIcon(path));
        if (path == m_listedSource)
            item->setBackground(theme.color(Theme::Role::Brand, 0.12));
    }
    setCurrentFile(m_media, current);
}

// A null image means that the cache has no picture yet. When thumbnailReady comes, the
// constructor's handler calls this again and the placeholder is replaced.
QIcon VideoCutterPage::thumbnailIcon(const QString& path) {
    // Decoded on the thread pool at tile size; a placeholder until then.
    const QImage image = m_thumbnails->thumbnail(path);
    return image.isNull() ? symbolIcon(QStringLiteral("photo"), Theme::of(this).color(Theme::Role::SecondaryText))
                          : QIcon(QPixmap::fromImage(image));
}

// Before the first show the path is just stored, and showEvent() loads it; afterwards it loads at
// once. The path already held is ignored, so handing it in again does not replace a source chosen
// since.
void VideoCutterPage::setInitialPath(const QString& path) {
    if (path.isEmpty() || path == m_initialPath)
        return;
    m_initialPath = path;
    if (m_shown)
        m_model.loadLocalCapture(path);
}

// Qt sends this each time the page is shown again. Without m_shown, coming back to the page would
// load the initial path over the source the user has chosen meanwhile.
void VideoCutterPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown && !m_initialPath.isEmpty())
        m_model.loadLocalCapture(m_initialPath);
    // Set even when there was no path to load, so that a later setInitialPath() knows to load its
    // path itself.
    m_shown = true;
}

}  // namespace nubo
