#pragma once

// A middle click on a many-line box as a user gives it on a real X display:
// the primary selection held by another client (xclip), the pointer moved and
// the middle button pressed through XTest (xdotool). Header only, for the e2e
// tests of any folder.

#include "support/DesktopTarget.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QRect>
#include <QStringList>

namespace nubo::test {

// Another client owns the primary selection, holding `text`, while this lives.
class PrimarySelection {
public:
    explicit PrimarySelection(const QString& text) : m_text(text) {
        // -quiet keeps xclip in the foreground, so it is ours to end.
        m_owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                QStringLiteral("primary"), QStringLiteral("-in")});
        if (!m_owner.waitForStarted()) return;
        m_owner.write(text.toUtf8());
        m_owner.closeWriteChannel();
    }
    ~PrimarySelection() {
        m_owner.kill();
        m_owner.waitForFinished();
    }

    // True once the display answers a request for the selection with the text.
    bool held() const {
        return waitUntil([this] {
            QString shown;
            return runTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                     QStringLiteral("primary")}, &shown) &&
                   shown == m_text;
        });
    }

private:
    QString m_text;
    QProcess m_owner;
};

// Middle-clicks `box` in its middle and 4 pixels in from each edge inside its
// border, emptying it before each click; names each click that did not leave
// exactly `pasted` in it.
inline QStringList missedMiddleClickPastes(QPlainTextEdit* box, const QString& pasted) {
    const QRect inside = box->rect();
    const struct {
        const char* where;
        QPoint at;
    } clicks[] = {
        {"middle", inside.center()},
        {"left edge", {inside.left() + 4, inside.center().y()}},
        {"top edge", {inside.center().x(), inside.top() + 4}},
        {"right edge", {inside.right() - 4, inside.center().y()}},
        {"bottom edge", {inside.center().x(), inside.bottom() - 4}},
    };
    QStringList missed;
    for (const auto& click : clicks) {
        box->clear();
        const QPoint at = box->mapToGlobal(click.at);
        const bool clicked = xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("2")});
        if (!clicked || !waitUntil([&] { return box->toPlainText() == pasted; }, 2000))
            missed << QStringLiteral("%1: \"%2\"").arg(QString::fromLatin1(click.where), box->toPlainText());
    }
    return missed;
}

}  // namespace nubo::test
