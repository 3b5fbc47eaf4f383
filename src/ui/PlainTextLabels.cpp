#include "ui/PlainTextLabels.h"

#include "ui/ApplicationFilter.h"

#include <QEvent>
#include <QLabel>

namespace nubo {

namespace {

// A label left to guess (Qt::AutoText, the default) that is handed text that
// looks like HTML makes its text document there and then, inside setText; the
// document is filled from the text only when the label is first measured,
// drawn or read by assistive technology. The document's arrival as the label's
// child is the one moment every such label passes through before its text is
// parsed, tool tips and message boxes included, whether or not it was ever
// polished: it is made plain then, and its setText ends as a plain one.
class PlainTextLabels final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ChildAdded) return false;
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
        return false;
    }
};

}  // namespace

void installPlainTextLabels() {
    installApplicationFilter<PlainTextLabels>();
}

}  // namespace nubo
