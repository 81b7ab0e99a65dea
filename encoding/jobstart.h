#pragma once

#include "core/settingsrecord.h"
#include "encoding/encodejob.h"
#include "encoding/job.h"

#include <QString>

#include <functional>

struct TLameInstallation;
struct TLameSettings;
struct TOrdnerVerwaltung;
struct TProfil;

// Which job the encode actions start: "DecodeFile" decodes, "ReEncodeFile" re-encodes,
// every other name encodes.
JobKind JobKindForAction(const QString &actionName);

// The confirmation before a job: its message and the sub-folder check box (empty when
// the box is not offered).
struct TJobQuestion {
    QString message;
    QString checkBoxText;
};
TJobQuestion EncodeJobQuestion(JobKind kind, bool besideSource, const QString &encodeFolder);

// The confirmation before a job, asked again after each "Ordner wechseln" (which runs
// `changeFolder`, so `question` is made anew): buttons "Abbrechen" (1), "Ja" (2) and
// "Ordner wechseln" (4). True for "Ja", with the sub-folder box's state in `subFolder`.
bool ConfirmJobStart(Prompter &prompter, const std::function<TJobQuestion()> &question,
                     const std::function<void()> &changeFolder, bool &subFolder);

// The question when the encode folder is missing, and the error when it cannot be made.
QString EncodeFolderMissingText(const QString &encodeFolder);
QString EncodeFolderNotCreatedText(const QString &encodeFolder);

// What the job list builder needs of the options for `kind`.
JobListSettings JobListSettingsFor(JobKind kind, const TLameSettings &lame, bool besideSource,
                                   bool subFolder, const QString &encodeFolder);

// The settings of a job of `kind` as the options, the folders and the profile give them;
// the encode actions of the window and the command line start their jobs with them.
TEncodeJobSettings EncodeJobSettingsFor(JobKind kind, const TProfil &profil,
                                        const TLameInstallation &lame,
                                        const TSettingsRecord::Options &options, bool subFolder,
                                        const TOrdnerVerwaltung &folders);
