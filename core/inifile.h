#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// An INI file held in memory: sections and keys in file order. Lookups ignore letter
// case, as INI readers always have. Sections, keys and lines the program does not know
// stay where they are when the file is written back.
class IniFile {
public:
    // TooLarge: the file is bigger than any real settings or profile file (`MaxBytes`) and
    // was not read.
    enum class LoadStatus { Ok, Missing, Unreadable, TooLarge };
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    // Reads UTF-8, or UTF-16 with its byte-order mark (as Windows editors save "Unicode");
    // bytes that are not valid UTF-8 are read as Latin-1. Lines may end in CR LF, LF or CR.
    static IniFile parse(const QByteArray &bytes);
    // UTF-8 with LF line ends.
    QByteArray serialize() const;

    LoadStatus load(const QString &path);
    // Writes to a temporary file beside `path` and renames it over the original, so a
    // crash or a full disk leaves the old file or the new one. `error` gets the reason.
    bool save(const QString &path, QString *error = nullptr) const;

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // A missing or unparseable number reads as the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any integer other than 0 is true; a missing or unparseable value reads as the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Dates use the short form "dd.MM.yyyy".
    QDate readDate(const QString &section, const QString &key,
                   const QDate &defaultValue = QDate()) const;

    // Line breaks in the value are written as blanks: an entry is one line.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeDate(const QString &section, const QString &key, const QDate &value);

    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    void clear() { m_sections.clear(); }

private:
    struct Line {
        QString key;   // empty for a line that is not "key=value" (comments, blank lines)
        QString value; // the value, or the whole raw line when key is empty
        // The entry's line as read ("Key = value" keeps its blanks); empty once rewritten.
        QString original;
    };
    struct Section {
        QString name; // empty for lines before the first section header
        std::vector<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section &sectionForWrite(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;

    std::vector<Section> m_sections;
};
