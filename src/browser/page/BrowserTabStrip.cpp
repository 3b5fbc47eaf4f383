#include "browser/page/BrowserTabStrip.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "core/BuiltInCollections.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <utility>

namespace nubo {

namespace {

struct Look {
    static constexpr int stripSpacing = 7;
    static constexpr int runSpacing = 5;
    static constexpr int cellSpacing = 3;
    static constexpr int height = 34;
    static constexpr int groupTrail = 3;
    // Buttons draw the symbols at the size they were drawn for, not scaled to
    // the style's default icon size.
    static constexpr int iconSize = 12;
    static constexpr int smallIconSize = 10;
    static constexpr int addIconSize = 14;
    // Room kept beside a tab scrolled into view, so the next one peeks in.
    static constexpr int revealMargin = 24;
};

QColor groupColor(const Theme& theme, const QString& group) {
    static constexpr AccentColor palette[] = {AccentColor::purple, AccentColor::blue, AccentColor::green,
                                              AccentColor::orange, AccentColor::pink, AccentColor::teal};
    return theme.named(palette[BrowserWorkspaceModel::groupColorIndex(group)]);
}

// A filled capsule behind a run header or a tab. Painted rather than styled:
// a style sheet per cell makes a strip of hundreds of tabs slow to rebuild.
class Capsule : public QWidget {
public:
    Capsule(const QColor& fill, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    QColor m_fill;
};

QToolButton* plainButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

BrowserTabStrip::BrowserTabStrip(BrowserWorkspaceModel& model, QWidget* parent)
    : QScrollArea(parent), m_model(model) {
    setObjectName(QStringLiteral("browserTabStrip"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFixedHeight(Look::height);
    // See-through without a style sheet: one would give the strip a transparent
    // window colour, which reads as a dark theme and draws the icons in light ink.
    viewport()->setAutoFillBackground(false);
    scrollSidewaysWithWheel(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("browserTabRow"));
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_add = plainButton(row);
    m_add->setToolTip(QStringLiteral("New tab"));
    m_add->setAccessibleName(QStringLiteral("New tab"));
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.state().newTab(WexaBrowserTabs::homeURL); });
    setWidget(row);
    connect(&m_model.state(), &WexaBrowserTabs::workspaceChanged, this, &BrowserTabStrip::rebuild);
    // Every cell's look names the ink it was drawn with: a new theme remakes them.
    followTheme(this, [this](const Theme&) { rebuild(); });
}

QWidget* BrowserTabStrip::reuse(QHash<QString, Part>& kept, const QString& id, const QString& look,
                                const std::function<QWidget*()>& make) {
    Part part = m_parts.take(id);
    if (!part.widget || part.look != look) {
        if (part.widget) retire(part.widget);
        part = {make(), look};
    }
    kept.insert(id, part);
    return part.widget;
}

void BrowserTabStrip::retire(QWidget* widget) {
    // Deleted later: the click that rebuilt the strip may still be running in it.
    widget->hide();
    widget->deleteLater();
}

void BrowserTabStrip::rebuild() {
    // The application's theme: a hidden page's own palette may still be the old one.
    const Theme theme = Theme::current();
    const QString textColor = theme.color(Theme::Role::Text).name(QColor::HexArgb);
    if (textColor != m_iconColor) {
        // Drawn once per theme rather than once per tab.
        m_iconColor = textColor;
        m_icons = {symbolIcon(QStringLiteral("house.fill"), theme.color(Theme::Role::Text), Look::iconSize),
                   symbolIcon(QStringLiteral("ellipsis.circle"), theme.color(Theme::Role::SecondaryText), Look::iconSize),
                   symbolIcon(QStringLiteral("xmark"), theme.color(Theme::Role::SecondaryText), Look::smallIconSize)};
        m_add->setIcon(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::Text), Look::addIconSize));
        m_add->setIconSize(QSize(Look::addIconSize, Look::addIconSize));
    }
    // Only cells whose look changed are made again; the rest keep their widgets
    // and are only placed anew, so selecting a tab among hundreds stays cheap.
    while (QLayoutItem* item = m_row->takeAt(0)) delete item;
    QHash<QString, Part> kept;
    const QString selected = m_model.state().selectedID();
    bool firstRun = true;
    for (const auto& run : m_model.tabRuns()) {
        if (!firstRun) m_row->addSpacing(Look::stripSpacing);
        firstRun = false;
        bool firstInRun = true;
        const auto place = [&](QWidget* widget) {
            if (!firstInRun) m_row->addSpacing(Look::runSpacing);
            firstInRun = false;
            m_row->addWidget(widget);
            widget->show();
        };
        if (!run.group.isEmpty())
            place(reuse(kept, QStringLiteral("group:") + run.group,
                        textColor + (run.collapsed ? QStringLiteral("|c") : QStringLiteral("|o")),
                        [&] { return header(run.group, run.collapsed); }));
        if (!run.collapsed)
            for (const auto& tab : run.tabs) {
                const QString look = textColor + QLatin1Char('|') + run.group + QLatin1Char('|') +
                                     (tab.id == selected ? QStringLiteral("s|") : QStringLiteral("-|")) + tab.title;
                place(reuse(kept, QStringLiteral("tab:") + tab.id, look, [&] { return cell(tab, run.group); }));
            }
        if (!run.group.isEmpty()) m_row->addSpacing(Look::groupTrail);
    }
    m_row->addSpacing(Look::stripSpacing);
    m_row->addWidget(m_add);
    m_row->addStretch(1);
    for (const Part& part : std::as_const(m_parts)) retire(part.widget);
    const QString selectedLook = m_parts.value(QStringLiteral("tab:") + selected).look;
    m_parts = std::move(kept);

    // Scrolled when the selection moves, a tab comes or the selected tab's cell
    // is remade (a new title changes its width); not for changes elsewhere, so
    // the part of the row the person scrolled to stays put while other tabs load.
    const qsizetype tabCount = m_model.state().tabs().size();
    const bool added = m_tabCount >= 0 && tabCount > m_tabCount;
    m_tabCount = tabCount;
    const bool remade = m_parts.value(QStringLiteral("tab:") + selected).look != selectedLook;
    if (!added && !remade && selected == m_revealedID) return;
    if (isVisible()) reveal(added);
    else m_revealAdded = m_revealAdded || added;
}

void BrowserTabStrip::reveal(bool added) {
    m_revealedID = m_model.state().selectedID();
    QWidget* cell = m_parts.value(QStringLiteral("tab:") + m_revealedID).widget;
    // The last tab takes the new-tab button along: a title that grows as its
    // page loads would push the button out again.
    QWidget* last = nullptr;
    for (int i = m_row->indexOf(m_add) - 1; i >= 0 && !last; --i) last = m_row->itemAt(i)->widget();
    if (added || (cell && cell == last)) scrollStripTo(this, m_add);
    if (cell) scrollStripTo(this, cell, Look::revealMargin);
}

void BrowserTabStrip::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    reveal(std::exchange(m_revealAdded, false));
}

void BrowserTabStrip::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (isVisible()) reveal(false);
}

QWidget* BrowserTabStrip::header(const QString& group, bool collapsed) {
    const Theme theme = Theme::current();
    const QColor color = groupColor(theme, group);
    QColor fill = color;
    fill.setAlphaF(0.13);
    auto* capsule = new Capsule(fill, widget());
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(6, 0, 6, 0);
    auto* button = plainButton(capsule);
    button->setObjectName(QStringLiteral("browserGroupHeader"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);   // the chevron after the name
    button->setIcon(symbolIcon(collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                               theme.color(Theme::Role::Text), Look::smallIconSize));
    button->setIconSize(QSize(Look::smallIconSize, Look::smallIconSize));
    button->setText(QStringLiteral("● ") + escapeMnemonics(isolatedText(group)));
    button->setAccessibleName(isolatedText(group));
    button->setProperty("collapsed", collapsed);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
    connect(button, &QToolButton::clicked, this, [this, group] { m_model.state().toggleGroup(group); });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QToolButton::customContextMenuRequested, this, [this, button, group](const QPoint& at) {
        QMenu menu(button);
        fillGroupMenu(&menu, group);
        menu.exec(button->mapToGlobal(at));
    });
    row->addWidget(button);
    return capsule;
}

QWidget* BrowserTabStrip::cell(const WexaBrowserTab& tab, const QString& group) {
    const Theme theme = Theme::current();
    const bool selected = tab.id == m_model.state().selectedID();
    QColor fill;
    if (group.isEmpty()) {
        fill = selected ? theme.named(AccentColor::purple) : theme.color(Theme::Role::SecondaryText);
        fill.setAlphaF(selected ? 0.17 : 0.08);
    } else {
        fill = groupColor(theme, group);
        fill.setAlphaF(selected ? 0.22 : 0.08);
    }
    auto* frame = new Capsule(fill, widget());
    frame->setObjectName(QStringLiteral("browserTabCell"));
    frame->setProperty("tabID", tab.id);
    frame->setProperty("selected", selected);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(Look::cellSpacing);

    const bool isHome = tab.id == WexaBrowserTabs::homeTabID;
    auto* select = plainButton(frame);
    select->setObjectName(QStringLiteral("browserTabTitle"));
    select->setToolButtonStyle(isHome ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    if (isHome) {
        select->setIcon(m_icons.home);
        select->setIconSize(QSize(Look::iconSize, Look::iconSize));
    }
    const int width = m_model.compact() ? compactTitleWidth : titleWidth;
    // A page names its own tab, as long as it likes: only what fits is measured.
    // A page's title is its characters: an "&" in it makes no Alt key.
    select->setText(escapeMnemonics(ElidedLabel::elidedText(tab.title, select->font(), width, 1)));
    select->setToolTip(ElidedLabel::toolTipText(tab.title));
    select->setAccessibleName(isolatedText(tab.title));
    const QString id = tab.id;
    connect(select, &QToolButton::clicked, this, [this, id] { m_model.state().select(id); });
    row->addWidget(select);

    auto* more = plainButton(frame);
    more->setObjectName(QStringLiteral("browserTabMenu"));
    more->setIcon(m_icons.more);
    more->setIconSize(QSize(Look::iconSize, Look::iconSize));
    more->setToolTip(QStringLiteral("Tab options"));
    more->setAccessibleName(QStringLiteral("Tab options"));
    // Made when it opens, so a strip of many tabs builds no menus it does not show.
    connect(more, &QToolButton::clicked, this, [this, more, id] {
        QMenu menu(more);
        fillTabMenu(&menu, id);
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(more);

    if (!isHome) {
        auto* close = plainButton(frame);
        close->setObjectName(QStringLiteral("browserTabClose"));
        close->setIcon(m_icons.close);
        close->setIconSize(QSize(Look::smallIconSize, Look::smallIconSize));
        close->setToolTip(QStringLiteral("Close tab"));
        close->setAccessibleName(QStringLiteral("Close tab"));
        connect(close, &QToolButton::clicked, this, [this, id] { m_model.state().close(id); });
        row->addWidget(close);
    }
    return frame;
}

void BrowserTabStrip::fillGroupMenu(QMenu* menu, const QString& group) {
    menu->clear();
    menu->addAction(QStringLiteral("Rename group"), this, [this, group] { m_model.beginRenameGroup(group); });
    menu->addAction(symbolIcon(QStringLiteral("rectangle.3.group"), Theme::current().color(Theme::Role::Text)),
                    QStringLiteral("Ungroup tabs"), this, [this, group] { m_model.ungroup(group); });
}

void BrowserTabStrip::fillTabMenu(QMenu* menu, const QString& id) {
    menu->clear();
    if (!m_model.groupOf(id).isEmpty())
        menu->addAction(QStringLiteral("Remove from group"), this, [this, id] { m_model.removeFromGroup(id); });
    QMenu* add = menu->addMenu(QStringLiteral("Add to group"));
    for (const auto& name : m_model.state().orderedGroups())
        if (!name.isEmpty()) add->addAction(escapeMnemonics(name), this, [this, id, name] { m_model.state().assignGroup(id, name); });
    menu->addAction(symbolIcon(QStringLiteral("plus"), Theme::current().color(Theme::Role::Text)),
                    QStringLiteral("New group…"), this, [this, id] { m_model.beginNewGroup(id); });
}

}  // namespace nubo
