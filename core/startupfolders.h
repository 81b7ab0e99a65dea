#pragma once

#include "core/ordnerverwaltung.h"
#include "outside/specialfolders.h"

class Prompter;

// Finds the program's per-user folders at start and creates the ones that are missing.
class StartupFolders {
public:
    StartupFolders(const SpecialFolders &system, Prompter &prompter);

    // The data folder: the folder the user chose, else documents + "Zelvanore/".
    QString dataFolder(const QString &userDataDir) const;

    // Fills the data, documents, My Music, profile, log, last profile and plug-in folders.
    // `toMyMusic` and `toPlugins` are the settings file's overrides; each counts only
    // when it names an existing folder. A missing fallback My Music folder is created.
    void resolve(TOrdnerVerwaltung &folders, const QString &userDataDir, const QString &toMyMusic,
                 const QString &toPlugins) const;

    // Creates the log, profile and plug-in folders with their parents. Each failure is
    // reported with the folder's path; the start goes on. False when one failed.
    bool createFolders(const TOrdnerVerwaltung &folders) const;

private:
    bool createFolder(const QString &path) const;

    SpecialFolders m_system;
    Prompter &m_prompter;
};

// The text shown when a folder cannot be created.
QString cannotCreateFolderText(const QString &path);
