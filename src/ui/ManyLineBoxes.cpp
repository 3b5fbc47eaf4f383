#include "ui/ManyLineBoxes.h"

#include "ui/ApplicationFilter.h"
#include "ui/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

namespace nubo {

namespace {

struct Look {
    static constexpr qreal radius = 6;
};

class ManyLineBoxes final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish) return false;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            plain->setTabChangesFocus(true);
            outlineFocus(plain, Look::radius);
        } else if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
            if (!qobject_cast<QTextBrowser*>(rich)) rich->setTabChangesFocus(true);
            outlineFocus(rich, Look::radius);
        }
        return false;
    }
};

}  // namespace

void installManyLineBoxes() {
    installApplicationFilter<ManyLineBoxes>();
}

}  // namespace nubo
