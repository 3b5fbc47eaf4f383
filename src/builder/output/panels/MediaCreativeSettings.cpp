/*
 * Shows and edits the settings for image and video generation: the model ID, the aspect ratio, the
 * resolution and the strip of reference images. The editor's state is the only source of truth.
 * User input is written to it through edit, and its change signal runs refresh, which copies the
 * values back into the fields and picks the image or the video form. Only signals that user
 * actions emit are connected to the writes, so filling a field from the state does not write it
 * again. The strip is rebuilt only when the list of paths changes, and its thumbnails arrive
 * later.
 */
#include "builder/output/panels/MediaCreativeSettings.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/output/panels/MediaReferences.h"
#include "builder/output/panels/OutputPanelCard.h"
#include "media/PictureReader.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

struct Metrics {
    static constexpr int titlePointSize = 17;
    static constexpr int aspectWidth = 220;
    static constexpr int resolutionWidth = 120;
    static constexpr QSize thumbnail{48, 42};
    static constexpr int nameWidth = 135;
    static constexpr int stripHeight = 62;
};

// Each entry carries a visible text and a stored value. The handlers and refresh work with the
// value alone, so the text can be reworded without touching saved settings.
QComboBox* choicePicker(const QString& name, const QList<mediaReferences::Choice>& choices, int width, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setAccessibleName(name);
    picker->setFixedWidth(width);
    for (const auto& choice : choices) picker->addItem(choice.text, choice.value);
    return picker;
}

// The picker and its visible label, side by side.
QHBoxLayout* labelled(const QString& label, QComboBox* picker, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(label, parent));
    row->addWidget(picker);
    return row;
}

// The middle of a picture read to cover the thumbnail frame.
QPixmap thumbnail(const QImage& covering, qreal ratio) {
    // The frame is measured in device pixels. At ratio 2 it is 96 by 84, and a picture read as 96
    // by 96 is cut from x 0 and y 6, losing six rows at the top and six at the bottom. The picture
    // must cover the frame, or the cut would reach outside it.
    const QSize frame = Metrics::thumbnail * ratio;
    QPixmap pixmap = QPixmap::fromImage(covering.copy(
        QRect(QPoint((covering.width() - frame.width()) / 2, (covering.height() - frame.height()) / 2), frame)));
    // Marks the pixels as dense, so that 96 by 84 of them are drawn at the size of 48 by 42.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

// Builds both forms side by side and leaves it to refresh to show the right one, so switching the
// format loses no widget. The connections come after the layout, and the closing refresh loads the
// current values.
MediaCreativeSettings::MediaCreativeSettings(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_symbol(new QLabel(this)), m_imageForm(new QWidget(this)),
      m_imageModel(new QLineEdit(m_imageForm)), m_videoForm(new QWidget(this)), m_videoModel(new QLineEdit(m_videoForm)),
      m_strip(new QScrollArea(this)) {
    setObjectName(QStringLiteral("mediaCreativeSettings"));
    const auto title = QStringLiteral("Creative output \u00B7 saved prompt and reference images");
    setAccessibleName(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* boxTitle = new QLabel(title, this);
    auto titleFont = boxTitle->font();
    titleFont.setPointSize(Metrics::titlePointSize);
    titleFont.setBold(true);
    boxTitle->setFont(titleFont);
    outer->addWidget(boxTitle);
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(m_symbol);
    m_title = panelLabel(QString(), PanelText::Headline, content);
    header->addWidget(m_title);
    header->addStretch(1);
    m_profile = panelLabel(QString(), PanelText::Caption, content);
    header->addWidget(m_profile);
    column->addLayout(header);

    // The form was created under the panel because the framed box did not exist yet in the
    // initializer list; here it moves into that box. The video form and the strip do the same
    // below.
    m_imageForm->setParent(content);
    auto* image = new QVBoxLayout(m_imageForm);
    image->setContentsMargins(0, 0, 0, 0);
    m_imageModel->setPlaceholderText(QStringLiteral("Image model ID"));
    m_imageModel->setAccessibleName(QStringLiteral("Image model ID"));
    image->addWidget(m_imageModel);
    m_imageAspect = choicePicker(QStringLiteral("Aspect ratio"), mediaReferences::aspectRatios(true),
                                 Metrics::aspectWidth, m_imageForm);
    m_resolution = choicePicker(QStringLiteral("Resolution"), mediaReferences::resolutions(), Metrics::resolutionWidth,
                                m_imageForm);
    auto* pickers = labelled(QStringLiteral("Aspect ratio"), m_imageAspect, m_imageForm);
    pickers->addSpacing(12);
    pickers->addLayout(labelled(QStringLiteral("Resolution"), m_resolution, m_imageForm));
    pickers->addStretch(1);
    image->addLayout(pickers);
    auto* imageNote = panelLabel(QStringLiteral("OpenAI profiles use an image-generation model ID such as gpt-image-2. "
                                                "Google Gemini profiles use an image model ID such as "
                                                "gemini-3.1-flash-image."),
                                 PanelText::Caption, m_imageForm);
    imageNote->setWordWrap(true);
    image->addWidget(imageNote);
    column->addWidget(m_imageForm);

    m_videoForm->setParent(content);
    auto* video = new QVBoxLayout(m_videoForm);
    video->setContentsMargins(0, 0, 0, 0);
    m_videoModel->setPlaceholderText(QStringLiteral("Video model ID"));
    m_videoModel->setAccessibleName(QStringLiteral("Video model ID"));
    video->addWidget(m_videoModel);
    m_videoAspect = choicePicker(QStringLiteral("Aspect ratio"), mediaReferences::aspectRatios(false),
                                 Metrics::aspectWidth, m_videoForm);
    auto* videoPicker = labelled(QStringLiteral("Aspect ratio"), m_videoAspect, m_videoForm);
    videoPicker->addStretch(1);
    video->addLayout(videoPicker);
    auto* videoNote = panelLabel(QStringLiteral("Video generation currently uses a Google Gemini profile. Default model: "
                                                "gemini-omni-1.1-flash. Video generation can take several minutes and "
                                                "may be billed by the provider."),
                                 PanelText::Caption, m_videoForm);
    videoNote->setWordWrap(true);
    video->addWidget(videoNote);
    column->addWidget(m_videoForm);

    auto* referenceRow = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add reference images\u2026"), content);
    // The icon's colour is read from the theme once, at construction; refresh does not set it
    // again.
    add->setIcon(symbolIcon(QStringLiteral("photo.badge.plus"), Theme::of(this).color(Theme::Role::BrandInk), 16));
    referenceRow->addWidget(add);
    referenceRow->addWidget(panelLabel(QStringLiteral("Up to 3 images guide the generated output."), PanelText::Caption,
                                       content));
    referenceRow->addStretch(1);
    column->addLayout(referenceRow);

    m_strip->setParent(content);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip shows no vertical bar and scrolls sideways only, so the wheel is put to use for
    // that direction.
    scrollSidewaysWithWheel(m_strip);
    m_strip->setFixedHeight(Metrics::stripHeight);
    auto* tiles = new QWidget(m_strip);
    m_tiles = new QHBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(8);
    // This stretch holds the tiles to the leading side. It has to remain the last item:
    // rebuildStrip inserts in front of it and counts on it being there.
    m_tiles->addStretch(1);
    m_strip->setWidget(tiles);
    column->addWidget(m_strip);

    auto* closing = panelLabel(QStringLiteral("The fixed prompt above is saved in this app template. Variables and "
                                              "selected collection records are inserted before generation."),
                               PanelText::Caption, content, QFont::Medium, Theme::Role::BrandInk);
    closing->setWordWrap(true);
    column->addWidget(closing);

    // textEdited is sent for the user's typing but not for setText, so refresh can fill the field
    // without causing another edit of the state.
    connect(m_imageModel, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.imageModelID = text; }); });
    connect(m_videoModel, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.videoModelID = text; }); });
    // Both pickers write the same value, so a ratio chosen for images is still set after a switch
    // to video. activated reports only a choice by the user, not the setCurrentIndex calls in
    // refresh.
    for (auto* picker : {m_imageAspect, m_videoAspect}) {
        connect(picker, &QComboBox::activated, this, [this, picker](int index) {
            const auto value = picker->itemData(index).toString();
            m_state.edit([&](BuilderEditorValues& v) { v.mediaAspectRatio = value; });
        });
    }
    // The value is copied out of the picker before the edit, because the edit can lead to refresh,
    // which sets this picker's index.
    connect(m_resolution, &QComboBox::activated, this, [this](int index) {
        const auto value = m_resolution->itemData(index).toString();
        m_state.edit([&](BuilderEditorValues& v) { v.imageResolution = value; });
    });
    connect(add, &QPushButton::clicked, this, &MediaCreativeSettings::chooseMediaReferences);
    connect(&m_state, &AIUtilityBuilderState::changed, this, &MediaCreativeSettings::refresh);
    refresh();
}

MediaCreativeSettings::~MediaCreativeSettings() = default;

// A chooser supplied by the host takes precedence and stays the host's. Otherwise a dialog of our
// own is made on first use and kept for later calls; window() is asked only then, when the panel
// has normally been placed in its final window.
FileChooser& MediaCreativeSettings::chooser() {
    if (m_host.fileChooser) return *m_host.fileChooser;
    if (!m_ownChooser) m_ownChooser = std::make_unique<DialogFileChooser>(window());
    return *m_ownChooser;
}

// No tile is added here. The strip follows the paths in the editor's values, so a new image
// appears through refresh once the state holds it.
void MediaCreativeSettings::chooseMediaReferences() {
    mediaReferences::choose(m_state, chooser(), m_host.attachmentDirectory);
}

// Reads the names back from the tiles themselves and so tells what is on screen, not what the
// state holds. The full text is used because the label may draw a shortened one. Thumbnails are
// plain labels and are not matched.
QStringList MediaCreativeSettings::shownReferences() const {
    QStringList names;
    for (auto* label : m_strip->widget()->findChildren<ElidedLabel*>()) names << label->fullText();
    return names;
}

// Runs on every change of the state, including those this panel caused, so it must not edit the
// state itself.
void MediaCreativeSettings::refresh() {
    const auto& v = m_state.values();
    // Any format other than "Image" counts as not image here. For one that is not "Video" either,
    // the panel is hidden and the video side is set up unseen.
    const bool image = v.outputFormat == u"Image";
    setVisible(image || v.outputFormat == u"Video");
    // Icon, title and forms depend only on this flag, so they are left alone while it stays the
    // same, for instance during typing.
    if (m_shownImage != image) {
        m_shownImage = image;
        m_symbol->setPixmap(symbolIcon(image ? QStringLiteral("photo.artframe") : QStringLiteral("film"),
                                       Theme::of(this).color(Theme::Role::BrandInk), 18)
                                .pixmap(18));
        m_title->setText(image ? QStringLiteral("Image generation") : QStringLiteral("Video generation"));
        m_imageForm->setVisible(image);
        m_videoForm->setVisible(!image);
    }
    m_profile->setText(QStringLiteral("Uses ") + isolatedText(selectedModel(v).name) + QStringLiteral(" profile key"));
    showText(m_imageModel, v.imageModelID);
    showText(m_videoModel, v.videoModelID);
    // A value the picker does not offer ("1:1" for a video) marks no entry and stays.
    m_imageAspect->setCurrentIndex(m_imageAspect->findData(v.mediaAspectRatio));
    // findData answers -1 for a value that is not offered, and index -1 leaves the picker without
    // a selection.
    m_videoAspect->setCurrentIndex(m_videoAspect->findData(v.mediaAspectRatio));
    m_resolution->setCurrentIndex(m_resolution->findData(v.imageResolution));
    // Without this comparison each keystroke in a model ID field would throw the tiles away and
    // read every image again.
    if (v.mediaReferencePaths != m_stripPaths) rebuildStrip(v.mediaReferencePaths);
}

// Replaces all tiles instead of working out a difference between the lists. The paths are noted
// first, so that refresh can tell next time whether the strip is already right.
void MediaCreativeSettings::rebuildStrip(const QStringList& paths) {
    m_stripPaths = paths;
    // Stops at one item, the closing stretch. With three tiles the layout counts four items, and
    // three are taken from the front.
    while (m_tiles->count() > 1) {
        auto* item = m_tiles->takeAt(0);
        if (auto* widget = item->widget()) {
            // The click on a tile's own remove button can lead here, so the tile must outlive that
            // signal and is deleted later. Hiding and unparenting it at once takes it off the
            // strip and out of the search in shownReferences.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from the widget it held and has to
        // be deleted by itself.
        delete item;
    }
    const auto theme = Theme::of(this);
    for (int i = 0; i < paths.size(); ++i) {
        const auto& path = paths.at(i);
        auto* tile = new QWidget(m_strip->widget());
        tile->setObjectName(QStringLiteral("mediaReferenceTile"));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("QWidget#mediaReferenceTile { background: %1; border-radius: 8px; }")
                                .arg(theme.css(Theme::Role::Brand, 0.09)));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(6, 5, 6, 5);
        row->setSpacing(6);
        // The thumbnail joins the tile once read off the window's thread; a file the reader refuses has none.
        const qreal ratio = devicePixelRatioF();
        PictureAsk ask;
        // The box is in device pixels too, to match the cut in thumbnail(). At ratio 2 a square
        // picture of 400 by 400 is asked for as 96 by 96, the smallest size of its shape that
        // covers 96 by 84.
        ask.box = Metrics::thumbnail * ratio;
        ask.mode = Qt::KeepAspectRatioByExpanding;
        ask.enlarged = true;
        // The callback holds plain pointers to the tile and its row, so it may run only while the
        // tile is alive. The ratio is captured so that the cut uses the same scale as the request,
        // even if the window has moved to another screen.
        readPictureLater(tile, path, ask, [tile, row, ratio](Picture picture) {
            // The tile stays as it is without a picture: the name and the remove button still
            // work.
            if (!picture.ok()) return;
            auto* thumb = new QLabel(tile);
            thumb->setObjectName(QStringLiteral("mediaReferenceThumbnail"));
            thumb->setFixedSize(Metrics::thumbnail);
            thumb->setPixmap(thumbnail(picture.image, ratio));
            // Position 0 puts the picture in front of the name, which is added without waiting for
            // the read.
            row->insertWidget(0, thumb);
        });
        const auto name = QFileInfo(path).fileName();
        auto* label = new ElidedLabel(name, 1, tile);
        // A long file name is elided at this width, so one tile cannot fill the strip.
        label->setMaximumWidth(Metrics::nameWidth);
        auto captionFont = label->font();
        captionFont.setPointSizeF(captionFont.pointSizeF() * 0.9);
        label->setFont(captionFont);
        row->addWidget(label);
        auto* remove = new QToolButton(tile);
        remove->setAutoRaise(true);
        remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::SecondaryText), 16));
        remove->setAccessibleName(QStringLiteral("Remove ") + isolatedText(name));
        // The path is captured by value, since the list it comes from may be gone by the time of
        // the click. Removal goes by path and not by index, so it does not depend on the tile's
        // position.
        connect(remove, &QToolButton::clicked, this, [this, path] { mediaReferences::remove(m_state, path); });
        row->addWidget(remove);
        // Inserting at i keeps the order of the paths and leaves the stretch at the end.
        m_tiles->insertWidget(i, tile);
    }
    // The strip has a fixed height, so an empty one is hidden to leave no gap of 62 pixels.
    m_strip->setVisible(!paths.isEmpty());
}

}  // namespace nubo
