#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/lamesettings.h"
#include "encoding/profile.h"

#include <QObject>
#include <functional>

class QWidget;
class TOption;
class TLameOptions;
class TProfileFields;
class TSaveFolderGroup;

// The records the encoder pages show and edit. They outlive the window; every change is
// written into them at once.
struct TOptionContext {
    TProfil &profil; // LAME page, normalising and cutting
    TLameVersion lameVersion;
    bool mp3GainInstalled = false;
    TSettingsRecord &settings;
    TOrdnerVerwaltung &folders;
    TProgramFlags &flags;
};

// The encoder's pages of the options window: "Encoder" with "Filter" and "Schalter",
// "Normalisieren", "Datei speichern" and "Profile", added in that order.
class TEncoderOptionPages : public QObject {
    Q_OBJECT
public:
    // Folder dialog for a start folder; returns the chosen folder or an empty text.
    using FolderChooser = std::function<QString(const QString &startFolder)>;
    // Open dialog for a profile file with a title and a start folder.
    using FileChooser = std::function<QString(const QString &title, const QString &startFolder)>;

    TEncoderOptionPages(TOption &window, const TOptionContext &context);

    // Runs the group "Datei speichern in" alone in its small window, centred on `center`;
    // the group returns to its page when the window closes.
    void showQuickSaveFolder(QWidget *center);
    // The profile label of the LAME page after a profile was loaded or saved elsewhere.
    void setProfileName(const QString &path);
    // After the encoder was installed again: the LAME pages follow the new build's rules.
    void setLameVersion(const TLameVersion &version);

    void setFolderChooser(FolderChooser chooser);
    void setProfileFileChooser(FileChooser chooser);

    TLameOptions *lameOptions() const { return m_lame; }
    TSaveFolderGroup *saveFolderGroup() const { return m_saveFolder; }
    class TNormalizePage *normalizePage() const {
        return m_norm;
    }

Q_SIGNALS:
    // The encode folder as stored (with a trailing "/"), for the main window's field.
    void encodeFolderChanged(const QString &folder);
    // "Eingabe- ist auch Ausgabeordner": the main window disables its folder field too.
    void useEAOrdnerChanged(bool on);

private:
    void addEncoderCount(TOption &window);

    TOptionContext m_context;
    TLameOptions *m_lame = nullptr;
    TSaveFolderGroup *m_saveFolder = nullptr;
    class TNormalizePage *m_norm = nullptr;
    TProfileFields *m_profileFields = nullptr;
};
