// The own WAV normaliser against sox on the same 10-minute stereo WAV file: our two passes
// (peak scan, then a new file through the sample table, renamed over the original) against
// `sox --norm in.wav out.wav` (sox's own scan and gain into a new file). Both start from
// the same quiet file each round, so both really amplify.

#include "encoding/wavnormalizer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Folder = QStringLiteral("/tmp/zv-bench-wavnormalize");
const QString Source = Folder + QStringLiteral("/quelle.wav");
const QString Work = Folder + QStringLiteral("/arbeit.wav");
const QString SoxOut = Folder + QStringLiteral("/sox.wav");

bool runTool(const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Ten minutes of a chord with some noise, well below full scale.
bool makeSource() {
    QDir().mkpath(Folder);
    if (QFileInfo(Source).size() > 0)
        return true;
    return runTool(QStringLiteral("sox"),
                   {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                    QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                    QStringLiteral("16"), Source, QStringLiteral("synth"), QStringLiteral("600"),
                    QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("sine"),
                    QStringLiteral("330"), QStringLiteral("vol"), QStringLiteral("0.3")});
}

bool freshCopy(const QString &to) {
    QFile::remove(to);
    return QFile::copy(Source, to);
}

void BM_OwnNormalizer(benchmark::State &state) {
    if (!makeSource()) {
        state.SkipWithError("sox missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool copied = freshCopy(Work);
        state.ResumeTiming();
        TWavNormalizer normalizer(98, {});
        if (!copied || normalizer.normalize(Work) != NormDone)
            state.SkipWithError("the file was not normalised");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(Source).size());
}

void BM_SoxNorm(benchmark::State &state) {
    if (!makeSource()) {
        state.SkipWithError("sox missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool copied = freshCopy(Work);
        QFile::remove(SoxOut);
        state.ResumeTiming();
        if (!copied || !runTool(QStringLiteral("sox"), {QStringLiteral("--norm"), Work, SoxOut}))
            state.SkipWithError("sox failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(Source).size());
}

} // namespace

BENCHMARK(BM_OwnNormalizer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SoxNorm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
