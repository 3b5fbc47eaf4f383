#pragma once

#include <QImage>

namespace nubo {

// What the browser's controls ask of a tab's live web view. The web engine's
// view implements it; store tests need no engine.
class WebViewHandle {
public:
    virtual ~WebViewHandle() = default;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual QImage snapshot() = 0;
};

}  // namespace nubo
