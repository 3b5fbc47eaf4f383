#include <QByteArray>
#include <QtGlobal>

// Widget test programs are also started without their CTest environment (test
// listing at discovery time); with no display the widget application would
// abort there. The offscreen platform is what they run on anyway.
namespace {
[[maybe_unused]] const bool offscreenByDefault = [] {
#ifdef NUBO_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return true;
}();
}  // namespace
