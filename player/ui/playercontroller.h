#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class FileListView;
class Prompter;
class QSlider;
class TFileList;
class TForm1;
class TPlayer;
class TrayController;
struct TSettingsRecord;

// Wires the player to the main window: the player actions, the position slider and time
// label, double clicks on rows, the window title, the track panel's hint and the tray
// icon's tool tip. The rules live in TPlayer.
class TPlayerController : public QObject {
    Q_OBJECT
public:
    TPlayerController(TForm1 &window, TPlayer &player, TFileList &list, FileListView &view,
                      TSettingsRecord &settings, Prompter &prompter, TrayController *tray,
                      QObject *parent = nullptr);

    // Starts the volume mixer: pavucontrol, else the desktop's sound settings, else a
    // message naming the package to install.
    void acn_VolumeControlExecute();
    // The programs tried for the volume mixer, in order: program and its arguments.
    static QList<QStringList> volumeMixerCommands();
    // The menu checks take the loaded settings (RandomPlay, RepeatPlay).
    void applySettings();
    // Actions whose work must wait while a song plays (CD reload, drive choice).
    void setLockedWhilePlaying(const QStringList &actionNames) {
        m_lockedWhilePlaying = actionNames;
    }

private:
    void followState();
    void followPosition();
    void refreshTrayInfo();

    TForm1 &m_window;
    TPlayer &m_player;
    TFileList &m_list;
    TSettingsRecord &m_settings;
    Prompter &m_prompter;
    TrayController *m_tray;
    QSlider *m_slider = nullptr;
    QTimer m_trayTimer;
    QStringList m_lockedWhilePlaying;
};
