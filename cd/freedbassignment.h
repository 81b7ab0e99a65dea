#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One pair of the assignment list: a file and the track title it gets.
struct TFreeDBPair {
    QString path;  // folder + file name
    QString title; // without the "[n] "
    QString track; // the number from the brackets
    bool operator==(const TFreeDBPair &) const = default;
};

// The assignment page's three lists: the chosen MP3 files, the entry's titles ("[n] title")
// and the pairs made of them. Ticking picks one file and one title; "Zuweisen" pairs them;
// "Auto Zuordnung" pairs them in order, offered only while the counts are equal and no
// pair was made by hand; "Aufheben" puts a pair's parts back.
class TFreeDBAssignment {
public:
    struct File {
        QString name;
        QString folder; // ends in "/"
        bool ticked = false;
        bool operator==(const File &) const = default;
    };
    struct Title {
        QString text; // "[3] Song"
        bool ticked = false;
        bool operator==(const Title &) const = default;
    };

    // Starts over with the files (full paths, in the main list's order) and no titles.
    void setFiles(const QStringList &paths);
    // Takes the entry's titles; true when their number equals the files' ("Auto Zuordnung"
    // is offered then).
    bool setTitles(const QStringList &titles);

    const QList<File> &files() const { return m_files; }
    const QList<Title> &titles() const { return m_titles; }
    const QList<TFreeDBPair> &pairs() const { return m_pairs; }

    // Ticking one entry unticks the others of its list.
    void tickFile(int index, bool on);
    void tickTitle(int index, bool on);
    // "Zuweisen": exactly one file and one title are ticked.
    bool canAssign() const;
    bool canAutoAssign() const { return m_autoAllowed && !m_titles.isEmpty(); }
    // Pairs the ticked file with the ticked title; false when canAssign() is false.
    bool assign();
    // Pairs file k with title k for every title (track k); empties both lists.
    bool autoAssign();
    // Moves the pair back: the file into the file list (sorted by name), the title as
    // "[track] title" before the first title with a higher number.
    void remove(int index);
    // Changes a pair's title and track.
    void edit(int index, const QString &title, const QString &track);
    // The path of a pair after its file was renamed.
    void setPath(int index, const QString &path);

    static QString autoDisabledText();
    // The number in a title's brackets (0 when none) and the text after "] ".
    static int titleNumber(const QString &text);
    static QString titleText(const QString &text);

private:
    static int ticked(const auto &list);

    QList<File> m_files;
    QList<Title> m_titles;
    QList<TFreeDBPair> m_pairs;
    bool m_autoAllowed = false;
};
