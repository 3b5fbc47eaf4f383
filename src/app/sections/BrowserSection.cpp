/*
 * Shows the browser in two forms: a full page under a bar of controls, and a fixed-width compact
 * panel. Both build their own BrowserWorkspace widget on the same browser and views objects from
 * the app context. On the full page, the buttons that show or hide controls go through setState(),
 * which keeps two flags and brings the bar, divider, page, margins and floating button in line
 * with them.
 */
#include "app/sections/BrowserSection.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/SidebarModel.h"
#include "app/WorkspaceTopBar.h"
#include "browser/page/BrowserWorkspace.h"
#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int barHorizontal = 14;
    static constexpr int barVertical = 9;
    static constexpr int pagePadding = 10;
    static constexpr int restoreInset = 10;
    static constexpr int restorePadding = 12;
};

// The layout's two switches; neither is stored, a new window starts with both shown.
class BrowserLayout : public QWidget {
public:
    BrowserLayout(AppContext& app, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("browserLayout"));
        const Theme theme = Theme::of(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        m_bar = new QWidget(this);
        m_bar->setObjectName(QStringLiteral("browserControlsBar"));
        // The bar continues the window's chrome, where the sidebar toggles are drawn.
        m_bar->setAutoFillBackground(true);
        QPalette shade = m_bar->palette();
        shade.setColor(QPalette::Window, theme.color(Theme::Role::HeaderStart));
        m_bar->setPalette(shade);
        auto* row = new QHBoxLayout(m_bar);
        row->setContentsMargins(Look::barHorizontal, Look::barVertical, Look::barHorizontal, Look::barVertical);
        SidebarModel& navigation = app.navigation();
        row->addWidget(makeSidebarToggle(navigation, true, m_bar));
        row->addWidget(makeSidebarToggle(navigation, false, m_bar));
        auto* crumb = new QLabel(QStringLiteral("Nubo  /  Browser"), m_bar);
        crumb->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(theme.css(Theme::Role::ChromeText, 0.75)));
        row->addWidget(crumb);
        // The stretch takes the spare width, which keeps the buttons added after it at the right
        // end of the bar.
        row->addStretch(1);
        auto* crop = new QPushButton(QStringLiteral("Crop screen"), m_bar);
        setThemedSymbol(crop, QStringLiteral("crop.rotate"), Theme::Role::Text);
        AppActions& actions = app.actions();
        // Unlike the picker's request, the button leaves the picker alone.
        connect(crop, &QPushButton::clicked, &actions, &AppActions::captureScreen);
        row->addWidget(crop);
        m_tabsButton = new QPushButton(m_bar);
        m_tabsButton->setObjectName(QStringLiteral("browserTabsButton"));
        // Only the controls flag flips; the other is passed on as it stands, because setState()
        // always sets both.
        connect(m_tabsButton, &QPushButton::clicked, this, [this] { setState(!m_controlsVisible, m_chromeHidden); });
        row->addWidget(m_tabsButton);
        auto* fullScreen = new QPushButton(m_bar);
        setThemedSymbol(fullScreen, QStringLiteral("arrow.up.left.and.arrow.down.right"), Theme::Role::Text);
        fullScreen->setToolTip(QStringLiteral("Toggle full screen"));
        fullScreen->setAccessibleName(QStringLiteral("Toggle full screen"));
        connect(fullScreen, &QPushButton::clicked, this, [this] {
            QWidget* top = window();
            // window() is the top-level window around this page, and the click is ignored unless
            // that window is the active one.
            if (!top || !top->isActiveWindow()) return;
            // showNormal() clears a maximized state along with full screen, so the window returns
            // at its normal size.
            if (top->isFullScreen()) top->showNormal();
            else top->showFullScreen();
        });
        row->addWidget(fullScreen);
        auto* hideAll = new QPushButton(m_bar);
        setThemedSymbol(hideAll, QStringLiteral("eye.slash"), Theme::Role::Text);
        hideAll->setToolTip(QStringLiteral("Hide all browser controls"));
        hideAll->setAccessibleName(QStringLiteral("Hide all browser controls"));
        // Hiding everything also switches the tabs and address bar off. The restore button
        // switches both flags back, so tabs that were hidden before this click are shown again
        // afterwards.
        connect(hideAll, &QPushButton::clicked, this, [this] { setState(false, true); });
        row->addWidget(hideAll);
        column->addWidget(m_bar);
        m_divider = new QFrame(this);
        m_divider->setFrameShape(QFrame::HLine);
        column->addWidget(m_divider);

        m_pageHolder = new QWidget(this);
        auto* holder = new QVBoxLayout(m_pageHolder);
        // The false asks for the full form of the workspace; createPanel() passes true for the
        // compact one.
        m_page = new BrowserWorkspace(app.browser(), app.browserViews(), app.defaults(), false, m_pageHolder);
        // The tools row's "Hide tabs" hides the controls as the bar's switch does.
        connect(m_page, &BrowserWorkspace::hideControlsRequested, this, [this] { setState(false, m_chromeHidden); });
        holder->addWidget(m_page);
        column->addWidget(m_pageHolder, 1);

        // This button is a child of the page but is in no layout, so it can float over the
        // browser. placeRestore() gives it its size and position.
        m_restore = new QPushButton(QStringLiteral("Show browser controls"), this);
        m_restore->setObjectName(QStringLiteral("browserRestoreButton"));
        setThemedSymbol(m_restore, QStringLiteral("eye"), Theme::Role::Text);
        connect(m_restore, &QPushButton::clicked, this, [this] { setState(true, false); });
        // setState() uses the bar, divider, tabs button, page and restore button without null
        // checks, so it can run only after they have all been created.
        setState(true, false);
        followTheme(this, [this](const Theme& current) {
            m_restore->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 16px; padding: %2px; }")
                                         .arg(current.css(Theme::Role::Panel, 0.92))
                                         .arg(Look::restorePadding / 2));
            // The flags stay the same, but the call is needed: it redraws the tabs icon in the
            // current text colour and measures the restore button again under its new style.
            setState(m_controlsVisible, m_chromeHidden);
        });
    }

protected:
    // No layout moves the restore button, so it is placed again on each resize to keep its
    // distance from the right edge.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeRestore();
    }

private:
    // The single place where the two flags change. Every widget that depends on them is set on
    // each call, so a call with unchanged flags is a plain refresh.
    void setState(bool controlsVisible, bool chromeHidden) {
        m_controlsVisible = controlsVisible;
        m_chromeHidden = chromeHidden;
        const QColor text = Theme::current().color(Theme::Role::Text);
        // A single "&" in a button's text marks a keyboard mnemonic and is not drawn, so it is
        // escaped to stay visible in the label.
        m_tabsButton->setText(escapeMnemonics(controlsVisible ? QStringLiteral("Hide tabs & address bar")
                                                              : QStringLiteral("Show tabs & address bar")));
        m_tabsButton->setIcon(symbolIcon(controlsVisible ? QStringLiteral("rectangle.topthird.inset.filled")
                                                         : QStringLiteral("rectangle.topthird.inset"),
                                         text));
        m_bar->setVisible(!chromeHidden);
        m_divider->setVisible(!chromeHidden);
        m_page->setShowControls(controlsVisible);
        // The page has a margin only while both the bar and the controls are shown: (true, false)
        // gives 10, while (false, false) and (false, true) give 0 and let the page reach the
        // edges.
        const int padding = controlsVisible && !chromeHidden ? Look::pagePadding : 0;
        m_pageHolder->layout()->setContentsMargins(padding, padding, padding, padding);
        m_restore->setVisible(chromeHidden);
        placeRestore();
    }
    void placeRestore() {
        // The size has to be settled first, because the left edge is worked out from it: in a page
        // 800 wide, a button 180 wide goes to x = 800 - 180 - 10 = 610, y = 10.
        m_restore->adjustSize();
        m_restore->move(width() - m_restore->width() - Look::restoreInset, Look::restoreInset);
        // The page holder is a sibling that covers the same area, so the button is brought to the
        // front to stay visible and clickable.
        m_restore->raise();
    }

    QWidget* m_bar = nullptr;
    QFrame* m_divider = nullptr;
    QPushButton* m_tabsButton = nullptr;
    QWidget* m_pageHolder = nullptr;
    BrowserWorkspace* m_page = nullptr;
    QPushButton* m_restore = nullptr;
    bool m_controlsVisible = true;
    bool m_chromeHidden = false;
};

}  // namespace

SectionInfo BrowserSection::info() const {
    return {SidebarModel::browserSection, QStringLiteral("globe"), std::nullopt};
}

QWidget* BrowserSection::createPage(AppContext& app, QWidget* parent) { return new BrowserLayout(app, parent); }

// The panel gets no bar, divider or restore button. Its hide callback changes only the navigation
// model's visibility flag and does not touch the panel widget itself.
QWidget* BrowserSection::createPanel(AppContext& app, QWidget* parent) {
    SidebarModel& navigation = app.navigation();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("browserSidePanel"));
    panel->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 8, 4, 4);
    // The page's own hide button (compact form) closes the panel.
    column->addWidget(new BrowserWorkspace(app.browser(), app.browserViews(), app.defaults(), true, panel,
                                           [&navigation] { navigation.setBrowserSidePanelVisible(false); }),
                      1);
    return panel;
}

}  // namespace nubo
