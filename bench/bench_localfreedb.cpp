// The local FreeDB database at its real size: 1,000,000 entries in the Windows layout,
// generated once into /tmp/zv_bench_freedb. Times the exact lookup of a disc, the build of
// the index files and the intensive search through them.
#include "cd/freedbindex.h"
#include "cd/localfreedb.h"
#include "support/freedbfixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kEntries = 1000000;
const QString kFolder = QStringLiteral("/tmp/zv_bench_freedb");

// The disc looked up: its entry is planted in the last category, so the lookup reads the
// data file of every category.
FreeDBFixtures::Entry planted() {
    FreeDBFixtures::Entry e;
    e.category = QStringLiteral("soundtrack");
    e.discId = QStringLiteral("a5b6c70c");
    for (int t = 0; t < 12; ++t)
        e.offsets << 150 + t * 17123;
    e.seconds = 2800;
    e.title = QStringLiteral("Gesucht / Gefunden");
    for (int t = 0; t < 12; ++t)
        e.tracks << QStringLiteral("Titel %1").arg(t + 1);
    e.year = QStringLiteral("2001");
    return e;
}

const QString &database() {
    static const QString folder = [] {
        const QString done = kFolder + QStringLiteral("/complete");
        if (QFile::exists(done))
            return kFolder;
        QDir(kFolder).removeRecursively();
        FreeDBFixtures::writeDatabase(kFolder, {}, true);
        const QStringList categories = FreeDBCategories();
        QHash<QString, std::shared_ptr<QFile>> files;
        std::mt19937 random(16);
        for (int i = 0; i < kEntries; ++i) {
            FreeDBFixtures::Entry e;
            e.category = categories.at(i % categories.size());
            e.discId = QStringLiteral("%1").arg(random(), 8, 16, QLatin1Char('0'));
            const int tracks = 5 + int(random() % 15);
            qint32 offset = 150;
            for (int t = 0; t < tracks; ++t) {
                e.offsets << offset;
                offset += 9000 + qint32(random() % 20000);
            }
            e.seconds = offset / 75;
            e.title = QStringLiteral("Interpret %1 / Album %1").arg(i);
            for (int t = 0; t < tracks; ++t)
                e.tracks << QStringLiteral("Titel %1").arg(t + 1);
            e.year = QStringLiteral("1990");
            if (i == kEntries / 2)
                e = planted();
            const QString path =
                kFolder + '/' + e.category + '/' + FreeDBFixtures::windowsFileName(e.discId);
            std::shared_ptr<QFile> &file = files[path];
            if (!file) {
                file = std::make_shared<QFile>(path);
                file->open(QIODevice::Append);
            }
            file->write(FreeDBFixtures::entryText(e, true));
        }
        files.clear();
        QFile(done).open(QIODevice::WriteOnly);
        return kFolder;
    }();
    return folder;
}

QList<qint32> plantedDiscOffsets(int shift) {
    QList<qint32> offsets;
    for (const qint32 o : planted().offsets)
        offsets << o + shift;
    return offsets << planted().seconds;
}

void BM_ExactLookup(benchmark::State &state) {
    const TLocalFreeDB db(database(), FreeDBLayout::Windows);
    const QList<qint32> disc = plantedDiscOffsets(3);
    for (auto _ : state) {
        QList<TLocalFreeDBMatch> matches;
        QString error;
        db.lookup(QStringLiteral("A5B6C70C"), disc, 12, matches, error);
        if (matches.size() != 1)
            state.SkipWithError("the planted entry was not found");
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_ExactLookup)->Unit(benchmark::kMillisecond);

void BM_IndexBuild(benchmark::State &state) {
    const TFreeDBIndexBuilder builder(database(), FreeDBLayout::Windows);
    for (auto _ : state) {
        QString error;
        if (builder.build({}, error) != TFreeDBIndexBuilder::Outcome::Done)
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// Another id, 60 frames off: found only by the index, at slider position 1 (80 frames).
void BM_IntensiveSearch(benchmark::State &state) {
    const TLocalFreeDB db(database(), FreeDBLayout::Windows);
    const QList<qint32> disc = plantedDiscOffsets(60);
    for (auto _ : state) {
        QList<TLocalFreeDBMatch> matches;
        QString error;
        if (!db.intensiveSearch(disc, 12, IntensiveTolerance(1), matches, error))
            state.SkipWithError(qPrintable(error));
        else if (matches.isEmpty())
            state.SkipWithError("the planted entry was not found");
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_IntensiveSearch)->Unit(benchmark::kMillisecond);

} // namespace
