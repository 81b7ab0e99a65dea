#include "metadata/readtags.h"

#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

namespace {
void copyV1IntoV2(TTagRecord &rec, TID3v2 &v2) {
    rec.V2Title = rec.V1Title;
    rec.V2Artist = rec.V1Artist;
    rec.V2Album = rec.V1Album;
    rec.V2Year = rec.V1Year;
    rec.V2Genre = rec.V1Genre.left(25);
    rec.V2Comment = rec.V1Comment;
    rec.V2Track = rec.V1Track;
    v2.SetTitle(rec.V1Title);
    v2.SetArtist(rec.V1Artist);
    v2.SetAlbum(rec.V1Album);
    v2.SetYear(rec.V1Year);
    v2.SetGenre(rec.V1Genre);
    v2.SetComment(rec.V1Comment);
    bool ok = false;
    const uint track = rec.V1Track.toUInt(&ok);
    v2.SetTrack(ok && track <= 0xFFFF ? quint16(track) : 1);
}
} // namespace

QString ReadTagsErrorText(const QString &path) {
    return QStringLiteral("Es ist ein Fehler beim lesen der Datei %1 aufgetreten!").arg(path);
}

TTagRecord ReadTags(const QString &path, bool reportErrors, TID3v1 &v1, TID3v2 &v2,
                    QString *errorText) {
    TTagRecord rec;
    auto fail = [&]() {
        if (reportErrors) {
            rec.TagKind = 255;
            if (errorText)
                *errorText = ReadTagsErrorText(path);
        }
        return rec;
    };

    if (!v1.ReadFromFile(path))
        return fail();
    if (v1.exists()) {
        rec.TagKind = 1;
        rec.V1Title = v1.title().left(30);
        rec.V1Artist = v1.artist().left(30);
        rec.V1Album = v1.album().left(30);
        rec.V1Year = v1.year().left(4);
        rec.V1Comment = v1.comment().left(30);
        rec.V1Track = QString::number(v1.track());
        // Only numbers that name a genre are passed on.
        rec.V1GenreID = v1.genreID() < 148 ? v1.genreID() : 255;
        rec.V1Genre = rec.V1GenreID == 255 ? QString() : v1.genre().left(30);
    }

    if (!v2.ReadFromFile(path))
        return fail();
    if (v2.Exists) {
        rec.TagKind = rec.TagKind == 1 ? 3 : 2;
        rec.V2Title = v2.Title().left(255);
        rec.V2Artist = v2.Artist().left(255);
        rec.V2Album = v2.Album().left(255);
        rec.V2Track = v2.Track() ? QString::number(v2.Track()) : QString();
        rec.V2Year = v2.Year().left(4);
        rec.V2Genre = v2.Genre().left(25);
        rec.V2Comment = v2.Comment().left(255);
        rec.V2Composer = v2.Composer().left(255);
        rec.V2Encoder = v2.Encoder().left(255);
        rec.V2Copyright = v2.Copyright().left(255);
        rec.V2Language = v2.Language().left(30);
        rec.V2Link = v2.Link().left(255);
    }
    if (rec.TagKind == 1)
        copyV1IntoV2(rec, v2);
    return rec;
}
