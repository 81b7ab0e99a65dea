#pragma once

#include <QString>
#include <QStringList>

// The 148 ID3v1 genre names (80 standard ones and the Winamp extensions up to
// 147 "Synthpop"), indexed by genre number.
const QStringList &GenreNames();

// Genre number of a name (ignoring case), or 255 when the name is not a standard genre.
int GenreIndexOf(const QString &name);

// The user-defined genres offered by the tag editors besides the standard ones. Kept in
// the settings file (section "UserDefGenre"); the owner hands the list over with
// setList() after loading the settings and takes it back with list() before saving.
class TUserGenres {
public:
    const QStringList &list() const { return m_list; }
    void setList(const QStringList &list) { m_list = list; }

    // Appends the text when it is not empty, not a standard genre and not yet in the
    // list (ignoring case). True when it was appended: the caller then adds it to its
    // genre choice box as well.
    bool AddUserGenre(const QString &text);

    // Takes the rows of the edit window back: walked from the last row to the first, an
    // empty row deletes the entry at its position, any other replaces it. Rows beyond
    // the list's length are ignored.
    void applyEditedRows(const QStringList &rows);

private:
    QStringList m_list;
};

// The genre choice list of the editors: the standard names and the user genres, sorted.
QStringList GenreChoiceList(const TUserGenres &userGenres);
