/*
 * Shows one builder command as a card with a header and one of three bodies: busy, result or form.
 * The widgets are built once and hold no state of their own: user input goes into the model, and
 * the model's changed signal brings refresh, which copies the model back into the widgets. Only
 * the slot rows and the share menu are rebuilt, the rows when the command's key or the stored
 * records change, the menu on each refresh. Generating, pasting, writing the clipboard and taking
 * the keyboard are left to the caller's actions, each tested before it is called.
 */
#include "builder/commands/BuilderShortcutCommandCard.h"

#include "core/DB.h"
#include "core/FileReferences.h"
#include "ui/DesktopOpen.h"
#include "ui/Mnemonics.h"
#include "ui/ShareMenu.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

struct Look {
    static constexpr int nameColumn = 105;
    static constexpr int padding = 10;
    static constexpr int radius = 12;
};

const QString collectionKind = QStringLiteral("collection");

// Plain text format keeps typed values and record names from being read as markup. The extra style
// comes last, so it can override the size set here, as the result status does with 12px.
QLabel* smallLabel(const QString& text, Role role, const QString& extra = {}) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; %2").arg(Theme::light().css(role), extra));
    return label;
}

QPushButton* prominentButton(const QString& title, const QString& symbol) {
    auto* button = new QPushButton(symbolIcon(symbol, Theme::light().color(Role::OnAccent), 14), title);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; border-radius: 8px; "
                                         "padding: 5px 12px; } QPushButton:disabled { background: %3; }")
                              .arg(Theme::light().css(Role::Brand), Theme::light().css(Role::OnAccent),
                                   Theme::light().css(Role::SecondaryText, 0.5)));
    return button;
}

}  // namespace

BuilderShortcutCommandCard::BuilderShortcutCommandCard(const DB& db, Actions actions, QWidget* parent)
    : QFrame(parent), m_db(db), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("builderCommandCard"));
    // The selector names this object because QLabel is a QFrame too: without the name, each label
    // in the card would get the background and border as well. It must match the object name set
    // above.
    setStyleSheet(QStringLiteral("QFrame#builderCommandCard { background: %1; border-radius: %2px; border: 1px solid %3; }")
                      .arg(Theme::light().css(Role::Panel, 0.92))
                      .arg(Look::radius)
                      .arg(Theme::light().css(Role::Accent, 0.3)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* wand = new QLabel(symbolGlyph(QStringLiteral("wand.and.stars")));
    wand->setFont(symbolFont(16));
    wand->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::light().css(Role::Accent)));
    header->addWidget(wand);
    m_app = new QLabel;
    m_app->setObjectName(QStringLiteral("builderAppName"));
    m_app->setTextFormat(Qt::PlainText);
    m_app->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(Theme::light().css(Role::PickerText)));
    header->addWidget(m_app);
    header->addStretch(1);
    m_values = smallLabel({}, Role::SecondaryText);
    m_values->setObjectName(QStringLiteral("builderTypedValues"));
    // Undoes the wrapping that smallLabel turns on, so the typed values stay on one line of the
    // header.
    m_values->setWordWrap(false);
    header->addWidget(m_values);
    column->addLayout(header);

    m_busy = new QWidget;
    auto* busy = new QHBoxLayout(m_busy);
    busy->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar;
    // An empty range makes the bar show movement without a percentage.
    progress->setRange(0, 0);
    progress->setFixedSize(40, 6);
    progress->setTextVisible(false);
    busy->addWidget(progress);
    m_busyText = new QLabel;
    m_busyText->setObjectName(QStringLiteral("builderBusyText"));
    // Most UI fonts draw digits at one width, so the count does not jiggle.
    busy->addWidget(m_busyText, 1);
    column->addWidget(m_busy);

    m_result = new QWidget;
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    m_resultStatus = smallLabel({}, Role::PickerText, QStringLiteral("font-size: 12px;"));
    m_resultStatus->setObjectName(QStringLiteral("builderResultStatus"));
    result->addWidget(m_resultStatus);
    auto* buttons = new QHBoxLayout;
    auto* paste = prominentButton(QStringLiteral("Paste into current app"), QStringLiteral("paperclip"));
    paste->setObjectName(QStringLiteral("builderPasteButton"));
    // The clip is looked up at the click, not when the button is built, so the paste uses the
    // current result and does nothing when there is none.
    connect(paste, &QPushButton::clicked, this, [this] {
        if (m_model.generatedClip() && m_actions.paste) m_actions.paste(*m_model.generatedClip(), m_model.pastesMediaOnly());
    });
    buttons->addWidget(paste);
    m_share = new QToolButton;
    m_share->setObjectName(QStringLiteral("builderShareButton"));
    m_share->setText(QStringLiteral("Share…"));
    m_share->setIcon(symbolIcon(QStringLiteral("square.and.arrow.up"), Theme::light().color(Role::Accent), 14));
    m_share->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_share->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and belongs to the button; buildShareMenu clears and refills this same
    // object.
    m_share->setMenu(new QMenu(m_share));
    buttons->addWidget(m_share);
    buttons->addStretch(1);
    result->addLayout(buttons);
    result->addWidget(smallLabel(QStringLiteral("Paste into WhatsApp and review before sending, or use Share to "
                                                "choose an app."),
                                 Role::SecondaryText));
    column->addWidget(m_result);

    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    m_missingNote = smallLabel(QStringLiteral("Complete the missing details. Nubo uses exact record aliases."),
                               Role::SecondaryText);
    form->addWidget(m_missingNote);
    auto* rows = new QWidget;
    m_slotRows = new QVBoxLayout(rows);
    m_slotRows->setContentsMargins(0, 0, 0, 0);
    form->addWidget(rows);
    auto* output = new QHBoxLayout;
    output->addWidget(new QLabel(QStringLiteral("Output")));
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("builderOutputMenu"));
    m_format->setAccessibleName(QStringLiteral("Output"));
    m_format->addItems(BuilderCommandCardModel::formatChoices);
    // The activated signal comes only from a choice by the user, so the index that refresh sets
    // does not travel back into the model.
    connect(m_format, &QComboBox::activated, this,
            [this](int index) { m_model.setSelectedFormat(m_format->itemText(index)); });
    output->addWidget(m_format);
    output->addStretch(1);
    form->addLayout(output);
    m_generate = prominentButton({}, QStringLiteral("sparkles"));
    m_generate->setObjectName(QStringLiteral("builderGenerateButton"));
    // The command is composed at the click from the slot values and format held then. When the
    // model cannot compose one, nothing is sent.
    connect(m_generate, &QPushButton::clicked, this, [this] {
        const auto command = m_model.composedCommand();
        if (command && m_actions.generate) m_actions.generate(*command);
    });
    form->addWidget(m_generate, 0, Qt::AlignLeft);
    m_caption = smallLabel({}, Role::SecondaryText);
    m_caption->setObjectName(QStringLiteral("builderCaption"));
    form->addWidget(m_caption);
    m_formStatus = smallLabel({}, Role::WarningText);
    m_formStatus->setObjectName(QStringLiteral("builderFormStatus"));
    form->addWidget(m_formStatus);
    column->addWidget(m_form);

    // Every later update of the card's fixed widgets goes through this one connection; the slot
    // rows add their own for their values.
    connect(&m_model, &BuilderCommandCardModel::changed, this, &BuilderShortcutCommandCard::refresh);
    // The record menus follow the store.
    connect(&db, &DB::collectionRecordsChanged, this, [this] {
        // The menus hold a copy of the choices made when their rows were built. The command's key
        // does not change with the store, so without this mark refresh would keep the old rows.
        m_rowsStale = true;
        refresh();
    });
    connect(&db, &DB::hiddenCollectionsChanged, this, [this] {
        // Hidden collections also decide which records a row offers, so the rows are built anew
        // here too.
        m_rowsStale = true;
        refresh();
    });
}

void BuilderShortcutCommandCard::refresh() {
    const CustomBuilderCommand& command = m_model.command();
    // Rows are kept while the key stays the same. Rebuilding them on every change would delete the
    // field being typed in, with its focus and cursor position.
    if (command.key != m_shownKey || m_rowsStale) {
        m_shownKey = command.key;
        buildSlotRows();
    }
    m_app->setText(command.app);
    m_values->setText(m_model.headerValues());
    const auto body = m_model.body();
    m_busy->setVisible(body == BuilderCommandCardModel::Body::Busy);
    m_result->setVisible(body == BuilderCommandCardModel::Body::Result);
    m_form->setVisible(body == BuilderCommandCardModel::Body::Form);
    m_busyText->setText(m_model.busyText());
    m_resultStatus->setText(m_model.resultStatus());
    // Runs on each refresh because the clip may have changed without a new key.
    buildShareMenu();
    m_missingNote->setVisible(!m_model.typedComplete());
    // A format missing from the list gives index -1, which leaves the box without a selection.
    m_format->setCurrentIndex(m_format->findText(m_model.selectedFormat()));
    m_generate->setText(m_model.generateTitle());
    m_generate->setEnabled(m_model.canGenerate());
    m_caption->setText(m_model.caption());
    m_formStatus->setText(m_model.formStatus());
    // Hidden when empty so that it takes no space in the form.
    m_formStatus->setVisible(!m_model.formStatus().isEmpty());
}

// Empties the layout and adds one row per slot, in slot order. The stale mark is cleared first,
// which covers the early return for a complete command as well.
void BuilderShortcutCommandCard::buildSlotRows() {
    m_rowsStale = false;
    // Taking an item out of a layout does not delete its widget, so both are deleted here. The
    // widget takes its fields, menus and their connections with it.
    while (QLayoutItem* item = m_slotRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A command typed in full has nothing left to ask for, so the form shows only the format and
    // the button.
    if (m_model.typedComplete()) return;
    for (int i = 0; i < m_model.command().slotKinds.size(); ++i) m_slotRows->addWidget(slotRow(i));
}

// Builds the row for one slot. The index picks the slot's kind and name in the command and its
// value in the model, so the row is valid only for the command it was built from; a new key has to
// replace it.
QWidget* BuilderShortcutCommandCard::slotRow(int index) {
    const CustomBuilderCommand& command = m_model.command();
    const QString name = command.slotNames.value(index);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(name);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(Look::nameColumn);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600;"));
    line->addWidget(label);

    auto field = [this, index](const QString& placeholder) {
        auto* edit = new QLineEdit(m_model.value(index));
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        // Lets eventFilter see a click into the field before the field itself handles it.
        edit->installEventFilter(this);
        // The textEdited signal is sent for typing but not for setText, so the update from the
        // model below cannot loop back into it.
        connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) { m_model.setValue(index, text); });
        // The field is the context object, so the connection ends when the row is deleted. The
        // text is set only when it differs, because setText moves the cursor to the end and would
        // disturb typing in the middle of a value.
        connect(&m_model, &BuilderCommandCardModel::changed, edit, [this, edit, index] {
            if (edit->text() != m_model.value(index)) edit->setText(m_model.value(index));
        });
        return edit;
    };

    // Any kind but "collection" is free text and needs just a field, with the slot's name as its
    // placeholder.
    if (command.slotKinds.value(index) != collectionKind) {
        line->addWidget(field(name), 1);
        return row;
    }
    // Each choice has a title for the menu and an alias for the command: picking an entry stores
    // the alias, and the button then shows that alias rather than the title.
    const auto choices = BuilderCommandCardModel::recordChoices(name, m_db.collectionRecords(), m_db.hiddenCollections());
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("builderRecordMenu"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menuButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* menu = new QMenu(menuButton);
    for (const auto& choice : choices)
        menu->addAction(escapeMnemonics(choice.title), this, [this, index, alias = choice.alias] { m_model.setValue(index, alias); });
    menuButton->setMenu(menu);
    // Titles and values are escaped because Qt takes a single "&" in a menu or button text as a
    // shortcut mark and would not show it.
    const auto showChoice = [this, menuButton, index] {
        const QString value = m_model.value(index);
        menuButton->setText(value.isEmpty() ? QStringLiteral("Select saved record…") : escapeMnemonics(value));
    };
    showChoice();
    // Keeps the button in step with values set elsewhere, such as the alias field that may stand
    // beside it.
    connect(&m_model, &BuilderCommandCardModel::changed, menuButton, showChoice);
    line->addWidget(menuButton, 1);
    // With no record to pick the menu is empty, so the alias can be typed instead. Field and
    // button work on the same slot value.
    if (choices.isEmpty()) line->addWidget(field(QStringLiteral("Record alias")), 1);
    return row;
}

// Fills the share menu from the generated clip. A file takes precedence over text, and only the
// first file of the clip is offered. With neither, the button is hidden, since its menu would be
// empty.
void BuilderShortcutCommandCard::buildShareMenu() {
    const auto& clip = m_model.generatedClip();
    QMenu* menu = m_share->menu();
    menu->clear();
    const bool hasFile = clip && !clip->files.isEmpty();
    const bool hasText = clip && !hasFile && !clip->text.isEmpty();
    m_share->setVisible(hasFile || hasText);
    if (hasFile) {
        const QString path = clip->files.first();
        const QUrl url = QUrl::fromLocalFile(path);
        // This action and those below copy the URL, path or text they need, because they run after
        // this function has returned, when the clip may be a different one.
        menu->addAction(QStringLiteral("Copy file"), this, [this, url] {
            auto* data = new QMimeData;
            setFileReferences(*data, {url});
            share(data);
        });
        // A desktop that opens nothing says nothing: the result's line says it, and where the file is.
        menu->addAction(QStringLiteral("Open"), this, [this, path] {
            if (!openOnDesktop(path)) sayLater(noApplicationMessage(path));
        });
        menu->addAction(DesktopShareMenu::showInFolderLabel, this, [this, path] {
            DesktopShareMenu::showInFolder(path, this, [this](const QString& failure) { sayLater(failure); });
        });
    } else if (hasText) {
        menu->addAction(QStringLiteral("Copy text"), this, [this, text = clip->text] {
            auto* data = new QMimeData;
            data->setText(text);
            share(data);
        });
    }
}

// A new status rebuilds this menu, so it comes once the chosen action has returned.
void BuilderShortcutCommandCard::sayLater(const QString& text) {
    // The queued call is tied to the model, a member of this card. If the card is destroyed first,
    // the call is dropped with the model and never reaches a dead object.
    QMetaObject::invokeMethod(&m_model, [this, text] { m_model.setStatus(text); }, Qt::QueuedConnection);
}

// Gives the data away: QClipboard takes ownership, and nothing here deletes the object after
// passing it to the action, so the action must take it over as well.
void BuilderShortcutCommandCard::share(QMimeData* data) {
    if (m_actions.writeClipboard) m_actions.writeClipboard(data);
    else QApplication::clipboard()->setMimeData(data);
}

bool BuilderShortcutCommandCard::eventFilter(QObject* watched, QEvent* event) {
    // The picker does not take the keyboard on its own; a click into a field asks it to.
    if (event->type() == QEvent::MouseButtonPress && m_actions.takeKeyboard) {
        // The keyboard is asked for before the focus is set, since a widget receives keys only
        // while its window is active.
        m_actions.takeKeyboard();
        if (auto* widget = qobject_cast<QWidget*>(watched)) widget->setFocus(Qt::MouseFocusReason);
    }
    // The press is passed on rather than swallowed, so the field still places its cursor where the
    // user clicked.
    return QFrame::eventFilter(watched, event);
}

}  // namespace nubo
