#pragma once

#include "metadata/readtags.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class Prompter;
class TID3v1;
class TID3v2;
class TUserGenres;

// The first entry of every field of the batch dialog: the field leaves each file's own
// value as it is.
QString TagBatchKeepText(); // "<nicht ändern>"

// The values the batch writes into every file. std::nullopt: the file's own value stays.
// Composer, encoder, copyright, language and link exist only in ID3v2.
struct TTagBatchFields {
    std::optional<QString> title, artist, album, track, year, genre, comment;
    std::optional<QString> composer, encoder, copyright, language, link;
};

struct TTagBatchOptions {
    bool songTitleFromFileName = false; // "Songtitel aus Dateiname"
    bool countTrack = false;            // "Track automatisch zählen"
    bool trackFromFileName = false;     // "Zahl im Dateiname als Track"
    bool saveV1 = false;                // "ID3-Tag Version 1"
    bool saveV2 = true;                 // "ID3-Tag Version 2"
};

// "my song.mp3" -> "My song": the name without extension, first character upper-cased, at
// most 255 characters.
QString TagBatchTitleFromFileName(const QString &path);
// The digits of the file name without extension as a number: 1 when they make no track
// number, std::nullopt when the name has no digit.
std::optional<quint16> TagBatchTrackFromFileName(const QString &path);
// "Version 1 & 2", "Version 1" or "Version 2" for the ticked version boxes.
QString TagBatchVersionText(bool v1, bool v2);
// Every language the system knows, as "Deutsch (Deutschland)": sorted, each once.
QStringList TagBatchLanguageList();

QString TagBatchNoMp3Text();                          // "Keine MP3-Dateien in der Liste markiert!"
QString TagBatchMissingText(const QString &path);     // "Datei existiert nicht: " + path
QString TagBatchSaveFailedText(const QString &path);  // "Kann ID3-Tag nicht speichern. Datei: "
QString TagBatchWrittenText(int written, int listed); // "Es wurden %d von %d Tags geschrieben."
QString TagBatchRemoveQuestion();                     // "ID3-Tags wirklich löschen?"
QString TagBatchRemoveMissingText(const QString &path);
QString TagBatchRemoveFailedText(const QString &versionText, const QString &path);
QString TagBatchRemovedText(int removed, int listed); // "Es wurden %d von %d Tags gelöscht."

// The work of the "ID3-Tag" batch dialog on a list of MP3 files: one set of values written
// into every file, tags removed, values copied or moved between the ID3v1 and the ID3v2 tag.
// Every write goes through the shared tag objects, which replace the file atomically and
// keep unknown frames, pictures and the audio. Messages go to the prompter; a file that
// cannot be written is reported and the batch goes on, a tag that cannot be read ends it.
class TTagBatch {
public:
    // Called after each file with the number of files done; false stops the batch.
    using Progress = std::function<bool(int done)>;

    TTagBatch(TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres, Prompter &prompter);

    void setFields(const TTagBatchFields &fields) { m_fields = fields; }
    void setOptions(const TTagBatchOptions &options) { m_options = options; }
    const TTagBatchOptions &options() const { return m_options; }

    // Reads both tags into the shared objects; the tag kind (0 none, 1 ID3v1, 2 ID3v2,
    // 3 both), or 255 after the read error was shown. record() holds what was read.
    quint8 ReadIDTag(const QString &path);
    const TTagRecord &record() const { return m_record; }

    // Writes the fields into one file by the options; true when every step succeeded.
    // The track counter rises for each file while "Track automatisch zählen" is on.
    bool SaveIDTag(const QString &path);
    // Removes the tags of a file of tag kind `kind`: both with `ignoreOptions`, else only
    // the versions ticked. False when a removal failed.
    bool RemoveIDTag(const QString &path, quint8 kind, bool ignoreOptions);
    // Copies the values of one tag into the other (and with `move` removes the source).
    // A file without the source tag is left alone. False when a write failed.
    bool Move_CopyV1zuV2(const QString &path, bool move);
    bool Move_CopyV2zuV1(const QString &path, bool move);

    // The track counter; every save over the list starts it at 1.
    quint16 counter() const { return m_counter; }

    struct BatchResult {
        int done = 0;         // files written (or whose tags were removed)
        int listed = 0;       // files in the list
        QStringList changed;  // files whose bytes changed, for the list rows to follow
        bool stopped = false; // the user stopped the batch or a tag could not be read
    };
    // The save button over the list; ends with "Es wurden %d von %d Tags geschrieben." and,
    // when a genre was set, the genre joins the user genres.
    BatchResult saveAll(const QStringList &paths, const Progress &progress = {});
    // The remove button: asks first, ends with "Es wurden %d von %d Tags gelöscht.".
    BatchResult removeAll(const QStringList &paths, const Progress &progress = {});
    enum class Transfer { CopyV1ToV2, CopyV2ToV1, MoveV1ToV2, MoveV2ToV1 };
    // The copy and move entries of the save button's menu.
    BatchResult transferAll(const QStringList &paths, Transfer transfer,
                            const Progress &progress = {});

private:
    // What one file's step did. ReadError: the message was shown and the batch ends.
    enum class Step { Done, Nothing, Failed, ReadError };
    Step saveStep(const QString &path);
    Step removeStep(const QString &path, bool removeV1, bool removeV2);
    Step transferStep(const QString &path, bool v1ToV2, bool move);
    std::optional<quint16> trackFor(const QString &path);
    // Runs `step` over the paths: a missing file gets `missingText`, a failed step
    // `failedText`, both with the batch going on; the progress follows every file.
    BatchResult runBatch(const QStringList &paths,
                         const std::function<QString(const QString &)> &missingText,
                         const std::function<QString(const QString &)> &failedText,
                         const Progress &progress,
                         const std::function<Step(const QString &)> &step);

    TID3v1 &m_v1;
    TID3v2 &m_v2;
    TUserGenres &m_userGenres;
    Prompter &m_prompter;
    TTagBatchFields m_fields;
    TTagBatchOptions m_options;
    TTagRecord m_record;
    QString m_reason; // why the last step failed, from the tag writer
    quint16 m_counter = 1;
};
