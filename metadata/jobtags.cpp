#include "metadata/jobtags.h"

#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/id3v2tag.h"

#include <QFileInfo>

namespace {
// The leading number of a track text ("7/12" gives 7), 0 when there is none.
uint leadingNumber(const QString &text) {
    bool ok = false;
    const uint n = text.section(QLatin1Char('/'), 0, 0).trimmed().toUInt(&ok);
    return ok ? n : 0;
}
} // namespace

TTagRecord TDiscTags::entryTag(int number) const {
    const auto at = [number](const QStringList &list) {
        return number >= 1 && number < list.size() ? list.at(number) : QString();
    };
    TTagRecord t;
    t.TagKind = 2;
    t.V2Artist = Artist;
    t.V2Album = Album;
    t.V2Year = Year;
    t.V2Genre = Genre;
    t.V2Title = at(Titles);
    t.V2Track = at(TrackNumbers);
    t.V2Comment = at(Comments);
    return t;
}

bool WriteJobTags(const TEncodeID3Tag &job, TID3v1 &v1, TID3v2 &v2) {
    if (!job.Armed || !QFileInfo(job.TargetPath).isFile())
        return false;
    const TTagRecord &t = job.Tag;

    v1.clear();
    v1.setArtist(t.V1Artist);
    v1.setAlbum(t.V1Album);
    v1.setTitle(t.V1Title);
    const uint track1 = leadingNumber(t.V1Track);
    v1.setTrack(track1 <= 255 ? quint8(track1) : 0);
    v1.setYear(t.V1Year);
    v1.setGenreID(t.V1GenreID);
    v1.setComment(t.V1Comment);

    v2.Clear();
    v2.SetArtist(t.V2Artist);
    v2.SetAlbum(t.V2Album);
    v2.SetTitle(t.V2Title);
    const uint track2 = leadingNumber(t.V2Track);
    v2.SetTrack(track2 <= 0xFFFF ? quint16(track2) : 0);
    v2.SetYear(t.V2Year);
    v2.SetGenre(t.V2Genre);
    v2.SetComment(t.V2Comment);
    v2.SetComposer(t.V2Composer);
    v2.SetEncoder(t.V2Encoder);
    v2.SetCopyright(t.V2Copyright);
    v2.SetLanguage(t.V2Language);
    v2.SetLink(t.V2Link);

    bool ok = true;
    if (t.TagKind == 1 || t.TagKind == 3)
        ok = v1.SaveToFile(job.TargetPath) && ok;
    if (t.TagKind == 2 || t.TagKind == 3) {
        if (!job.SourcePath.isEmpty()) {
            // A re-encode carries the source's whole tag, pictures included.
            TID3v2Tag tag;
            tag.Clear();
            tag.ReadFromFile(job.SourcePath);
            ok = tag.WriteToFile(job.TargetPath) == TID3v2Tag::Result::Done && ok;
        } else {
            ok = v2.SaveToFile(job.TargetPath) && ok;
        }
    }
    return ok;
}
