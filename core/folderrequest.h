#pragma once

#include <QString>
#include <QStringList>

class Prompter;

// The folder dialog's rules, apart from its window.
// Modes: 1 read-only path; 2 read-only with "Mit Unterverzeichnissen"; 3 editable, several
// folders separated by ";", with "Mit Unterverzeichnissen"; 4 read-only with "Neuen Ordner
// erzeugen"; 5 editable with "Neuen Ordner erzeugen".
struct TOrdnerMode {
    int mode = 1;
    bool readOnly() const { return mode != 3 && mode != 5; }
    bool showsSubFolders() const { return mode == 2 || mode == 3; }
    bool multipleFolders() const { return mode == 3; }
    bool showsNewFolder() const { return mode == 4 || mode == 5; }
};

QString OrdnerDialogTitle(const QString &requested);

// The folder the tree opens at: the last ";"-separated part of the start text when that
// folder exists, else the documents folder.
QString OrdnerStartFolder(const QString &startText, const QString &documentsFolder);

// A typed folder text made absolute: "~" is the home folder; other relative texts are
// taken as they stand and so count as missing.
QString OrdnerExpand(const QString &folder);

// OK: a single folder that does not exist is offered for creation; then every
// ";"-separated folder must exist. On success `result` is the field's text with "/".
// False keeps the dialog open; messages went through the prompter.
bool OrdnerAccept(const QString &fieldText, Prompter &prompter, QString &result);

// "Neuen Ordner erzeugen": a new folder named `name` inside `parent`. The name must be a
// single path element (no "/", not "." or ".."), so it cannot land elsewhere. Returns the
// new folder's path with "/", or an empty text after the error message.
QString OrdnerCreateSub(const QString &parent, const QString &name, Prompter &prompter);

// Choosing a favourite: true when it may go into the field in this mode; otherwise the
// message was shown. One-folder modes refuse a favourite with ";"; every folder in it
// must exist.
bool OrdnerFavoriteUsable(const QString &favorite, const TOrdnerMode &mode, Prompter &prompter);

// The path field after a folder was picked in the tree: the picked folder replaces the
// field, or in the several-folders mode the part after the last ";".
QString OrdnerFieldWithPick(const QString &fieldText, const QString &picked,
                            const TOrdnerMode &mode);
