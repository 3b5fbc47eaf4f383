#include "browser/WebEngineModule.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

#include <atomic>

// Qt's own modules install the shared context through this; it has no public setter.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

// Defined by the module, or by a program that links the engine in.
extern "C" const nubo::WebEngineModule* nuboWebEngineModule() __attribute__((weak));

namespace nubo {

namespace {

struct Loaded {
    const WebEngineModule* module = nullptr;
    QString error;
};

QOpenGLContext* sharedContext = nullptr;

void deleteSharedContext() {
    if (QOpenGLContext::globalShareContext() == sharedContext) qt_gl_set_global_share_context(nullptr);
    delete sharedContext;
    sharedContext = nullptr;
}

// The engine's views share their GL resources with the window through one
// global context. Qt::AA_ShareOpenGLContexts would make it as the application
// starts, a GL driver's memory and time that most sessions never use; it is
// made here instead, before the engine's library is loaded (its start-up looks
// for it) and before its first view, as Qt itself makes it. A program that
// links the engine in has it from its application object already.
void shareGlContexts() {
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    sharedContext = new QOpenGLContext;
    sharedContext->setFormat(QSurfaceFormat::defaultFormat());
    // When it cannot be made, the engine learns so from it and draws without GL.
    sharedContext->create();
    qt_gl_set_global_share_context(sharedContext);
    qAddPostRoutine(deleteSharedContext);
    // A web view that moves to a window made anew keeps its scene through the
    // attribute. It is read as views are made, so setting it now is in time,
    // though Qt warns about any setting after the application object: that
    // one message is held back.
    static std::atomic<QtMessageHandler> previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
        if (const QtMessageHandler next = previous.load()) next(type, context, message);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous.load());
}

Loaded load() {
    shareGlContexts();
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
