#include "session/programsession.h"

#include "core/datafoldermove.h"
#include "core/prompter.h"
#include "core/startupfolders.h"
#include "outside/consoletool.h"
#include "outside/secretstore.h"
#include "outside/specialfolders.h"

#include <QCoreApplication>
#include <QFile>

ProgramSession::ProgramSession(Prompter &prompter, SecretStore &secrets, SettingsAccess access)
    : m_prompter(prompter), m_secrets(secrets), m_access(access) {}

ProgramSession::~ProgramSession() = default;

void ProgramSession::findFolders() {
    m_folders.programFolder = withTrailingSlash(QCoreApplication::applicationDirPath());
    const StartupFolders startup(SpecialFolders::fromSystem(), m_prompter);
    m_dataFolder = startup.dataFolder(m_userValues.userDataDir());

    QString settingsFolder = m_dataFolder;
    if (m_access == SettingsAccess::ReadOnlyCopy) {
        m_copyFolder = std::make_unique<QTemporaryDir>();
        settingsFolder = withTrailingSlash(m_copyFolder->path());
        QFile::copy(m_dataFolder + SettingsFile::fileName(),
                    settingsFolder + SettingsFile::fileName());
    }
    m_settingsFile = std::make_unique<SettingsFile>(settingsFolder, m_prompter, m_secrets);
    const EarlySettings early = m_settingsFile->readEarly();
    m_userGenres.setList(early.userGenres);
    startup.resolve(m_folders, m_userValues.userDataDir(), early.toMyMusic, early.toPlugins);
    startup.createFolders(m_folders);
}

void ProgramSession::loadSettings(const SettingsEnvironment &env) {
    m_settings = m_settingsFile->load(m_folders, env);
    m_settingsLoaded = true;
    if (m_copyFolder) {
        // Defaults inside the data folder point into the copy's folder; they belong beside
        // the user's file.
        const QString copyFolder = withTrailingSlash(m_copyFolder->path());
        for (QString *folder : {&m_folders.playlistFolder, &m_folders.lastPlaylistFolder})
            if (folder->startsWith(copyFolder))
                folder->replace(0, copyFolder.size(), m_dataFolder);
    }
    m_userGenres.setList(m_settings.userGenres);
    settingsToProfile();
}

QString ProgramSession::loadAutoProfile() {
    const QString status = ::loadAutoProfile(m_folders, m_settings.options.autoProfil, m_profil,
                                             mp3GainInstalled(), m_prompter);
    if (!status.isEmpty())
        profileToSettings();
    return status;
}

void ProgramSession::findTools() {
    m_lame = TLameInstallation::find(m_folders.pluginFolder);
}

void ProgramSession::saveSettings(const SettingsFile::SaveFileListHook &afterSettings) {
    if (!m_settingsLoaded || m_access != SettingsAccess::ReadWrite)
        return; // nothing was loaded, so nothing may overwrite the file
    m_settings.userGenres = m_userGenres.list();
    profileToSettings();
    m_settingsFile->save(m_settings, m_folders, afterSettings);
}

void ProgramSession::dataFolderMoved(const QString &newFolder) {
    RebaseFolders(m_folders, m_folders.dataFolder, newFolder);
    m_dataFolder = m_folders.dataFolder;
    // A copy read beside the program stays where it is; it is never written back.
    if (m_access == SettingsAccess::ReadWrite && m_settingsFile)
        m_settingsFile->setDataFolder(m_dataFolder);
}

bool ProgramSession::mp3GainInstalled() const {
    return !locateMp3Gain(m_folders.pluginFolder).isEmpty();
}

bool ProgramSession::mp3ValInstalled() const {
    return !locateMp3Val(m_folders.pluginFolder).isEmpty();
}

void ProgramSession::settingsToProfile() {
    const TSettingsRecord::Options &o = m_settings.options;
    m_profil.eraseFilesAfterEncode = o.eraseFilesAfterEncode;
    m_profil.cut = TCutSettings{o.enabledBeginCut, o.beginCutSek, o.enabledEndCut, o.endCutSek};
    m_profil.lame.ExpertLAMEGroupBox = m_settings.lameCommandLine.enabled;
    m_profil.lame.ExpertLAMEEdit = m_settings.lameCommandLine.commandLine;
}

void ProgramSession::profileToSettings() {
    TSettingsRecord::Options &o = m_settings.options;
    o.eraseFilesAfterEncode = m_profil.eraseFilesAfterEncode;
    o.enabledBeginCut = m_profil.cut.EnabledBeginCut;
    o.beginCutSek = m_profil.cut.BeginCutSek;
    o.enabledEndCut = m_profil.cut.EnabledEndCut;
    o.endCutSek = m_profil.cut.EndCutSek;
    m_settings.lameCommandLine.enabled = m_profil.lame.ExpertLAMEGroupBox;
    m_settings.lameCommandLine.commandLine = m_profil.lame.ExpertLAMEEdit;
}
