#pragma once

// The real application's floating picker seen from outside, as a person sees
// it: a window titled "Nubo picker" that appears, is clicked, and goes away.

#include "core/Clip.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/FloatingPickerView.h"
#include "picker/PickerSearch.h"
#include "picker/PickerShortcutRow.h"
#include "support/DesktopTarget.h"

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace nubo::e2e {

using namespace nubo::test;

class PickerWindow {
public:
    static QString title() { return QStringLiteral("Nubo picker"); }

    // The mapped picker window, 0 when none is on screen.
    static quint64 shown() {
        QString ids;
        if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QLatin1Char('^') + title() + QLatin1Char('$')},
                     &ids))
            return 0;
        return ids.section(QLatin1Char('\n'), 0, 0).toULongLong();
    }
    static bool waitShown(int timeoutMs = 8000) { return waitUntil([] { return shown() != 0; }, timeoutMs); }
    static bool waitGone(int timeoutMs = 8000) { return waitUntil([] { return shown() == 0; }, timeoutMs); }

    static quint64 activeWindow() {
        QString out;
        return xdotool({QStringLiteral("getactivewindow")}, &out) ? out.toULongLong() : 0;
    }

    static QSize size(quint64 window) {
        QString out;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out))
            return {};
        QSize size;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("WIDTH="))) size.setWidth(line.mid(6).toInt());
            if (line.startsWith(QLatin1String("HEIGHT="))) size.setHeight(line.mid(7).toInt());
        }
        return size;
    }

    // A left click at a point given in the window's own coordinates.
    static bool click(quint64 window, QPoint at) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                        QString::number(at.x()), QString::number(at.y())}) &&
               xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
};

// The picker's own view laid out here at a window's size and never shown on
// screen: it shares the desktop's fonts and style with the application, so its
// controls fall where the application draws them.
class OffscreenPicker {
public:
    OffscreenPicker(QSize windowSize, const QList<Clip>& clips = {}, const QString& query = {}) {
        m_db.setClips(clips);
        m_search.setValue(query);
        m_view.setAttribute(Qt::WA_DontShowOnScreen);
        m_view.resize(windowSize);
        m_view.show();
        waitUntil([&] { return !m_search.isLoading(); }, 5000);
        QCoreApplication::processEvents();   // the layout settles
    }

    FloatingPickerView& view() { return m_view; }
    // For a view that needs more than shortcuts (builder apps, records); set the query after them.
    Defaults& defaults() { return m_defaults; }
    DB& db() { return m_db; }
    PickerSearch& search() { return m_search; }
    // The centre of `widget`, in the picker window's coordinates.
    QPoint centreOf(const QWidget* widget) { return widget->mapTo(&m_view, widget->rect().center()); }

private:
    QTemporaryDir m_folder;
    Defaults m_defaults;
    DB m_db{m_defaults, m_folder.path()};
    PickerSearch m_search{m_defaults};
    FloatingPickerView m_view{m_db, m_search, {}, m_defaults};
};

// Where the picker's "Select area" sits in a picker window of that size.
inline QPoint selectAreaButton(QSize windowSize) {
    OffscreenPicker picker(windowSize);
    auto* button = picker.view().findChild<QPushButton*>(QStringLiteral("selectAreaButton"));
    return button ? picker.centreOf(button) : QPoint();
}

// Where the picker's rows sit for a query over the same shortcuts.
class PickerRows {
public:
    explicit PickerRows(const QList<Clip>& clips) : m_clips(clips) {}

    struct Row {
        QString key;
        QPoint centre;   // in the picker window's coordinates
    };

    // The rows shown for `query`, top to bottom, as far as they are in view.
    QList<Row> rows(const QString& query, QSize windowSize) {
        OffscreenPicker picker(windowSize, m_clips, query);
        FloatingPickerView& view = picker.view();
        QList<PickerShortcutRow*> found = view.findChildren<PickerShortcutRow*>();
        std::sort(found.begin(), found.end(),
                  [&](auto* a, auto* b) { return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y(); });
        const auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("resultsScroll"));
        if (!scroll) return {};
        const QRect inView(scroll->viewport()->mapTo(&view, QPoint()), scroll->viewport()->size());
        QList<Row> rows;
        for (PickerShortcutRow* row : found) {
            const QPoint centre = picker.centreOf(row);
            if (inView.contains(centre)) rows.append({row->clip().key, centre});
        }
        return rows;
    }

private:
    QList<Clip> m_clips;
};

}  // namespace nubo::e2e
