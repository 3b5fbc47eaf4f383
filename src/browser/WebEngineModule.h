#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace nubo {

class BrowserViews;
class WexaBrowserTabs;

// What needs the web engine (the browser's web views and the sandboxed HTML
// preview) is built as a module of its own, "libnubo_web.so", loaded the first
// time one of them is made: the engine's libraries take longer to load than
// the rest of the program, and most sessions never show a web page. A program
// that links the engine in (the tests) uses it without loading anything.
struct WebEngineModule {
    // Web views for `store`'s tabs, with website data under `dataFolder`.
    std::unique_ptr<BrowserViews> (*browserViews)(WexaBrowserTabs& store, const QString& dataFolder);
    // A viewer of a generated HTML file.
    QWidget* (*htmlFilePreview)(const QString& path, QWidget* parent);
};

// The module, loaded on the first call together with the GL context its views
// share with the window; null when it cannot be loaded, with the reason, as
// the user reads it, in webEngineModuleError().
const WebEngineModule* webEngineModule();
QString webEngineModuleError();

}  // namespace nubo
