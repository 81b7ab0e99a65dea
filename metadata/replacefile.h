#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// Builds the new content of a user's file in a temporary file in the same folder and
// renames it over the original, so a failure at any point leaves the old file whole.
// Only the folder has to be writable: a file the user marked read-only can be tagged,
// and the new file carries the original's permission bits (and owner, when root writes),
// so the mark stays. A symbolic link is followed; the link itself stays a link.
//
// QSaveFile refuses a read-only target and gives the new file default permissions, which
// is why the tag writers use this instead.
//
// Where the file system has no unnamed temporary files, the temporary file is visible as
// ".<name>.zvtmp.XXXXXX" while it is written, locked by its writer. A writer killed
// mid-way leaves it behind; the first write into that folder in a later run removes every
// such file no writer holds.
class TReplaceFile {
public:
    explicit TReplaceFile(const QString &path);
    // Without commit() the temporary file is removed and the original left as it was.
    ~TReplaceFile();
    TReplaceFile(const TReplaceFile &) = delete;
    TReplaceFile &operator=(const TReplaceFile &) = delete;

    // The file that commit() replaces (the link target for a link).
    QString target() const { return m_target; }

    // The pattern of the temporary files' names (for QDir name filters).
    static QString tempNamePattern() { return QStringLiteral(".*.zvtmp.??????"); }

    // Creates the temporary file; false when the folder does not take a new file.
    bool open();
    // False when not every byte was taken.
    bool write(const QByteArray &bytes);
    // Overwrites bytes already written at `offset` (a header whose sizes are known only at
    // the end); later writes go on at the end.
    bool writeAt(qint64 offset, const QByteArray &bytes);
    // The temporary file while it is open, for a writer that is another process (lame);
    // commit() then renames what that writer left there.
    QString temporaryPath() const { return m_temp.fileName(); }
    // Flushes, syncs and renames over the target. False removes the temporary file.
    bool commit();
    // The system's error number of the step that failed; 0 while nothing failed.
    int error() const { return m_error; }

private:
    QString m_target;
    QTemporaryFile m_temp;
    bool m_ok = false; // open and every write so far complete
    int m_error = 0;
    qint64 m_writebackFrom = 0; // bytes before this are on their way to the disk
};
