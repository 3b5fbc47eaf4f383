#include "ui/ElidedComboBox.h"

#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>

#include <memory>

namespace nubo {

namespace {

// Texts this short are shaped whole; a longer one is cut to what a line of the
// screen could show, ending with "…".
constexpr qsizetype longestDrawnWhole = 256;
constexpr int widestLine = 4096;

// A box's choices as its open list draws and measures them: a stranger's long
// name only as far as a line of the screen could show it. Qt's own drawing
// would shape the whole name at every paint of the list. A long choice is cut
// once for the box's font: Qt asks for each row's size and text many times
// whenever the list opens, and again at every paint. It is known again by the
// storage of its characters, which the kept copy shares, so it is never read
// twice.
class ChoiceCuts {
public:
    QVariant bounded(QVariant value, const QFont& font) {
        if (value.typeId() != QMetaType::QString) return value;
        const QString text = value.toString();
        if (text.size() <= longestDrawnWhole) return value;
        if (font != m_font) {
            m_font = font;
            m_kept.clear();
        }
        for (const Kept& kept : std::as_const(m_kept))
            if (kept.whole.constData() == text.constData() && kept.whole.size() == text.size()) return kept.cut;
        if (m_kept.size() == keptChoices) m_kept.removeFirst();
        m_kept.append({text, ElidedLabel::elidedText(text, font, widestLine, 1)});
        return m_kept.last().cut;
    }

private:
    struct Kept {
        QString whole;
        QString cut;
    };
    static constexpr qsizetype keptChoices = 8;
    QFont m_font;
    QList<Kept> m_kept;
};

// The choices as the open list draws and measures them.
class BoundedChoices final : public QIdentityProxyModel {
public:
    BoundedChoices(const QWidget* box, std::shared_ptr<ChoiceCuts> cuts, QObject* parent)
        : QIdentityProxyModel(parent), m_box(box), m_cuts(std::move(cuts)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value = QIdentityProxyModel::data(index, role);
        return role == Qt::DisplayRole ? m_cuts->bounded(std::move(value), m_box->font()) : value;
    }

private:
    const QWidget* m_box;
    std::shared_ptr<ChoiceCuts> m_cuts;
};

// The box's own items, as Qt keeps them. Qt measures every choice whole for
// the open list's width each time the list opens: meanwhile a choice reads as
// the list draws it. Otherwise it reads whole (currentText(), a click, the
// screen reader's value).
class ChoiceItems final : public QStandardItemModel {
public:
    ChoiceItems(const QWidget* box, std::shared_ptr<ChoiceCuts> cuts, QObject* parent)
        : QStandardItemModel(0, 1, parent), m_box(box), m_cuts(std::move(cuts)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value = QStandardItemModel::data(index, role);
        return measuring && role == Qt::DisplayRole ? m_cuts->bounded(std::move(value), m_box->font()) : value;
    }

    bool measuring = false;

private:
    const QWidget* m_box;
    std::shared_ptr<ChoiceCuts> m_cuts;
};

// Hands the list's own delegate (its look: a menu's rows or a list's) the
// choices as BoundedChoices has them, for drawing and measuring only; what
// a click or a tool tip reads is the item itself.
class BoundedChoicesDelegate final : public QAbstractItemDelegate {
public:
    BoundedChoicesDelegate(QAbstractItemDelegate* drawn, const QWidget* box, std::shared_ptr<ChoiceCuts> cuts,
                           QObject* parent)
        : QAbstractItemDelegate(parent), m_drawn(drawn), m_choices(box, std::move(cuts), this) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_drawn->paint(painter, option, bounded(index));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return m_drawn->sizeHint(option, bounded(index));
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return m_drawn->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return m_drawn->helpEvent(event, view, option, index);
    }

private:
    QModelIndex bounded(const QModelIndex& index) const {
        auto* source = const_cast<QAbstractItemModel*>(index.model());
        if (m_choices.sourceModel() != source) m_choices.setSourceModel(source);
        return m_choices.mapFromSource(index);
    }

    QPointer<QAbstractItemDelegate> m_drawn;
    mutable BoundedChoices m_choices;
};

}  // namespace

ElidedComboBox::ElidedComboBox(int minimumCharacters, QWidget* parent) : QComboBox(parent) {
    auto cuts = std::make_shared<ChoiceCuts>();
    auto* items = new ChoiceItems(this, cuts, this);
    setModel(items);
    m_items = items;
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(minimumCharacters);
    view()->setTextElideMode(Qt::ElideRight);
    // The list's own delegate, kept by the list, still draws every choice.
    setItemDelegate(new BoundedChoicesDelegate(itemDelegate(), this, std::move(cuts), this));
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::updateToolTip);
}

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
}

bool ElidedComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange && !m_showingCut) m_ownToolTip = toolTip();
    return QComboBox::event(event);
}

void ElidedComboBox::initStyleOption(QStyleOptionComboBox* option) const {
    QComboBox::initStyleOption(option);
    if (isEditable() || option->currentText.isEmpty()) return;
    // Set apart, so a direction mark in the name turns neither the "…" nor the arrow.
    option->currentText = isolatedText(cut(*option));
}

QString ElidedComboBox::cut(const QStyleOptionComboBox& option) const {
    // The styles draw the label one pixel in from each side of the edit field, after the icon.
    int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
    // Only what could fit is measured: a stranger's name may run to a million characters.
    return ElidedLabel::elidedText(currentText(), font(), std::max(0, room), 1);
}

void ElidedComboBox::showPopup() {
    // Given a model of the caller's own instead, the box leaves it as it reads.
    auto* items = m_items && model() == m_items ? static_cast<ChoiceItems*>(m_items.data()) : nullptr;
    if (items) items->measuring = true;
    QComboBox::showPopup();
    if (items) items->measuring = false;
}

void ElidedComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void ElidedComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateToolTip();
}

void ElidedComboBox::updateToolTip() {
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    const QString full = currentText();
    const QScopedValueRollback showing(m_showingCut, true);
    setToolTip(isEditable() || cut(option) == full ? m_ownToolTip : ElidedLabel::toolTipText(full));
}

}  // namespace nubo
