#include "browser/WebEngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

// Defined by the module, or by a program that links the engine in.
extern "C" const nubo::WebEngineModule* nuboWebEngineModule() __attribute__((weak));

namespace nubo {

namespace {

struct Loaded {
    const WebEngineModule* module = nullptr;
    QString error;
};

Loaded load() {
    if (nuboWebEngineModule) return {nuboWebEngineModule(), {}};
    // Only beside the program, where the build and a copy of the program put
    // it: a path of the build machine could hold anyone's module.
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libnubo_web.so")));
    // Every symbol now, so a mismatch fails here and not at a later call; the
    // engine is never unloaded.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    using Entry = const WebEngineModule* (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("nuboWebEngineModule"));
    if (!entry) return {nullptr, QStringLiteral("The web engine could not be loaded: ") + library.errorString()};
    return {entry(), {}};
}

const Loaded& loaded() {
    static const Loaded result = load();
    return result;
}

}  // namespace

const WebEngineModule* webEngineModule() { return loaded().module; }

QString webEngineModuleError() { return loaded().error; }

}  // namespace nubo
