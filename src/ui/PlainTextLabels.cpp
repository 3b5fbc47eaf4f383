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
// A selectable label's plain text needs a text control too, and the one it
// makes for it inside the format's change is replaced at once by the control
// arriving: that spare control goes, before anything else can reach it.
class PlainTextLabels final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ChildAdded) return false;
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || label->textFormat() != Qt::AutoText) return false;
        const QObject* arriving = static_cast<QChildEvent*>(event)->child();
        const QObjectList before = label->children();
        label->setTextFormat(Qt::PlainText);
        for (QObject* child : label->children())
            if (child != arriving && !before.contains(child) && isTextControl(child)) delete child;
        return false;
    }

private:
    static bool isTextControl(const QObject* object) {
        return qstrcmp(object->metaObject()->className(), "QWidgetTextControl") == 0;
    }
};

}  // namespace

void installPlainTextLabels() {
    installApplicationFilter<PlainTextLabels>();
}

}  // namespace nubo
