#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class UserValueStore;

// A kind of file the program can be made the default program for.
struct AssociationKind {
    QString extension; // upper case, without the dot: "MP3"
    QStringList mimeTypes;
    bool playlist = false;
};

// The sound kinds WAV, MP3, OGG, WMA, AAC, MP4, M4A, then the playlists ZVT, M3U, PLS, CSV.
const QList<AssociationKind> &associationKinds();
// Every MIME type of those kinds, each once, for the desktop entry's MimeType key.
QStringList associationMimeTypes();

// The desktop's table of default programs per MIME type.
class MimeDefaults {
public:
    virtual ~MimeDefaults() = default;
    // The desktop id of the default program ("vlc.desktop"), empty when there is none.
    // False and a German error when it could not be asked.
    virtual bool queryDefault(const QString &mimeType, QString &desktopId, QString &error) = 0;
    // Makes `desktopId` the default of every type; what removeDefault kept away from
    // the types is allowed again.
    virtual bool setDefault(const QString &desktopId, const QStringList &mimeTypes,
                            QString &error) = 0;
    // Leaves the types without a default set by the user, and keeps `desktopId` from
    // standing in as one (it lists the types in its entry).
    virtual bool removeDefault(const QStringList &mimeTypes, const QString &desktopId,
                               QString &error) = 0;
};

// The freedesktop table: asked and set through xdg-mime, the default removed by editing
// the user's mimeapps.list.
class XdgMimeDefaults final : public MimeDefaults {
public:
    // configHome: $XDG_CONFIG_HOME (else ~/.config), where mimeapps.list lives.
    explicit XdgMimeDefaults(QString configHome, int timeoutMs = 10000);
    static QString configHomeFromSystem();

    bool queryDefault(const QString &mimeType, QString &desktopId, QString &error) override;
    bool setDefault(const QString &desktopId, const QStringList &mimeTypes,
                    QString &error) override;
    bool removeDefault(const QStringList &mimeTypes, const QString &desktopId,
                       QString &error) override;

    QString mimeAppsListPath() const;

private:
    bool run(const QStringList &arguments, QByteArray &output, QString &error) const;
    bool editList(const QStringList &dropDefaults, const QString &desktopId,
                  const QStringList &removedAdd, const QStringList &removedDrop,
                  QString &error) const;

    QString m_configHome;
    int m_timeoutMs;
};

// The text of a mimeapps.list after an edit: in every "[Default Applications]" the keys
// of `dropDefaults` are gone; in "[Removed Associations]" `desktopId` is added to the
// lists of `removedAdd` and taken from those of `removedDrop`. Every other line, section
// and byte stays as it was.
QByteArray editMimeAppsList(const QByteArray &text, const QStringList &dropDefaults,
                            const QString &desktopId, const QStringList &removedAdd,
                            const QStringList &removedDrop);
// The desktop ids listed for `mimeType` in the "[Removed Associations]" of `text`.
QStringList removedAssociations(const QByteArray &text, const QString &mimeType);

// What the page "Verknüpfungen" offers for one kind.
struct AssociationChoice {
    int selected = 0;  // 0 "keine", 1 "mit Zelvanore", 2 the other program
    QString otherId;   // desktop id of entry 2; empty when there is no entry 2
    QString otherName; // its name as shown: "Vlc"
};

// The name of a desktop id as the list shows it: without ".desktop", first letter upper
// case, the rest lower case.
QString associationProgramName(const QString &desktopId);
// True for the program's own desktop ids.
bool isZelvanoreDesktopId(const QString &desktopId);

// The file associations of the page "Verknüpfungen": the current handler of a kind, and
// the three choices; the previous handler is kept in the per-user value store under
// "ZELVANORE_" + extension + ".BAK".
class FileAssociations {
public:
    // Makes sure the program's desktop entry exists; empty on success, else the error.
    using EnsureEntry = std::function<QString()>;

    FileAssociations(MimeDefaults &defaults, UserValueStore &store, EnsureEntry ensureEntry);

    static QString backupKey(const QString &extension);

    // False and the error when the table could not be asked.
    bool choice(const AssociationKind &kind, AssociationChoice &result, QString &error) const;
    // Applies entry 0, 1 or 2 (`otherId` the program of entry 2). Empty on success, else
    // the German error; a failing step leaves the backup and the table as they were.
    QString choose(const AssociationKind &kind, int entry, const QString &otherId = {});

private:
    MimeDefaults &m_defaults;
    UserValueStore &m_store;
    EnsureEntry m_ensureEntry;
};
