#include "ui/ElidedComboBox.h"

#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStyleOptionComboBox>

namespace nubo {

namespace {

// The choices as the open list draws and measures them: a stranger's long
// name only as far as a line of the screen could show it, ending with "…".
// Qt's own drawing would shape the whole name at every paint of the list.
class BoundedChoices final : public QIdentityProxyModel {
public:
    BoundedChoices(const QWidget* box, QObject* parent) : QIdentityProxyModel(parent), m_box(box) {}
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || value.typeId() != QMetaType::QString) return value;
        const QString text = value.toString();
        return text.size() <= longestDrawnWhole ? text : ElidedLabel::elidedText(text, m_box->font(), widestLine, 1);
    }

private:
    static constexpr qsizetype longestDrawnWhole = 256;
    static constexpr int widestLine = 4096;
    const QWidget* m_box;
};

// Hands the list's own delegate (its look: a menu's rows or a list's) the
// choices as BoundedChoices has them, for drawing and measuring only; what
// a click or a tool tip reads is the item itself.
class BoundedChoicesDelegate final : public QAbstractItemDelegate {
public:
    BoundedChoicesDelegate(QAbstractItemDelegate* drawn, const QWidget* box, QObject* parent)
        : QAbstractItemDelegate(parent), m_drawn(drawn), m_choices(box, this) {}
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
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(minimumCharacters);
    view()->setTextElideMode(Qt::ElideRight);
    // The list's own delegate, kept by the list, still draws every choice.
    setItemDelegate(new BoundedChoicesDelegate(itemDelegate(), this, this));
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::updateToolTip);
}

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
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
    setToolTip(isEditable() || cut(option) == full ? QString() : ElidedLabel::toolTipText(full));
}

}  // namespace nubo
