// A conversion to WAV of a damaged source, and the Ogg comments taken into an MP3's tag.
// The first byte picks the kind of source (Ogg, WMA, M4A, AAC); the rest is the file.
#include "encoding/fileconversion.h"
#include "fuzzinput.h"

#include <QFile>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    static const struct {
        const char *extension;
        JobKind kind;
    } kinds[] = {
        {"ogg", JobOggToWav}, {"wma", JobWmaToWav}, {"m4a", JobMp4ToWav}, {"aac", JobAacToWav}};
    const auto &pick = kinds[data[0] % 4];
    TFileConversion::Request request;
    request.kind = pick.kind;
    request.source = fuzzFile(data + 1, size - 1, pick.extension);
    request.output = fuzzFolder() + QStringLiteral("/out.wav");
    TFileConversion::run(request, {});
    QFile::remove(request.output);

    OggCommentTags(fuzzBytes(data + 1, size - 1).split('\0'));
    return 0;
}
