#include "ui/ElidedComboBox.h"

#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QHelpEvent>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace nubo {

// A box's choices as its open list draws and measures them: each cut with "…"
// to the room the list's width leaves it, and set apart. Qt's own drawing
// would shape a stranger's whole name at every paint of the list. A choice is
// cut once for the box's font and the list's room: Qt asks for each row's size
// and text many times whenever the list opens, and again at every paint. It is
// known again by the storage of its characters, which the kept copy shares, so
// it is never read twice.
class ChoiceCuts {
public:
    explicit ChoiceCuts(const QWidget* box) : m_box(box) {}

    void setRoom(int room) {
        if (room == m_room) return;
        m_room = room;
        m_kept.clear();
    }
    void forget() { m_kept.clear(); }

    QString shown(const QString& whole) { return kept(whole).shown; }
    bool isCut(const QString& whole) { return kept(whole).cut; }
    QVariant bounded(QVariant value) {
        if (value.typeId() != QMetaType::QString) return value;
        return shown(value.toString());
    }

private:
    struct Kept {
        QString whole;
        QString shown;
        bool cut = false;
    };
    static constexpr qsizetype keptChoices = 256;

    Kept kept(const QString& whole) {
        if (const QFont font = m_box->font(); font != m_font) {
            m_font = font;
            m_kept.clear();
        }
        if (const auto found = m_kept.constFind(whole.constData());
            found != m_kept.cend() && found->whole.size() == whole.size())
            return *found;
        if (m_kept.size() >= keptChoices) m_kept.clear();
        // Only what the room could show is measured: a name may run to a million characters.
        const QString cut = ElidedLabel::elidedText(whole, m_font, std::max(0, m_room), 1);
        const bool wasCut = cut != whole;
        return *m_kept.insert(whole.constData(), {whole, wasCut ? ElidedLabel::setApart(cut) : isolatedText(whole), wasCut});
    }

    const QWidget* m_box;
    int m_room = 0;
    QFont m_font;
    QHash<const QChar*, Kept> m_kept;
};

namespace {

// The choices as the open list draws and measures them.
class BoundedChoices final : public QIdentityProxyModel {
public:
    BoundedChoices(std::shared_ptr<ChoiceCuts> cuts, QObject* parent)
        : QIdentityProxyModel(parent), m_cuts(std::move(cuts)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value = QIdentityProxyModel::data(index, role);
        return role == Qt::DisplayRole ? m_cuts->bounded(std::move(value)) : value;
    }

private:
    std::shared_ptr<ChoiceCuts> m_cuts;
};

// The box's own items, as Qt keeps them. Qt measures every choice for the
// open list's width each time the list opens: meanwhile a choice reads as the
// list shows it. Otherwise it reads whole (currentText(), a click), and a
// screen reader reads it set apart, as it is shown.
class ChoiceItems final : public QStandardItemModel {
public:
    ChoiceItems(std::shared_ptr<ChoiceCuts> cuts, QObject* parent)
        : QStandardItemModel(0, 1, parent), m_cuts(std::move(cuts)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::AccessibleTextRole) {
            const QVariant own = QStandardItemModel::data(index, role);
            return own.isValid() ? own : QVariant(isolatedText(QStandardItemModel::data(index, Qt::DisplayRole).toString()));
        }
        QVariant value = QStandardItemModel::data(index, role);
        return measuring && role == Qt::DisplayRole ? m_cuts->bounded(std::move(value)) : value;
    }

    bool measuring = false;

private:
    std::shared_ptr<ChoiceCuts> m_cuts;
};

// Hands the list's own delegate (its look: a menu's rows or a list's) the
// choices as BoundedChoices has them, for drawing and measuring only; what
// a click reads is the item itself. A cut choice's tool tip is its whole text.
class BoundedChoicesDelegate final : public QAbstractItemDelegate {
public:
    BoundedChoicesDelegate(QAbstractItemDelegate* drawn, std::shared_ptr<ChoiceCuts> cuts, QObject* parent)
        : QAbstractItemDelegate(parent), m_drawn(drawn), m_cuts(cuts), m_choices(std::move(cuts), this) {}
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
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            const QString whole = index.data(Qt::DisplayRole).toString();
            if (m_cuts->isCut(whole)) {
                QToolTip::showText(event->globalPos(), ElidedLabel::toolTipText(whole), view, view->visualRect(index));
                return true;
            }
        }
        return m_drawn->helpEvent(event, view, option, index);
    }

private:
    QModelIndex bounded(const QModelIndex& index) const {
        auto* source = const_cast<QAbstractItemModel*>(index.model());
        if (m_choices.sourceModel() != source) m_choices.setSourceModel(source);
        return m_choices.mapFromSource(index);
    }

    QPointer<QAbstractItemDelegate> m_drawn;
    std::shared_ptr<ChoiceCuts> m_cuts;
    mutable BoundedChoices m_choices;
};

}  // namespace

ElidedComboBox::ElidedComboBox(int minimumCharacters, QWidget* parent)
    : QComboBox(parent), m_cuts(std::make_shared<ChoiceCuts>(this)) {
    auto* items = new ChoiceItems(m_cuts, this);
    setModel(items);
    m_items = items;
    // A kept cut holds its choice's characters: it goes with the choice.
    connect(items, &QAbstractItemModel::modelReset, this, [this] { m_cuts->forget(); });
    connect(items, &QAbstractItemModel::rowsRemoved, this, [this] { m_cuts->forget(); });
    connect(items, &QAbstractItemModel::dataChanged, this, [this] { m_cuts->forget(); });
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(minimumCharacters);
    view()->setTextElideMode(Qt::ElideRight);
    // The list's own delegate, kept by the list, still draws every choice.
    setItemDelegate(new BoundedChoicesDelegate(itemDelegate(), m_cuts, this));
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::updateToolTip);
}

ElidedComboBox::~ElidedComboBox() = default;

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
}

QString ElidedComboBox::shownChoice(int index) const {
    if (!view()->isVisible()) m_cuts->setRoom(listColumns().second - choicePadding());
    return m_cuts->shown(itemText(index));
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

std::pair<int, int> ElidedComboBox::listColumns() const {
    const QRect screenArea = screen()->availableGeometry();
    const QWidget* top = window();
    const int windowLeft = top->mapToGlobal(QPoint(0, 0)).x();
    const int left = std::max(windowLeft, screenArea.left());
    const int right = std::min(windowLeft + top->width(), screenArea.left() + screenArea.width());
    // A window off its screen altogether leaves the list the screen.
    if (right <= left) return {screenArea.left(), screenArea.width()};
    return {left, right - left};
}

int ElidedComboBox::choicePadding() const {
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(0, fontMetrics().height()), this).width();
}

void ElidedComboBox::showPopup() {
    const auto [left, width] = listColumns();
    const int padding = choicePadding();
    // Qt makes the list as wide as its widest choice needs, bounded by the
    // screen only: a choice measures as the widest list would show it.
    m_cuts->setRoom(width - padding);
    // Given a model of the caller's own instead, the box leaves it as it reads.
    auto* items = m_items && model() == m_items ? static_cast<ChoiceItems*>(m_items.data()) : nullptr;
    if (items) items->measuring = true;
    QComboBox::showPopup();
    if (items) items->measuring = false;

    QWidget* list = view()->window();
    if (!list->isVisible()) return;
    QRect at = list->geometry();
    at.setWidth(std::min(at.width(), width));
    at.moveLeft(std::clamp(at.left(), left, left + width - at.width()));
    if (at != list->geometry()) list->setGeometry(at);
    m_cuts->setRoom(at.width() - padding);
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
