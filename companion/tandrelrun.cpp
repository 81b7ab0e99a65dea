#include "companion/tandrelrun.h"

#include "companion/folderplaylist.h"
#include "companion/tandrelobserver.h"
#include "core/prompter.h"
#include "encoding/fileconversion.h"
#include "encoding/lamesettings.h"
#include "encoding/profile.h"
#include "outside/audiodecoder.h"
#include "session/programsession.h"

#include <QFileInfo>

QString tandrelLameMissingText() {
    return QStringLiteral("Der MP3-Encoder \"LAME.exe\" wurde nicht im Pluginordner gefunden!\r"
                          "Installieren Sie erst das Plugin über Zelvanore.");
}
QString tandrelNoParameterText() {
    return QStringLiteral("Es wurden keinen Parameter Übergeben!");
}
QString tandrelNoInstallationText() {
    return QStringLiteral("Keinen Zelvanore installation gefunden!");
}
QString tandrelNoProfileKeyText(const QString &name) {
    return QStringLiteral("Profil \"%1\" nicht gefunden!\rStarten Sie Zelvanore und geben Sie "
                          "unter [Option\\Zelvanore\\Profile] ein gültiges Profil an!")
        .arg(name);
}
QString tandrelProfileMissingText(const QString &path) {
    return QStringLiteral("Zelvanore Profil %1 nicht gefunden!").arg(path);
}
QString tandrelStreamErrorText() {
    return QStringLiteral("Stream or Channel Error!");
}
QString tandrelEncodeStartText() {
    return QStringLiteral("Direktes Umwandeln kann nicht gestartet werden!");
}
QString tandrelDecodeStartText() {
    return QStringLiteral("Direkt Encoding kann nicht gestartet werden!");
}

TandrelRun::TandrelRun(ProgramSession &session, Prompter &prompter, const TandrelObserver &observer)
    : m_session(session), m_prompter(prompter), m_observer(observer) {}

int TandrelRun::run(const TandrelCommand &command) {
    m_observer.setFileLabel(command.path);
    m_observer.setProfileLabel(QString());
    // The main program's data folder (its chosen one too), settings and plug-in folder;
    // the settings are read from a copy, so this run never changes them.
    m_session.findFolders();
    m_session.loadSettings();
    m_session.findTools();

    if (command.isPlaylist()) {
        m_observer.setCaption(QStringLiteral("Erzeuge ZVT Playliste"));
        if (command.path.isEmpty()) {
            m_prompter.showError(tandrelNoParameterText());
            return Failed;
        }
        return SearchPlayLists(command.action == TandrelCommand::Action::PlaylistSubDirs,
                               command.path, m_session.folders().playlistFolder, m_prompter,
                               m_observer)
                   ? Done
                   : Failed;
    }
    if (!m_session.lame().installed()) {
        m_prompter.showError(tandrelLameMissingText());
        return Failed;
    }
    return command.action == TandrelCommand::Action::Decode ? decode(command) : encode(command);
}

bool TandrelRun::profileSwitches(const QString &profilePath, bool multiThreadLame,
                                 Prompter &prompter, QString &switches) {
    if (!QFileInfo(profilePath).isFile()) {
        // The encode still runs, with lame's own defaults.
        prompter.showError(tandrelProfileMissingText(profilePath));
        switches.clear();
        return true;
    }
    TProfil profil;
    if (!LoadProfil(profilePath, profil, false, prompter, LameRules::AsStored))
        return false;
    TLameVersion version;
    version.multiThread = multiThreadLame;
    QStringList noSummary;
    switches = Get_LAME_Parameter(profil.lame, version, noSummary, LameRules::AsStored);
    return true;
}

int TandrelRun::encode(const TandrelCommand &command) {
    m_observer.setCaption(QStringLiteral("Encode"));
    if (command.path.isEmpty()) {
        m_prompter.showError(tandrelNoParameterText());
        return Failed;
    }
    // The main program has run for this user: its settings file is in the data folder.
    if (!QFileInfo::exists(m_session.folders().dataFolder + SettingsFile::fileName())) {
        m_prompter.showError(tandrelNoInstallationText());
        return Failed;
    }
    const QString profilePath = m_session.folders().quickEncodeProfile;
    if (profilePath.isEmpty()) {
        m_prompter.showError(tandrelNoProfileKeyText(profilePath));
        return Failed;
    }
    int error = 0;
    if (!AudioDecoder::open(command.path, &error)) {
        m_prompter.showError(tandrelStreamErrorText());
        return Failed;
    }
    m_observer.setProfileLabel(QFileInfo(profilePath).fileName());
    QString switches;
    if (!profileSwitches(profilePath, m_session.lame().multiThread, m_prompter, switches))
        return Failed;
    return convert(command, switches, tandrelEncodeStartText());
}

int TandrelRun::decode(const TandrelCommand &command) {
    m_observer.setCaption(QStringLiteral("Decode"));
    int error = 0;
    if (!AudioDecoder::open(command.path, &error)) {
        m_prompter.showError(tandrelStreamErrorText());
        return Failed;
    }
    return convert(command, QStringLiteral("--decode"), tandrelDecodeStartText());
}

int TandrelRun::convert(const TandrelCommand &command, const QString &switches,
                        const QString &startFailure) {
    TFileConversion::Request request;
    request.kind = command.action == TandrelCommand::Action::Decode ? JobDecode : JobEncode;
    request.source = command.path;
    request.output = command.outputPath();
    request.lamePath = m_session.lame().path;
    request.switches = switches;

    QStringList log;
    TFileConversion::Callbacks callbacks;
    callbacks.log = [&](const QStringList &lines) { log << lines; };
    callbacks.progress = [&](qint64 position, qint64 length, qint64) {
        m_observer.setProgress(position, length);
    };
    const TFileConversion::Report report = TFileConversion::run(request, callbacks);
    switch (report.outcome) {
    case TFileConversion::Outcome::Converted:
        return Done;
    case TFileConversion::Outcome::Stop:
        m_prompter.showError(startFailure);
        return Failed;
    case TFileConversion::Outcome::Failed:
    case TFileConversion::Outcome::Cancelled:
        break;
    }
    // Why this file failed, in the words of the conversion's log (from its first error
    // line on, without the input and output lines); no output was kept.
    log.removeAll(QString());
    qsizetype first = 0;
    while (first < log.size() && !log[first].startsWith(QLatin1String("Fehler")))
        ++first;
    QStringList why = first < log.size() ? log.mid(first) : log;
    // The box's title already says "Fehler".
    if (!why.isEmpty() && why.first().startsWith(QLatin1String("Fehler: ")))
        why.first().remove(0, 8);
    m_prompter.showError(why.join(QLatin1Char('\r')));
    return Failed;
}
