// The encode job against lame called directly: the same five one-minute WAV files, once
// through TEncodeJob (reader, display, tags, log) and once as plain lame runs in sequence
// with the same switches. The job should cost no more than a few percent on top.

#include "core/prompter.h"
#include "encoding/encodejob.h"
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "encoding/prozessvar.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

#include "qtbenchmain.h"
#include "silentprompter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Folder = QStringLiteral("/tmp/zv-bench-encodejob");
constexpr int FileCount = 5;

QStringList inputs() {
    QStringList paths;
    for (int i = 1; i <= FileCount; ++i)
        paths << Folder + QStringLiteral("/in/Lied %1.wav").arg(i);
    return paths;
}

// One minute of a chord with some noise per file, so lame has real work.
bool makeInputs() {
    QDir().mkpath(Folder + QStringLiteral("/in"));
    QDir().mkpath(Folder + QStringLiteral("/out"));
    for (const QString &path : inputs()) {
        if (QFileInfo(path).size() > 0)
            continue;
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                           "aevalsrc=0.3*sin(440*2*PI*t)+0.05*(random(0)-0.5)|"
                           "0.3*sin(330*2*PI*t)+0.05*(random(1)-0.5):s=44100:d=60",
                           path});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return false;
    }
    return true;
}

struct Setup {
    TLameInstallation lame = TLameInstallation::find(QString());
    QString switches;
    QStringList summary;
    Setup() {
        switches = EncodeJobSwitches(JobEncode, TLameSettings(), TLameVersion::from(lame), summary);
    }
};

Setup &setup() {
    static Setup s;
    return s;
}

void BM_EncodeJob(benchmark::State &state) {
    if (!setup().lame.installed() || !makeInputs()) {
        state.SkipWithError("lame or ffmpeg missing");
        return;
    }
    TID3v1 v1;
    TID3v2 v2;
    SilentPrompter prompter;
    for (auto _ : state) {
        TJobList list;
        list.paths = inputs();
        for (const QString &p : list.paths)
            list.total += QFileInfo(p).size() / 1000;
        TEncodeJobSettings s;
        s.kind = JobEncode;
        s.lamePath = setup().lame.path;
        s.switches = setup().switches;
        s.switchSummary = setup().summary;
        s.encodeFolder = Folder + QStringLiteral("/out/");
        s.logFolder = Folder + QLatin1Char('/');
        TProzessVar pv;
        TEncodeJob job(list, s, pv, prompter, v1, v2);
        QEventLoop loop;
        QObject::connect(&job, &TEncodeJob::jobFinished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        if (job.Result().produced.size() != FileCount)
            state.SkipWithError("the job did not produce every file");
    }
}

void BM_PlainLame(benchmark::State &state) {
    if (!setup().lame.installed() || !makeInputs()) {
        state.SkipWithError("lame or ffmpeg missing");
        return;
    }
    const QStringList switches = setup().switches.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (auto _ : state) {
        for (const QString &input : inputs()) {
            QProcess p;
            p.start(setup().lame.path,
                    switches + QStringList{input, Folder + QStringLiteral("/out/plain.mp3")});
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                state.SkipWithError("lame failed");
        }
    }
}

} // namespace

BENCHMARK(BM_EncodeJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainLame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

ZV_QT_BENCHMARK_MAIN()
