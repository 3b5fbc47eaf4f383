/*
 * Builds the modal dialog for a bulk rename and ties its controls to a BulkRenameModel, which
 * holds the rule and does the checking. User input goes into the model through its setters; the
 * model's changed() signal brings control back to showState(), which sets the visibility, texts
 * and button state again from the model. The Apply button asks the model for a result, passes it
 * to the callback and closes the dialog. A refused rule keeps the dialog open with the model's
 * error on show.
 */
#include "shortcuts/sheets/BulkShortcutRenameSheet.h"

#include "core/CountText.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 520;
    static constexpr int inset = 24;
    static constexpr int spacing = 15;
    static constexpr int titlePoints = 23;
    static constexpr double caption = 0.85;
};

// Sets the text colour for a theme role on a small label; the parent has to be given, since the
// theme is looked up from it.
QLabel* coloured(const QString& text, Theme::Role role, QWidget* parent) {
    QLabel* label = secondaryText(text, parent, Look::caption);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(role)));
    return label;
}

}  // namespace

// The model is a child of the dialog and is destroyed with it. The clip lists are moved into the
// model here, so the body has to read them back through m_model.
BulkShortcutRenameSheet::BulkShortcutRenameSheet(QList<Clip> clips, QList<Clip> profileClips, ApplyCallback onApply,
                                                 QWidget* parent)
    : QDialog(parent), m_model(new BulkRenameModel(std::move(clips), std::move(profileClips), this)),
      m_onApply(std::move(onApply)) {
    setWindowTitle(QStringLiteral("Bulk rename shortcuts"));
    setModal(true);
    setFixedWidth(Look::width);
    const QString count = QString::number(m_model->clips().size());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);
    column->addWidget(titleText(QStringLiteral("Bulk rename shortcuts"), this, Look::titlePoints));
    column->addWidget(secondaryText(QStringLiteral("Apply one rename rule to all ")
                                        + countText(m_model->clips().size(), QStringLiteral("selected shortcut"))
                                        + QStringLiteral(". Shortcut codes keep their slash and file-type suffix."),
                                    this));

    auto* form = new QFormLayout;
    // The three segments need more room than the column leaves beside a
    // label: each control sits under its label, across the whole column.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto* segments = new QWidget(this);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the previous one.
    auto* targets = new QButtonGroup(this);
    for (const QString& target : BulkRenameModel::targets()) {
        auto* segment = new QPushButton(target, segments);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        // Set before the connection below is made, so showing the model's current target does not
        // call back into the model.
        segment->setChecked(target == m_model->target());
        targets->addButton(segment);
        segmentRow->addWidget(segment);
        // A switch toggles two buttons, one off and one on; only the one going on carries the new
        // target.
        connect(segment, &QPushButton::toggled, m_model, [this, target](bool on) {
            if (on) m_model->setTarget(target);
        });
    }
    styleSegments(targets->buttons());
    form->addRow(QStringLiteral("Rename"), segments);

    auto* mode = new QComboBox(this);
    mode->setAccessibleName(QStringLiteral("Action"));
    mode->addItems(BulkRenameModel::modes());
    mode->setCurrentText(m_model->mode());
    connect(mode, &QComboBox::currentTextChanged, m_model, &BulkRenameModel::setMode);
    form->addRow(QStringLiteral("Action"), mode);
    column->addLayout(form);

    m_findText = new QLineEdit(this);
    // textEdited fires for typing but not for setText(), so text set by code would not reach the
    // model this way.
    connect(m_findText, &QLineEdit::textEdited, m_model, &BulkRenameModel::setFindText);
    column->addWidget(m_findText);
    m_replacement = new QLineEdit(this);
    m_replacement->setPlaceholderText(QStringLiteral("Replace with"));
    m_replacement->setAccessibleName(QStringLiteral("Replace with"));
    connect(m_replacement, &QLineEdit::textEdited, m_model, &BulkRenameModel::setReplacement);
    column->addWidget(m_replacement);

    m_nameNote = secondaryText(QStringLiteral("Name changes affect only the displayed shortcut name; they do not alter "
                                              "the expansion text or attachments."),
                               this, Look::caption);
    column->addWidget(m_nameNote);
    m_useNameHint = coloured(QStringLiteral("Choose Shortcut codes or Codes and names to create codes from each "
                                            "shortcut\u2019s current name."),
                             Theme::Role::Warning, this);
    column->addWidget(m_useNameHint);
    m_error = coloured({}, Theme::Role::Danger, this);
    column->addWidget(m_error);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Auto-default is switched off so that Cancel cannot take over the default role from Apply
    // when it gets the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_apply = new QPushButton(QStringLiteral("Apply to ") + count, this);
    m_apply->setAutoDefault(false);
    m_apply->setDefault(true);   // Return in a field applies, while the rule can apply
    m_apply->setStyleSheet(prominentButtonStyle(this));
    connect(m_apply, &QPushButton::clicked, this, &BulkShortcutRenameSheet::apply);
    footer->addWidget(m_apply);
    column->addLayout(footer);

    connect(m_model, &BulkRenameModel::changed, this, &BulkShortcutRenameSheet::showState);
    // Nothing has emitted changed() yet, so the first state must be drawn by hand; until then the
    // optional fields and notes have not been hidden.
    showState();
}

void BulkShortcutRenameSheet::showEvent(QShowEvent* event) {
    // Drops the error of an earlier attempt when the dialog is shown again, while the rule and its
    // texts stay. If there was one, changed() also refreshes the labels before the base class
    // handles the event.
    m_model->clearError();
    QDialog::showEvent(event);
}

void BulkShortcutRenameSheet::showState() {
    const QString label = BulkRenameModel::fieldLabel(m_model->mode());
    // The find field serves several modes, so its placeholder and accessible name follow the mode,
    // for example "Prefix to add" or "Text to find".
    m_findText->setPlaceholderText(label);
    m_findText->setAccessibleName(label);
    m_findText->setVisible(m_model->showsFindField());
    m_replacement->setVisible(m_model->showsReplacementField());
    m_nameNote->setVisible(m_model->showsNameNote());
    m_useNameHint->setVisible(m_model->showsUseNameHint());
    m_error->setText(m_model->error());
    m_error->setVisible(!m_model->error().isEmpty());
    m_apply->setEnabled(m_model->canApply());
    // The width is fixed, so this lets the height follow the rows that were just shown or hidden.
    adjustSize();
}

void BulkShortcutRenameSheet::apply() {
    const std::optional<BulkRenameResult> result = m_model->apply();
    // The model has already emitted changed() with the reason, so showState() has put the error on
    // screen by now.
    if (!result) return;
    // Calling an empty std::function throws, hence the test.
    if (m_onApply) m_onApply(*result);
    accept();
}

}  // namespace nubo
