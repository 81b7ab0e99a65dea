// A local FreeDB database from outside: the bytes as a data file (read line by line, indexed
// in both layouts, looked up) and as an index file (searched). Whatever they hold, an index
// line is written only for an entry's offsets, a found entry stays bounded, and no index
// line leads out of its category folder.
#include "cd/freedbindex.h"
#include "cd/freedblinereader.h"
#include "cd/localfreedb.h"
#include "fuzzinput.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    const qsizetype trackFrames = bytes.count("# Track frame");

    for (const FreeDBLayout layout : {FreeDBLayout::Windows, FreeDBLayout::Unix}) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TFreeDBLineReader reader(in);
        QByteArray index;
        QBuffer out(&index);
        out.open(QIODevice::WriteOnly);
        TFreeDBIndexBuilder::indexDataFile(reader, QStringLiteral("00toff"), layout, out);
        out.close();
        const QList<QByteArray> lines = index.split('\n');
        if (lines.size() - 1 > trackFrames)
            std::abort();
        for (const QByteArray &line : lines) {
            TFreeDBIndexLine parsed;
            if (!line.isEmpty() && !ParseFreeDBIndexLine(line, layout, parsed))
                std::abort();
            if (!line.isEmpty() && IndexOffsets(parsed.offsets).size() > 100)
                std::abort();
        }
    }

    // The bytes as the data file and as the index of the category "rock".
    const QString folder = fuzzFolder() + QStringLiteral("/db/");
    QDir().mkpath(folder + QStringLiteral("rock"));
    for (const QString &category : FreeDBCategories())
        writeFile(folder + category + QStringLiteral(".ndx"), QByteArray());
    writeFile(folder + QStringLiteral("rock/00toff"), bytes);
    writeFile(folder + QStringLiteral("rock.ndx"), bytes);
    const QList<qint32> disc{150, 20000, 40000, 700};
    const TLocalFreeDB db(folder, FreeDBLayout::Windows);
    QList<TLocalFreeDBMatch> matches;
    QString error;
    db.lookup(QStringLiteral("0A0B0C03"), disc, 3, matches, error);
    db.intensiveSearch(disc, 3, 305, matches, error);
    for (const TLocalFreeDBMatch &match : std::as_const(matches)) {
        if (match.lines.size() > 2000 || !match.dataFile.startsWith(folder + "rock/"))
            std::abort();
    }
    return 0;
}
