#pragma once

#include <QString>

namespace nubo {

// What the trigger road asks of the built-in browser: a website shortcut opens
// its address in a new, selected tab. The application binds it to the browser
// store; tests use a recording fake.
class BrowserHandle {
public:
    virtual ~BrowserHandle() = default;
    virtual void newTab(const QString& url) = 0;
};

}  // namespace nubo
