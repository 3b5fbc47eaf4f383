/*
 * Shows a fixed table of pages one at a time in a window-modal dialog. The constructor builds the
 * header, page area and footer once; showPage() then fills them from the row at m_page, and next()
 * and back() move m_page within the table before calling it. "Skip", the forward button on the
 * last page and reject() end the tour through m_onFinish. None of them closes the dialog, which is
 * left to whoever passed that handler.
 */
#include "marketplace/WalkthroughTourView.h"

#include "marketplace/GuidePreview.h"
#include "marketplace/PixelFont.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes in pixels. The font sizes go through pixelFont(); detailWidth and previewWidth are upper
// limits, not fixed widths.
struct Look {
    static constexpr int padding = 22;
    static constexpr int spacing = 14;
    static constexpr int pageSpacing = 16;
    static constexpr int pagePadding = 20;
    static constexpr int headingSize = 17;   // title 2
    static constexpr int symbolSize = 26;
    static constexpr int titleSize = 24;
    static constexpr int detailSize = 15;
    static constexpr int detailWidth = 500;
    static constexpr int previewWidth = 520;
    static constexpr int captionSize = 11;
};

}  // namespace

// Built on the first call and kept until the program ends, so references to its rows stay valid.
// Pages are picked by their position in the list, so moving a row reorders the tour. The last text
// of a row is the kind handed to GuidePreview, and rows may share one, as the first two do.
const QList<TourPage>& WalkthroughTourView::pages() {
    static const QList<TourPage> table{
        {0, QStringLiteral("Welcome to Nubo"),
         QStringLiteral("Your shortcuts, media, websites, and live values are close at hand. Here’s the quick tour."),
         QStringLiteral("shortcuts")},
        {1, QStringLiteral("Type \\ to find and expand"),
         QStringLiteral("Type a backslash and shortcut key. Pick a result, or type the full shortcut and a space to "
                        "expand it."),
         QStringLiteral("shortcuts")},
        {2, QStringLiteral("Keep shortcuts organized"),
         QStringLiteral("Choose a built-in collection or make a custom one. App, AI, web, and media groups add matching "
                        "key suffixes."),
         QStringLiteral("collections")},
        {3, QStringLiteral("Import media in bulk"),
         QStringLiteral("Paste rows with media URLs in the last column. Turn on the download checkbox to attach several "
                        "downloaded files to each shortcut."),
         QStringLiteral("bulk")},
        {4, QStringLiteral("Create shortcuts from clipboard"),
         QStringLiteral("Copy text, a picture, or files and use the floating plus button to create a shortcut draft."),
         QStringLiteral("clipboard")},
        {5, QStringLiteral("Save your favorite websites"),
         QStringLiteral("Add links from Apps & links, then open them in Nubo’s browser. "), QStringLiteral("apps")},
        {6, QStringLiteral("Separate account profiles"),
         QStringLiteral("Each username uses a separate local shortcut and media folder. Create a local backup in "
                        "Settings to move that account to another computer."),
         QStringLiteral("account")},
        {7, QStringLiteral("Batch paste with !, & and %"),
         QStringLiteral("Type \\ps! for ps1–ps10, or \\ps44! for ps44–ps53. Use \\kavo1&pp9 or \\kavo1!pp9 to paste "
                        "complete shortcut matches on separate lines. Use \\kavo1%pp9 to join them with a single space. "
                        "Numeric shorthand works too: \\kavo22&24, \\kavo22%24, or \\kavo22!24 selects kavo22 and "
                        "kavo24. Use \\ps45..50 for a range, while trailing \\ps! still expands its numbered series. "
                        "Matching media is included too, up to 10 files per paste."),
         QStringLiteral("batch")},
    };
    return table;
}

WalkthroughTourView::WalkthroughTourView(std::function<void()> onFinish, QWidget* parent)
    : QDialog(parent), m_onFinish(std::move(onFinish)) {
    setObjectName(QStringLiteral("walkthroughTour"));
    setWindowTitle(windowName);
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedWidth, fixedHeight);
    const Theme theme = Theme::of(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(windowName, this);
    heading->setFont(pixelFont(font(), Look::headingSize, QFont::Bold));
    header->addWidget(heading);
    header->addStretch(1);
    auto* skip = new QPushButton(QStringLiteral("Skip"), this);
    skip->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one. With it off here and on "Back", Enter is left to the forward button.
    skip->setAutoDefault(false);
    connect(skip, &QPushButton::clicked, this, [this] {
        if (m_onFinish) m_onFinish();
    });
    header->addWidget(skip);
    column->addLayout(header);

    auto* pageWidget = new QWidget(this);
    m_pageArea = new QVBoxLayout(pageWidget);
    m_pageArea->setContentsMargins(Look::pagePadding, Look::pagePadding, Look::pagePadding, Look::pagePadding);
    m_pageArea->setSpacing(Look::pageSpacing);
    // This stretch and the equal one after the illustration keep the page centred from top to
    // bottom.
    m_pageArea->addStretch(1);
    auto* sparkles = new QLabel(pageWidget);
    sparkles->setPixmap(symbolIcon(QStringLiteral("sparkles"), theme.named(AccentColor::purple), Look::symbolSize)
                            .pixmap(Look::symbolSize, Look::symbolSize));
    m_pageArea->addWidget(sparkles, 0, Qt::AlignHCenter);
    m_title = new QLabel(pageWidget);
    m_title->setObjectName(QStringLiteral("tourTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(pixelFont(font(), Look::titleSize, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_pageArea->addWidget(m_title, 0, Qt::AlignHCenter);
    m_detail = new QLabel(pageWidget);
    m_detail->setObjectName(QStringLiteral("tourDetail"));
    // Plain text keeps QLabel from guessing at markup, so the symbols in the page texts show as
    // typed.
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setMaximumWidth(Look::detailWidth);
    m_detail->setFont(pixelFont(font(), Look::detailSize));
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    // The text and the illustration sit centred between flexible spaces, so
    // each takes its full width before the text wraps or the picture shrinks.
    const auto centredRow = [this] {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addStretch(1);
        m_pageArea->addLayout(row);
        return row;
    };
    // Index 1 lies between the row's two stretches. A weight of 100 against 1 and 1 gives the
    // label about 98% of the width until its maximum stops it; the stretches then share what is
    // left, which centres it.
    centredRow()->insertWidget(1, m_detail, 100);
    m_previewRow = centredRow();   // the illustration is replaced on every page
    m_pageArea->addStretch(1);
    column->addWidget(pageWidget, 1);

    auto* footer = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &WalkthroughTourView::back);
    footer->addWidget(m_back);
    footer->addStretch(1);
    m_step = new QLabel(this);
    m_step->setObjectName(QStringLiteral("tourStep"));
    m_step->setFont(pixelFont(font(), Look::captionSize));
    m_step->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    footer->addWidget(m_step);
    footer->addStretch(1);
    m_forward = new QPushButton(this);
    m_forward->setObjectName(QStringLiteral("tourForward"));
    m_forward->setStyleSheet(prominentButtonStyle(this));
    // The page is tested at each click, since one button serves the whole tour: with eight pages,
    // m_page 0 to 6 moves on and 7 finishes.
    connect(m_forward, &QPushButton::clicked, this, [this] {
        if (m_page < pages().size() - 1) next();
        else if (m_onFinish) m_onFinish();
    });
    footer->addWidget(m_forward);
    column->addLayout(footer);

    // Must come after the footer is built, because showPage() also sets the two buttons and the
    // step label.
    showPage();
    m_forward->setFocus();
}

// m_page counts from 0 and the text from 1: page 0 of eight gives "Step 1 of 8", page 7 "Step 8 of
// 8".
QString WalkthroughTourView::stepText() const {
    return QStringLiteral("Step %1 of %2").arg(m_page + 1).arg(pages().size());
}

void WalkthroughTourView::next() {
    if (m_page >= pages().size() - 1) return;
    ++m_page;
    showPage();
}

void WalkthroughTourView::back() {
    if (m_page <= 0) return;
    --m_page;
    showPage();
}

// QDialog::reject() is not called, so the dialog stays open until the handler has it closed.
// TourSheetHost does that with done(), which does not come back through here.
void WalkthroughTourView::reject() {
    // Leaving by Escape or the close button is leaving by "Skip"; the owner closes the sheet.
    if (m_onFinish) m_onFinish();
}

void WalkthroughTourView::showPage() {
    const TourPage& shown = pages().at(m_page);
    m_title->setText(shown.title);
    m_detail->setText(shown.detail);
    // Deleting a widget also takes it out of its layout, so the row is back to its two stretches
    // and index 1 is the middle again for the new illustration.
    delete m_preview;
    m_preview = new GuidePreview(shown.kind, m_title->parentWidget());
    m_preview->setMaximumWidth(Look::previewWidth);
    m_previewRow->insertWidget(1, m_preview, 100);
    m_back->setEnabled(m_page > 0);
    m_step->setText(stepText());
    // The same last-page test as in the button's click handler; the two must agree, or a button
    // reading "Next" would end the tour.
    m_forward->setText(m_page == pages().size() - 1 ? QStringLiteral("Get started") : QStringLiteral("Next"));
}

}  // namespace nubo
