/*
 * Shows the reference templates of an AI draft as a strip of removable chips, under a button that
 * opens a popup of samples and an own-files entry. Clicks don't touch the widgets directly: they
 * edit the shared builder state or call the referenceTemplates functions on it, and the state's
 * changed signal brings refresh(), which redraws the chips and shows or hides the popup. The
 * popup's visibility lives in two places, the flag showReferenceMenu and the widget itself, so
 * ReferenceMenu writes the flag back when it closes on its own.
 */
#include "builder/output/template/ReferenceTemplatesRow.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/template/ReferenceTemplates.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"
#include "ui/SheetLook.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

constexpr int menuWidth = 300;
constexpr int chipNameWidth = 180;
constexpr int symbolSize = 16;
// Two other measures derive from this one: the strip is 6 pixels taller, 36, and the chip's corner
// radius is half of it, 15, which rounds the ends fully.
constexpr int chipHeight = 30;

// The menu is a popup: a click elsewhere closes it, and the state follows.
class ReferenceMenu : public QFrame {
public:
    ReferenceMenu(AIUtilityBuilderState& state, QWidget* parent)
        : QFrame(parent, Qt::Popup), m_state(state) {
        // A click on the menu's own button closes it and must not open it again.
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    // Runs whichever way the popup hides: a click elsewhere, Escape, the own-files entry or
    // refresh(). In the last case the flag is already off, and the test keeps the hide from
    // starting another edit in the middle of a refresh.
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        if (m_state.values().showReferenceMenu)
            m_state.edit([](BuilderEditorValues& v) { v.showReferenceMenu = false; });
    }

private:
    AIUtilityBuilderState& m_state;
};

}  // namespace

// The chip layout and the menu have to exist before the closing refresh(), which reads both. State
// and host are held by reference, so both must outlive this row.
ReferenceTemplatesRow::ReferenceTemplatesRow(AIUtilityBuilderState& state, const BuilderEditorHost& host,
                                             QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_add = new QPushButton(QStringLiteral("Add template reference…"), this);
    m_add->setIcon(symbolIcon(QStringLiteral("doc.text.magnifyingglass"), theme.color(Theme::Role::BrandInk), symbolSize));
    column->addWidget(m_add, 0, Qt::AlignLeft);
    column->addWidget(secondaryText(
        QStringLiteral("Use a sample invoice, purchase order, quote, or your own template as a visual guide for AI."),
        this));
    m_chipArea = new QScrollArea(this);
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars are off, so the wheel is the way to chips that don't fit the width.
    scrollSidewaysWithWheel(m_chipArea);
    m_chipArea->setWidgetResizable(true);
    m_chipArea->setFixedHeight(chipHeight + 6);
    auto* strip = new QWidget(m_chipArea);
    m_chips = new QHBoxLayout(strip);
    m_chips->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and keeps the chips at the left; rebuildChips() adds it
    // anew after clearing the layout.
    m_chips->addStretch(1);
    m_chipArea->setWidget(strip);
    column->addWidget(m_chipArea);
    m_menu = buildMenu();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(m_add, &QPushButton::clicked, this, [this] {
        // The click flips the flag and nothing else; refresh() then places and shows the popup, or
        // hides it.
        m_state.edit([](BuilderEditorValues& v) { v.showReferenceMenu = !v.showReferenceMenu; });
    });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &ReferenceTemplatesRow::refresh);
    refresh();
}

QWidget* ReferenceTemplatesRow::referenceTemplateMenu() const { return m_menu; }

// The constructor builds the popup once and refresh() merely shows and hides it, so the list of
// samples is read a single time.
QFrame* ReferenceTemplatesRow::buildMenu() {
    const Theme theme = Theme::of(this);
    auto* menu = new ReferenceMenu(m_state, this);
    menu->setFixedWidth(menuWidth);
    menu->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(menu);
    column->addWidget(titleText(QStringLiteral("Add an AI reference"), menu, 13));
    const auto flatButton = [&](const QString& title, const QString& symbol) {
        auto* button = new QPushButton(symbolIcon(symbol, theme.color(Theme::Role::BrandInk), symbolSize), title, menu);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        column->addWidget(button);
        return button;
    };
    for (const auto& sample : referenceTemplates::samples()) {
        // The resource name is captured by value because the click comes long after the loop.
        // Closing the popup is left to addBundledReference, through the flag.
        connect(flatButton(sample.title, QStringLiteral("doc.text.fill")), &QPushButton::clicked, this,
                [this, resource = sample.resource] {
                    referenceTemplates::addBundledReference(m_state, m_host.attachmentDirectory, resource);
                });
    }
    auto* divider = new QFrame(menu);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    connect(flatButton(QStringLiteral("Choose my own template files…"), QStringLiteral("folder")),
            &QPushButton::clicked, this, [this] {
                // The host's chooser goes first; without one the dialog chooser on the stack
                // serves, which lives long enough because it is used within this handler alone.
                DialogFileChooser dialogs(window());
                FileChooser& chooser = m_host.fileChooser ? *m_host.fileChooser : dialogs;
                // The dialog takes the focus: the popup would close under it.
                m_menu->hide();
                referenceTemplates::chooseReferenceTemplates(m_state, m_host.attachmentDirectory, chooser);
            });
    auto* caption = secondaryText(QStringLiteral("Images and PDF pages guide layout; PDF and Word text is also "
                                                 "supplied to AI. Up to 5 files."),
                                  menu);
    caption->setWordWrap(true);
    column->addWidget(caption);
    return menu;
}

// Makes one chip, parented to the strip inside the scroll area. The remove button captures the
// full path by value, since that is what removeReference looks for; the chip itself shows just the
// file name.
QWidget* ReferenceTemplatesRow::chip(const QString& path) {
    const Theme theme = Theme::of(this);
    auto* chip = new QFrame(m_chipArea->widget());
    chip->setObjectName(QStringLiteral("referenceChip"));
    QColor tint = theme.color(Theme::Role::Brand);
    tint.setAlphaF(0.12);
    // The selector names the chip's object name, so the tint stays off the labels and the button
    // inside it, which a bare rule would reach too.
    chip->setStyleSheet(QStringLiteral("#referenceChip { background: rgba(%1, %2, %3, %4); border-radius: %5px; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alphaF())
                            .arg(chipHeight / 2));
    chip->setFixedHeight(chipHeight);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 2, 6, 2);
    auto* symbol = new QLabel(chip);
    symbol->setPixmap(symbolIcon(QStringLiteral("doc.text.image"), theme.color(Theme::Role::BrandInk), 14).pixmap(14));
    auto* name = new ElidedLabel(QFileInfo(path).fileName(), chip);
    name->setMaximumWidth(chipNameWidth);
    auto* remove = new QToolButton(chip);
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::SecondaryText), 14));
    remove->setAccessibleName(QStringLiteral("Remove ") + isolatedText(QFileInfo(path).fileName()));
    connect(remove, &QToolButton::clicked, this,
            [this, path] { referenceTemplates::removeReference(m_state, path); });
    row->addWidget(symbol);
    row->addWidget(name);
    row->addWidget(remove);
    return chip;
}

void ReferenceTemplatesRow::rebuildChips() {
    // A chip's own remove button starts this: clearRows deletes it later.
    clearRows(m_chips);
    // The chips follow the order of the stored paths, which is the order in which the references
    // were added.
    for (const QString& path : m_shownPaths) m_chips->addWidget(chip(path));
    m_chips->addStretch(1);
}

void ReferenceTemplatesRow::refresh() {
    const auto& v = m_state.values();
    // Comparing with the last paths shown keeps the chips, and any keyboard focus on them, through
    // the many state changes that have nothing to do with references.
    if (v.referenceTemplatePaths != m_shownPaths) {
        m_shownPaths = v.referenceTemplatePaths;
        rebuildChips();
    }
    m_chipArea->setVisible(!m_shownPaths.isEmpty());
    // Flag and widget are compared, so a refresh while both agree does nothing. The popup is a
    // window of its own and needs global coordinates: the point below the button's left corner,
    // taken anew each time since the window may have moved.
    if (v.showReferenceMenu && !m_menu->isVisible()) {
        m_menu->adjustSize();
        m_menu->move(m_add->mapToGlobal(QPoint(0, m_add->height())));
        m_menu->show();
    } else if (!v.showReferenceMenu && m_menu->isVisible()) {
        m_menu->hide();
    }
}

}  // namespace nubo
