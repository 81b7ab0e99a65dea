/*
 * Holds the numbered ID3v1 genres and the user's own additions. A genre's number is its position
 * in the table, which GenreNames() passes on unchanged and GenreIndexOf() searches. User genres
 * have no number and live in TUserGenres; GenreChoiceList() merges both kinds for display.
 */
#include "metadata/genres.h"

#include <algorithm>

namespace {

// The ID3v1 list with the Winamp extensions, spelled as the other ID3v1 tools spell it.
const char *const genreTexts[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};
// Entries must not be added, removed or moved, since the positions 0 to 147 are the values stored
// in tags. This check catches a changed count, but not a changed order.
static_assert(std::size(genreTexts) == 148);

} // namespace

const QStringList &GenreNames() {
    // Built at the first call and then shared; the language makes this initialization safe across
    // threads.
    static const QStringList names = [] {
        QStringList list;
        list.reserve(qsizetype(std::size(genreTexts)));
        for (const char *text : genreTexts)
            list.append(QString::fromLatin1(text));
        return list;
    }();
    return names;
}

// Ignores case but not spelling: "rock" gives 17, while "Hip Hop" without the hyphen is not found.
// The result 255 means no match and lies outside the table.
int GenreIndexOf(const QString &name) {
    const QStringList &names = GenreNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return 255;
}

bool TUserGenres::AddUserGenre(const QString &text) {
    // A name of blanks is no genre, and blanks around a name would make a second entry
    // that looks like the first.
    const QString name = text.trimmed();
    // Refuses names that the fixed table or the user's list already has, in whatever case.
    if (name.isEmpty() || GenreIndexOf(name) != 255 || m_list.contains(name, Qt::CaseInsensitive))
        return false;
    m_list.append(name);
    return true;
}

void TUserGenres::applyEditedRows(const QStringList &rows) {
    // Runs backwards because removeAt moves the later entries down; going forwards, the rows would
    // no longer fit their genres. If the lengths differ, surplus rows are ignored and surplus
    // genres stay as they are.
    for (qsizetype i = std::min(rows.size(), m_list.size()) - 1; i >= 0; --i) {
        const QString row = rows[i].trimmed();
        if (row.isEmpty())
            m_list.removeAt(i);
        else
            m_list[i] = row;
    }
}

QStringList GenreChoiceList(const TUserGenres &userGenres) {
    // The sum is a new list, so sorting it leaves the numbered order of GenreNames() intact. A
    // position in this list is therefore not a genre number.
    QStringList list = GenreNames() + userGenres.list();
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return list;
}
