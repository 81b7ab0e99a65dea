#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;

// The cover files of a music folder and the cover commands on files: the folder's
// "Folder.jpg" (large) and "AlbumArtSmall.jpg" (small), and the MP3's own picture. Every
// file is replaced whole (a temporary file renamed over it), so a failure leaves the old one.

QString FolderCoverPath(const QString &folder);      // folder + "Folder.jpg"
QString SmallFolderCoverPath(const QString &folder); // folder + "AlbumArtSmall.jpg"

// A picture larger than this (bytes, or pixels on a side) is not taken as a cover.
constexpr qint64 MaxCoverBytes = 16 * 1024 * 1024;
constexpr int MaxCoverSide = 10000;

// The picture as JPEG bytes for a cover file or a tag: a JPEG is kept as it is, any other
// readable picture is encoded as JPEG. Empty, with a German reason in `error`, when the
// bytes are no readable picture or too large.
QByteArray CoverJpegBytes(const QByteArray &picture, QString *error = nullptr);

// What a cover command did: a German text per file that failed, and the MP3 files whose
// tag was rewritten (the list and the tag editor read them again).
struct TCoverFilesReport {
    QStringList failures;
    QStringList changedFiles;
};

// "Cover löschen": the question and its answer. 0 is "Abbrechen".
enum class TCoverErase { Cancel = 0, Both = 1, FolderOnly = 2, Mp3Only = 3 };
TCoverErase AskCoverErase(Prompter &prompter);

// Deletes the covers of the files: with Both or FolderOnly both folder files of every
// file's folder where either exists; with Both or Mp3Only, in each MP3 file whose tag holds
// a picture with an empty description, that picture (the tag written back).
TCoverFilesReport EraseCovers(const QStringList &paths, TCoverErase which);

// "Cover aus MP3 in Ordner schreiben": the picture as both folder files of `folder`.
// Nothing is written when the picture is unreadable or too large.
TCoverFilesReport WriteCoverToFolder(const QByteArray &picture, const QString &folder);

// "Cover in MP3's schreiben": into every existing MP3 file of `paths` (others are left
// alone) the picture as JPEG, MIME type "image/jpeg", picture type 0: it replaces the
// tag's first picture (keeping its description) or is added with an empty description. A
// file without tag gets a new version 2.3 tag; every other frame and the audio are kept.
TCoverFilesReport WriteCoverToMp3s(const QByteArray &picture, const QStringList &paths);

// Makes sure the downloader's target folder exists and takes files: a missing folder
// gives the choice "Abbrechen", "Anlegen" (create it) or "Wechseln" (`chooseFolder`
// gives another folder, empty when the user cancels), asked again until it exists or the
// user cancels; a folder that cannot be written to is reported. `folder` is updated to the
// one chosen; false when nothing may be saved.
bool PrepareCoverFolder(QString &folder, Prompter &prompter,
                        const std::function<QString(const QString &current)> &chooseFolder);

// Saves one downloaded picture as the folder file `path` (FolderCoverPath or
// SmallFolderCoverPath); false with a German reason when the picture is refused or the
// file cannot be written, and then nothing was written.
bool SaveFolderCoverFile(const QByteArray &picture, const QString &path, QString *error);
