#pragma once

#include <QIODevice>
#include <QString>

// A file opened for reading only, over a plain descriptor: open costs one open and one
// fstat, every read is one pread at the device position, and seeking and size() cost no
// system call. The info readers measure thousands of files in a row through it, where a
// QFile spends a stat before opening, an lseek per seek and a stat per size().
//
// The size is the one fstat saw at open; reads stop there. When the file cannot be opened,
// exists(), isRegularFile() and size() still answer from the directory entry (one stat,
// left out when the open already said there is no such file).
class ReadOnlyFile : public QIODevice {
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile() override;
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Only QIODevice::ReadOnly; refuses what is not a regular file (a folder, a pipe, a
    // device) and does not block on a pipe.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;

    QString fileName() const { return m_path; }
    bool exists() const;
    bool isRegularFile() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    // What a stat of the path says, for a file that is not open.
    void statPath() const;

    QString m_path;
    int m_fd = -1;
    mutable bool m_known = false; // the three facts below are set
    mutable bool m_exists = false;
    mutable bool m_regular = false;
    mutable qint64 m_size = 0;
};
