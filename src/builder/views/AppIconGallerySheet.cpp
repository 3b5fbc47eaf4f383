/*
 * Offers a fixed list of symbols in a searchable grid and hands the chosen one to a callback. The
 * search text passes through icons() into a string list model, and the delegate paints a cell from
 * the model's string alone. A chosen cell and the "Auto-pick" button both end in pick(), which
 * reports the symbol and accepts the dialog. The cell width follows from the viewport's width, so
 * layOutGrid() runs at construction and again when the viewport is resized, and the delegate reads
 * its size back from the grid.
 */
#include "builder/views/AppIconGallerySheet.h"

#include "core/BuiltInCollections.h"
#include "ui/RowChoice.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace nubo {

namespace {

// A grid row is 54 + 8 = 62 pixels high, so the 390 pixels of the grid show six rows and the top
// of a seventh, a hint that it scrolls.
struct Look {
    static constexpr int width = 640;
    static constexpr int height = 560;
    static constexpr int inset = 20;
    static constexpr int spacing = 12;
    static constexpr int gridHeight = 390;
    static constexpr int columns = 8;
    static constexpr int gap = 8;
    static constexpr int cellHeight = 54;
    static constexpr double cornerRadius = 11;
    static constexpr int symbolPixels = 30;   // a 23-point symbol
    static constexpr double selectedFill = 0.16;
    static constexpr double fill = 0.045;
    static constexpr int titlePoints = 17;
};

// One cell: the symbol in purple on a rounded tile, edged when it is the app's symbol
// and outlined where the keyboard is.
class IconCellDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's parent as well as its source of the cell size, so m_view stays
    // valid as long as the delegate lives.
    IconCellDelegate(QString selected, QListView* view)
        : QStyledItemDelegate(view), m_selected(std::move(selected)), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString symbol = index.data().toString();
        // Compared by name: when the app's symbol is not among those shown, no cell is edged.
        const bool selected = symbol == m_selected;
        const QColor purple = Theme::of(option.widget).named(AccentColor::purple);
        // Half the gap comes off each side, so two neighbouring tiles stand 8 pixels apart and a
        // 62-pixel row holds a 54-pixel tile.
        const QRectF tile = QRectF(option.rect).adjusted(Look::gap / 2.0, Look::gap / 2.0, -Look::gap / 2.0,
                                                         -Look::gap / 2.0);
        // The view uses one painter for many cells; without the restore at the end, font, pen and
        // antialiasing would leak into the next one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(tile, Look::cornerRadius, Look::cornerRadius);
        QColor fill = purple;
        fill.setAlphaF(float(selected ? Look::selectedFill : Look::fill));
        painter->fillPath(shape, fill);
        if (selected) painter->strokePath(shape, QPen(purple, 1));
        painter->setFont(symbolFont(Look::symbolPixels));
        painter->setPen(purple);
        painter->drawText(tile, Qt::AlignCenter, symbolGlyph(symbol));
        paintRowFocus(painter, option, tile, Look::cornerRadius);
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem&,
                   const QModelIndex& index) override {
        // The cell draws just the glyph, so the tip is where the symbol's name can be read. Where
        // there is no cell the text is empty, and an empty text hides the tip.
        QToolTip::showText(event->globalPos(), index.data().toString(), view);
        return true;
    }

    // A cell fills its place in the grid; the gap is drawn inside it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_view->gridSize(); }

private:
    QString m_selected;
    QListView* m_view;
};

}  // namespace

AppIconGallerySheet::AppIconGallerySheet(const QString& appName, const QString& selected, OnPick onPick,
                                         QWidget* parent)
    : QDialog(parent), m_appName(appName), m_selected(selected), m_onPick(std::move(onPick)) {
    setWindowTitle(QStringLiteral("Choose an app icon"));
    setFixedSize(Look::width, Look::height);
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(titleText(QStringLiteral("Choose an app icon"), this, Look::titlePoints));
    // The number 100 is written into this text and into the search field's, not counted from the
    // list, so the texts have to follow when the list changes.
    titles->addWidget(secondaryText(QStringLiteral("100 curated symbols · icons update on the app card and tab."), this));
    header->addLayout(titles, 1);
    auto* autoPick = new QPushButton(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::OnAccent)),
                                     QStringLiteral("Auto-pick"), this);
    autoPick->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 5px 12px; border-radius: 6px; }")
                                .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    header->addWidget(autoPick, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search 100 icons…"));
    m_search->setAccessibleName(QStringLiteral("Search 100 icons…"));
    m_search->setFocus();   // typing searches at once, rather than landing on "Auto-pick"
    column->addWidget(m_search);

    // A view over a model: cells are drawn as they come into view, not built as widgets.
    m_model = new QStringListModel(icons(QString()), this);
    m_grid = new QListView(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("Icons"));
    m_grid->setItemDelegate(new IconCellDelegate(selected, m_grid));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    // Lets the view measure one cell and use its size for the others.
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    // The scroll bar stays even when a search leaves a few symbols; if it came and went, the
    // viewport's width and with it the columns would shift while typing.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFixedHeight(Look::gridHeight);
    // The filter sits on the viewport because the viewport's width, without the scroll bar, is
    // what the columns are computed from.
    m_grid->viewport()->installEventFilter(this);
    column->addWidget(m_grid);

    auto* footer = new QHBoxLayout;
    auto* current = secondaryText(QStringLiteral("Selected: ") + selected, this, 0.85);
    current->setObjectName(QStringLiteral("selected"));
    current->setWordWrap(false);
    footer->addWidget(current, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    footer->addWidget(close);
    column->addLayout(footer);
    column->addStretch(1);

    // A changed query replaces the model's whole list, starting again from the full set, so
    // deleting letters brings symbols back.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& query) { m_model->setStringList(icons(query)); });
    chooseRowsBy(m_grid, [this](const QModelIndex& index) { pick(index.data().toString()); });
    // The symbol is derived from the app's name alone; the search and the present selection play
    // no part. Should the answer be empty, pick() ignores it and the sheet stays open.
    connect(autoPick, &QPushButton::clicked, this, [this] { pick(automaticAppIcon(m_appName)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layOutGrid();
}

QStringList AppIconGallerySheet::icons(const QString& query) {
    if (query.isEmpty()) return wexaAppIconSymbols();
    QStringList kept;
    for (const QString& symbol : wexaAppIconSymbols())
        if (symbol.contains(query, Qt::CaseInsensitive)) kept << symbol;
    return kept;
}

QStringList AppIconGallerySheet::shownIcons() const { return m_model->stringList(); }

void AppIconGallerySheet::pick(const QString& symbol) {
    // A second activation before the sheet has closed is dropped here. The flag is set ahead of
    // the callback, so a callback that leads back here cannot report twice.
    if (m_picked || symbol.isEmpty()) return;
    m_picked = true;
    if (m_onPick) m_onPick(symbol);
    accept();
}

bool AppIconGallerySheet::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it is passed on below, and the viewport still handles its own
    // resize.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize) layOutGrid();
    return QDialog::eventFilter(watched, event);
}

void AppIconGallerySheet::layOutGrid() {
    // Eight equal columns across whatever width the scroll bar leaves.
    const int width = m_grid->viewport()->width();
    // The division rounds down so that eight cells always fit: a width of 590 gives cells of 73,
    // using 584 and leaving 6 over, while 74 would need 592 and push the eighth into the next row.
    // The lower bound of 10 + 8 keeps a tile 10 pixels wide while the viewport has no real width
    // yet.
    const int cell = std::max(10 + Look::gap, width / Look::columns);
    m_grid->setGridSize(QSize(cell, Look::cellHeight + Look::gap));
}

}  // namespace nubo
