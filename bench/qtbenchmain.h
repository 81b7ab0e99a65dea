#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// main() of a benchmark whose code needs a Qt application object (jobs wait for their
// workers or child processes in the thread's event loop).
#define ZV_QT_BENCHMARK_MAIN()                                                                     \
    int main(int argc, char **argv) {                                                              \
        QCoreApplication app(argc, argv);                                                          \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
