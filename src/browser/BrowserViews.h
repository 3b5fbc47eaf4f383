#pragma once

#include "browser/WebViewHandle.h"

#include <QString>

class QWidget;

namespace nubo {

struct WexaBrowserTab;

// A tab's web view as the browser page drives it.
class BrowserWebView : public WebViewHandle {
public:
    virtual QWidget* widget() = 0;
    // The tab the view was made for.
    virtual QString tabID() const = 0;
    // The view shows `tab` again: its zoom, and its address when that differs
    // from what was last asked for or loaded.
    virtual void refresh(const WexaBrowserTab& tab) = 0;
};

// Makes the web views of the browser's tabs, each with the website data of
// the store's current browsing mode; the website data lives as long as this.
class BrowserViews {
public:
    virtual ~BrowserViews() = default;
    virtual BrowserWebView* makeView(const WexaBrowserTab& tab, QWidget* parent) = 0;
};

}  // namespace nubo
