// File-list fill of 10,000 MP3 files (info read and rows built) and a sort of 10,000 rows.
#include "core/numberformat.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"

#include "qtbenchmain.h"
#include "silentprompter.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 10000;

// Generated once into /tmp: one lame file copied 10,000 times.
QStringList benchFiles() {
    static QStringList files;
    if (!files.isEmpty())
        return files;
    const QString dir = QStringLiteral("/tmp/zv_bench_filelist");
    QDir().mkpath(dir);
    const QString source = dir + QStringLiteral("/source.mp3");
    if (!QFile::exists(source)) {
        QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", dir + "/s.wav",
                                                  "synth", "3", "sine", "440"});
        QProcess::execute(QStringLiteral("lame"), {"--quiet", "-b", "128", dir + "/s.wav", source});
    }
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir + QStringLiteral("/song %1.mp3").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::exists(path))
            QFile::copy(source, path);
        files << path;
    }
    return files;
}

void BM_FillTenThousandMp3(benchmark::State &state) {
    NumberFormat::installProcessDefault();
    const QStringList files = benchFiles();
    SilentPrompter prompter;
    for (auto _ : state) {
        TSettingsRecord::Options options;
        TFileList list(prompter, options);
        list.AddFilesToFileList(files);
        if (list.rowCount() != kFiles)
            state.SkipWithError("not every file became a row");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FillTenThousandMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortTenThousandRows(benchmark::State &state) {
    NumberFormat::installProcessDefault();
    const QStringList files = benchFiles();
    SilentPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    list.AddFilesToFileList(files);
    for (int r = 0; r < list.rowCount(); ++r) {
        list.setColumnText(r, ColSize, NumberFormat::integer((r * 7919) % 100000));
        list.setColumnText(r, ColFile, QStringLiteral("Titel %1.mp3").arg((r * 104729) % 99991));
    }
    const int column = int(state.range(0));
    for (auto _ : state)
        list.headerClicked(column); // each click flips the direction: a full re-sort
}
BENCHMARK(BM_SortTenThousandRows)->Arg(ColSize)->Arg(ColFile)->Unit(benchmark::kMillisecond);

} // namespace

ZV_QT_BENCHMARK_MAIN()
