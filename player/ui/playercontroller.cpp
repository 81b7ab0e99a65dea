/*
 * Connects the player to the window in both directions. Actions, slider input and double clicks go
 * to TPlayer; its signals come back through followState and followPosition, which read the new
 * state from the player and write it into actions, title, slider, labels and tray. Both refresh
 * from the player's current state, so a repeated call does no harm. The random and repeat checks
 * bypass the player: their handlers write the settings, and applySettings carries the settings
 * back into the checks.
 */
#include "player/ui/playercontroller.h"

#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "core/ui/traycontroller.h"
#include "filelist/filelist.h"
#include "filelist/ui/filelistview.h"
#include "player/player.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProxyStyle>
#include <QSlider>
#include <QStandardPaths>
#include <QToolBar>

namespace {
// A press anywhere on the position slider takes the handle there and drags it, as a press
// on the handle does; a page step would be undone by the next tick of the player's timer.
class JumpToPressStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        // With the left button in this mask, QSlider puts the handle under the pointer and starts
        // a normal drag, so sliderPressed and sliderReleased are emitted for a press beside the
        // handle too.
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

// The objects passed by reference are kept or captured, the view included, so they must outlive
// the controller; tray may be null. The handlers capture this as well, so the window must not
// trigger them once the controller is gone.
TPlayerController::TPlayerController(TForm1 &window, TPlayer &player, TFileList &list,
                                     FileListView &view, TSettingsRecord &settings,
                                     Prompter &prompter, TrayController *tray, QObject *parent)
    : QObject(parent), m_window(window), m_player(player), m_list(list), m_settings(settings),
      m_prompter(prompter), m_tray(tray) {
    m_window.setHandler(QStringLiteral("PlayModeOnOff"), [this] {
        m_player.setPlayMode(m_window.action(QStringLiteral("PlayModeOnOff"))->isChecked());
    });
    m_window.setHandler(QStringLiteral("PlayerPlay"), [this] { m_player.PlayerPlayExecute(); });
    m_window.setHandler(QStringLiteral("PlayerStop"), [this] { m_player.PlayerStopExecute(); });
    m_window.setHandler(QStringLiteral("PlayerPause"), [this] { m_player.PlayerPauseExecute(); });
    m_window.setHandler(QStringLiteral("PlayerNext"), [this] { m_player.PlayerNextExecute(); });
    m_window.setHandler(QStringLiteral("PlayerBefor"), [this] { m_player.PlayerBeforExecute(); });
    m_window.setHandler(QStringLiteral("PlayOneSong"), [this] { m_player.PlayOneSongExecute(); });
    m_window.setHandler(QStringLiteral("acn_VolumeControl"),
                        [this] { acn_VolumeControlExecute(); });
    // The menu checks are the settings.
    m_window.setHandler(QStringLiteral("MM_RandomPlay"), [this] {
        m_settings.options.randomPlay =
            m_window.action(QStringLiteral("MM_RandomPlay"))->isChecked();
    });
    m_window.setHandler(QStringLiteral("MM_RepeatPlay"), [this] {
        m_settings.options.repeatPlay =
            m_window.action(QStringLiteral("MM_RepeatPlay"))->isChecked();
    });

    if (QToolBar *bar = m_window.toolBar(QStringLiteral("PlayToolBar")))
        m_slider = bar->findChild<QSlider *>(QStringLiteral("SliderPlayPos"));
    // The window may lack the tool bar or the slider; m_slider then stays null, and followPosition
    // checks it again.
    if (m_slider) {
        m_slider->setRange(0, TPlayer::SliderSpan);
        m_slider->setSingleStep(TPlayer::SliderSpan / 50);
        m_slider->setPageStep(TPlayer::SliderSpan / 10);
        auto *style = new JumpToPressStyle;
        // setStyle does not take ownership, so the slider as parent is what deletes the style.
        style->setParent(m_slider);
        m_slider->setStyle(style);
        connect(m_slider, &QSlider::sliderPressed, this, [this] { m_player.sliderPressed(); });
        connect(m_slider, &QSlider::sliderReleased, this,
                [this] { m_player.sliderReleased(m_slider->value()); });
        // The arrow and page keys and the wheel seek at once.
        connect(m_slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
            if (action == QAbstractSlider::SliderMove || m_slider->isSliderDown())
                return;
            // A key step has no press and release of its own, so the pair is played through here
            // like a finished drag. actionTriggered comes before the value is updated:
            // sliderPosition already holds the new place while value still holds the old one.
            m_player.sliderPressed();
            m_player.sliderReleased(m_slider->sliderPosition());
        });
    }
    connect(&view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { m_player.rowActivated(index.row()); });
    connect(&m_player, &TPlayer::stateChanged, this, &TPlayerController::followState);
    connect(&m_player, &TPlayer::positionChanged, this, &TPlayerController::followPosition);
    // The playing row comes into view; the list takes the focus only while the user is in
    // this window, so a song change never pulls the focus out of another program.
    connect(&m_player, &TPlayer::songShown, this, [this, &view](int row) {
        // The row number is used unmapped, as in the double click above: view and player must
        // count rows alike.
        view.scrollTo(view.model()->index(row, 0));
        if (m_window.isVisible() && m_window.isActiveWindow())
            view.setFocus();
    });
    // Clearing the list stops what plays.
    connect(&m_list, &TFileList::listChanged, this, [this] {
        // Any status but Stopped counts here. followState runs after the stop, so the buttons are
        // set for the emptied list.
        if (m_list.rowCount() == 0 && m_player.status() != TPlayer::Status::Stopped)
            m_player.PlayerStopExecute();
        followState();
    });

    // The tray has no hover on every desktop: the info is the icon's tool tip, refreshed
    // while a song plays.
    m_trayTimer.setInterval(1100);
    connect(&m_trayTimer, &QTimer::timeout, this, &TPlayerController::refreshTrayInfo);
    if (QMenu *menu = m_window.trayMenu()) {
        const QList<QAction *> present = menu->actions();
        // Each action goes in before the entry that was first, which keeps the order given here: a
        // menu of A, B becomes the four actions, a separator, A, B. With an empty menu first is
        // null and insertAction appends. Actions already in the menu stay where they are.
        QAction *first = present.isEmpty() ? nullptr : present.first();
        for (const char *name :
             {"PlayModeOnOff", "MM_RandomPlay", "MM_RepeatPlay", "acn_VolumeControl"})
            if (QAction *a = m_window.action(QString::fromLatin1(name)); !present.contains(a))
                menu->insertAction(first, a);
        menu->insertSeparator(first);
    }
    applySettings();
    followState();
}

void TPlayerController::applySettings() {
    m_window.action(QStringLiteral("MM_RandomPlay"))->setChecked(m_settings.options.randomPlay);
    m_window.action(QStringLiteral("MM_RepeatPlay"))->setChecked(m_settings.options.repeatPlay);
}

void TPlayerController::followState() {
    const TPlayer::Buttons b = m_player.buttons();
    m_window.setActionAllowed(QStringLiteral("PlayerPlay"), b.play);
    m_window.setActionAllowed(QStringLiteral("PlayerStop"), b.stop);
    m_window.setActionAllowed(QStringLiteral("PlayerPause"), b.pause);
    m_window.setActionAllowed(QStringLiteral("PlayerBefor"), b.previous);
    m_window.setActionAllowed(QStringLiteral("PlayerNext"), b.next);
    m_window.action(QStringLiteral("PlayerPause"))->setChecked(b.pauseChecked);
    m_window.setActionAllowed(QStringLiteral("PlayOneSong"), !m_player.playMode());
    if (m_window.playMode() != m_player.playMode())
        m_window.setPlayMode(m_player.playMode());
    // The names from setLockedWhilePlaying are applied here only, so a new list takes effect with
    // the next state change.
    for (const QString &name : m_lockedWhilePlaying)
        m_window.setActionAllowed(name, !m_player.isPlaying());

    m_window.setWindowTitle(m_player.windowTitle());
    if (QWidget *panel = m_window.findChild<QWidget *>(QStringLiteral("PlayPosPanel")))
        panel->setToolTip(m_player.positionHint());
    if (m_tray) {
        m_tray->setPlayMode(m_player.playMode());
        // Starting a running timer begins its interval anew; the refresh below updates the tip at
        // once, so it does not wait for that.
        if (m_player.isPlaying())
            m_trayTimer.start();
        else
            m_trayTimer.stop();
        refreshTrayInfo();
    }
}

void TPlayerController::followPosition() {
    // While the user drags, the handle is left alone, or the player's position would pull it away
    // from the pointer. setValue emits neither sliderPressed nor actionTriggered, so following the
    // song causes no seek.
    if (m_slider && !m_player.dragging())
        m_slider->setValue(m_player.sliderLeft());
    if (auto *label = m_window.findChild<QLabel *>(QStringLiteral("PlayTimeLabel")))
        label->setText(m_player.timeLabel());
}

void TPlayerController::refreshTrayInfo() {
    if (!m_tray || !m_tray->icon())
        return;
    // A player that is not playing and an empty info text take the same path: with the sysTray
    // option on, the tip falls back to the window title.
    const QString info = m_player.isPlaying() ? m_player.trayInfoText() : QString();
    if (!info.isEmpty())
        m_tray->icon()->setToolTip(info);
    else if (m_settings.options.sysTray)
        m_tray->icon()->setToolTip(m_window.windowTitle());
}

QList<QStringList> TPlayerController::volumeMixerCommands() {
    return {{QStringLiteral("pavucontrol")},
            {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
            {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
            {QStringLiteral("xfce4-pulseaudio-plugin-settings")},
            {QStringLiteral("mate-volume-control")}};
}

void TPlayerController::acn_VolumeControlExecute() {
    for (const QStringList &command : volumeMixerCommands()) {
        // A program that is not found gives an empty string, and one that fails to start gives
        // false; both lead to the next entry. For systemsettings, mid(1) leaves kcm_pulseaudio as
        // the only argument; for pavucontrol it leaves none.
        const QString program = QStandardPaths::findExecutable(command.first());
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return;
    }
    m_prompter.showError(
        QStringLiteral("Es wurde kein Lautstärkeregler gefunden. Bitte das Paket \"pavucontrol\" "
                       "installieren."));
}
