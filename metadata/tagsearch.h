#pragma once

#include <QList>
#include <QString>

class TID3v1;
class TID3v2;
struct TTagRecord;

// One ticked search field of the tag search with its text.
struct TagSearchTerm {
    enum Field { Title, Album, Artist, Year, Genre, Comment };
    Field field = Title;
    QString text;
};

// What makes an MP3 file a hit of the tag search.
struct TagSearchOptions {
    QList<TagSearchTerm> terms; // title, album, artist, year, genre, comment: ticked ones only
    bool caseSensitive = false; // cbx_GrossKlein
    bool wholeWords = false;    // cbx_GanzeWoerter
    bool notText = false;       // cbx_NOTText: files that do not contain a term
    bool inFileName = false;    // cbx_FindinFileName
    bool noTagOnly = false;     // cbx_FindNoID3Tag: only files without any tag
};

// Whether `term` decides a hit on the values of one field. The term is looked for in the
// ID3v1 value, and only when it is missing there in the ID3v2 value. With whole words the
// word around the first match, from the blank before it to the blank after it, must equal
// the term.
bool TagTermMatches(const TagSearchOptions &options, const QString &term, const QString &v1,
                    const QString &v2);

// The rule over a file's name and its tags (`tags.TagKind` 0: no tag). The first term that
// makes the file a hit ends the check; with no term every file is a hit.
bool TagSearchMatches(const TagSearchOptions &options, const QString &fileName,
                      const TTagRecord &tags);

// The rule for a file on disk: its tags are read only when the decision needs them, with
// `v1` and `v2` (not the shared objects when this runs off the user-interface thread). A
// file that cannot be read counts as one without a tag.
bool TagSearchFileMatches(const TagSearchOptions &options, const QString &path, TID3v1 &v1,
                          TID3v2 &v2);
