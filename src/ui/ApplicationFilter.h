#pragma once

#include <QApplication>
#include <QPointer>

namespace nubo {

// Installs one `Filter`, an event filter over every widget, on the
// application: made with the application as its parent the first time this is
// called while one exists, and once only, however many windows call it.
template <class Filter>
void installApplicationFilter() {
    static QPointer<Filter> filter;
    if (!filter && qApp) qApp->installEventFilter(filter = new Filter(qApp));
}

}  // namespace nubo
