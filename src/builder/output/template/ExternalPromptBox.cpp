/*
 * Builds the collapsible prompt group and keeps it in step with the editor state, which holds both
 * the open flag and the prompt text. Clicks and typing are written to the state, and the state's
 * changed signal leads to refresh, which sets the widgets from it. The handlers compare with the
 * state before they edit, so a widget set by refresh doesn't start another edit. Text typed by
 * hand lasts until the group is opened again or one of the two buttons rebuilds the prompt.
 */
#include "builder/output/template/ExternalPromptBox.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/output/template/ExternalAIPrompt.h"
#include "ui/SheetLook.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

constexpr int titlePointSize = 15;
// The prompt box keeps this height whatever the length of the text; a longer prompt scrolls inside
// it.
constexpr int editorHeight = 210;
constexpr int siteSpacing = 7;
constexpr int symbolSize = 16;

}  // namespace

ExternalPromptBox::ExternalPromptBox(AIUtilityBuilderState& state, const BuilderEditorHost&, QWidget* parent)
    : QWidget(parent), m_state(state) {
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The title wraps in a narrow column; the symbol beside it and the title both open the group.
    const QString title = QStringLiteral("Copy prompt for another AI · no Nubo generation call");
    auto* headerRow = new QHBoxLayout;
    m_header = new QToolButton(this);
    m_header->setIcon(symbolIcon(QStringLiteral("doc.text.magnifyingglass"), theme.color(Theme::Role::BrandInk), symbolSize));
    // The button shows only a symbol, so the title is given to screen readers here.
    m_header->setAccessibleName(title);
    m_header->setAutoRaise(true);
    m_header->setCheckable(true);
    m_header->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_title = new QLabel(title, this);
    m_title->setWordWrap(true);
    m_title->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter.
    m_title->installEventFilter(this);
    QFont font = m_title->font();
    font.setPointSize(titlePointSize);
    font.setBold(true);
    m_title->setFont(font);
    headerRow->addWidget(m_header, 0, Qt::AlignTop);
    headerRow->addWidget(m_title, 1);
    column->addLayout(headerRow);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    auto* rebuild = new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise"), theme.color(Theme::Role::Text), symbolSize),
                                    QStringLiteral("Refresh from setup"), m_content);
    auto* copy = new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), theme.color(Theme::Role::OnAccent), symbolSize),
                                 QStringLiteral("Copy complete prompt"), m_content);
    copy->setStyleSheet(prominentButtonStyle(copy));
    buttons->addWidget(rebuild);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    content->addLayout(buttons);

    m_prompt = new QPlainTextEdit(m_content);
    m_prompt->setAccessibleName(QStringLiteral("External AI prompt"));
    m_prompt->setFont(builderEditorWidgets::monospaced(m_prompt->font()));
    m_prompt->setFixedHeight(editorHeight);
    m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }").arg(theme.css(Theme::Role::Brand)));
    content->addWidget(m_prompt);

    auto* sites = new QScrollArea(m_content);
    sites->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off, the row of sites takes no extra height; the wheel helper below is
    // what moves it sideways in a narrow window.
    sites->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sites->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(sites);
    sites->setWidgetResizable(true);
    auto* strip = new QWidget(sites);
    auto* siteRow = new QHBoxLayout(strip);
    siteRow->setContentsMargins(0, 0, 0, 0);
    siteRow->setSpacing(siteSpacing);
    for (const auto& site : externalAIPrompt::sites()) {
        auto* button = new QPushButton(site.name, strip);
        QFont small = button->font();
        // A 10 point font becomes 8.5 points.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        button->setFont(small);
        // The address is copied into the handler, so the click doesn't depend on the loop
        // variable.
        connect(button, &QPushButton::clicked, this, [url = site.url] { externalAIPrompt::openWexaBrowser(url); });
        siteRow->addWidget(button);
    }
    siteRow->addStretch(1);
    sites->setWidget(strip);
    // The height comes from the finished strip, so this has to follow the loop that adds the
    // buttons.
    sites->setFixedHeight(strip->sizeHint().height());
    content->addWidget(sites);
    content->addWidget(secondaryText(
        QStringLiteral("Nubo prepares the prompt and opens the chosen provider in its built-in Browser. Paste the "
                       "prompt there; enter each listed media shortcut in that same prompt composer to attach its "
                       "reference file. Provider billing and availability are separate."),
        m_content, 0.85));
    column->addWidget(m_content);

    // Also fires when refresh calls setChecked. The flag then already equals the state's, and the
    // comparison ends the round trip.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        if (open != m_state.values().showExternalPrompt)
            m_state.edit([open](BuilderEditorValues& v) { v.showExternalPrompt = open; });
    });
    connect(rebuild, &QPushButton::clicked, this, [this] { externalAIPrompt::refreshExternalPrompt(m_state); });
    connect(copy, &QPushButton::clicked, this, [this] { externalAIPrompt::copyExternalPrompt(m_state); });
    // Also fires when the text is set by the program. Without the comparison, each refresh that
    // changed the text would edit the state again.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_prompt->toPlainText();
        if (text != m_state.values().externalPrompt)
            m_state.edit([&](BuilderEditorValues& v) { v.externalPrompt = text; });
    });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &ExternalPromptBox::refresh);
    // Called once by hand, after the connections, so a group that is already open in the state
    // gets its prompt and its visibility at once.
    refresh();
}

// A click on the title is passed to the header button, so both take the same path through toggled.
// The event still goes on to the base class and is not swallowed here.
bool ExternalPromptBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease) m_header->click();
    return QWidget::eventFilter(watched, event);
}

void ExternalPromptBox::refresh() {
    const auto& v = m_state.values();
    // Opening the group builds the prompt afresh from the setup.
    if (v.showExternalPrompt && !m_wasOpen) {
        // Set before the rebuild, because the rebuild edits the state and its changed signal can
        // call refresh again. With the flag still false, that inner call would rebuild once more,
        // and so on without end.
        m_wasOpen = true;
        externalAIPrompt::refreshExternalPrompt(m_state);
    }
    // Closing the group resets the flag, so the next opening counts as new.
    m_wasOpen = v.showExternalPrompt;
    m_header->setChecked(v.showExternalPrompt);
    m_content->setVisible(v.showExternalPrompt);
    builderEditorWidgets::showText(m_prompt, v.externalPrompt);
}

}  // namespace nubo
