#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <type_traits>

namespace nubo::bench {

// Runs the registered benchmarks inside a Qt application of type App. Widget
// and GUI programs draw offscreen unless a platform is chosen.
template <class App>
int runBenchmarks(int argc, char** argv) {
    if constexpr (!std::is_same_v<App, QCoreApplication>)
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace nubo::bench
