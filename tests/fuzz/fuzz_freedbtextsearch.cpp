// A FreeDB data file from outside, searched by text: whatever it holds, every found entry
// begins at a DISCID line of the file, there are never more than such lines, and the
// preview and the fields taken from it stay bounded by the entry's lines.
#include "cd/freedbtextsearch.h"
#include "fuzzinput.h"
#include "support/recordingprompter.h"

#include <QBuffer>
#include <QFile>

#include <cstdlib>

namespace {
TFreeDBTextQuery query(bool title, bool album, bool year, bool discId) {
    TFreeDBTextQuery q;
    q.inTitle = title;
    q.inAlbum = album;
    q.inYear = year;
    q.inDiscId = discId;
    q.title = QStringLiteral("LIED");
    q.album = QStringLiteral("BAND");
    q.year = QStringLiteral("19");
    q.discId = QStringLiteral("0A");
    return q;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    const QString path = fuzzFile(data, size, "txt");
    RecordingPrompter prompter;
    TFreeDBTextSearch search(fuzzFolder(), FreeDBLayout::Unix, prompter);
    search.setMaxFound(50);
    const qsizetype discIdLines = bytes.count("DISCID");

    for (const TFreeDBTextQuery &q :
         {query(true, true, false, false), query(false, false, true, true),
          query(true, true, true, true), query(false, true, false, false)}) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QList<TFreeDBFound> found;
        search.searchDevice(in, path, QStringLiteral("rock"), q, found, {});
        if (found.size() > discIdLines || found.size() > 50)
            std::abort();
        for (const TFreeDBFound &f : found) {
            if (f.position < 0 || f.position >= bytes.size() ||
                !bytes.mid(f.position).startsWith("DISCID") ||
                (f.position > 0 && bytes.at(f.position - 1) != '\n'))
                std::abort();
            const QStringList preview = FreeDBPreviewOfFile(path, f.position);
            if (preview.isEmpty() || !preview.first().startsWith(QLatin1String("DISCID")))
                std::abort();
            const TFreeDBDiscFields fields = ParseFreeDBPreview(preview);
            if (fields.titles.size() > preview.size() || fields.year.size() > 4)
                std::abort();
        }
    }

    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const QStringList preview = FreeDBPreviewLines(lines);
    if (preview.size() > lines.size())
        std::abort();
    const TFreeDBDiscFields fields = ParseFreeDBPreview(preview);
    if (fields.titles.size() > preview.size())
        std::abort();
    return 0;
}
