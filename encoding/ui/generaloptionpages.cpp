/*
 * Builds the general pages of the options window and ties their controls to the settings and
 * folder records. The constructor creates the pages once, then refresh() fills the controls from
 * the records; it runs again when the window asks for it and when a move of the data folder ends.
 * Changes by the user go the other way at once, through the binders m_options and m_record or
 * through handlers connected here, and signals announce what other parts must follow. Both
 * directions share m_refreshing: while it is true, controls are only being filled, and the guarded
 * handlers neither write nor emit. A new data folder takes a longer path, through a job whose
 * progress dialog runs in a nested event loop.
 */
#include "encoding/ui/generaloptionpages.h"

#include "core/datafoldermove.h"
#include "core/logfiles.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "core/ui/optiondialog.h"
#include "outside/uservaluestore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// These names are the keys of the view switches: they go out with viewSwitchChanged, come in
// through showViewSwitch() and are handed to m_viewState. The comparison is by exact text, so a
// name that differs in one place leaves its box unchanged.
const QString optionViewSwitch = QStringLiteral("MM_OptionView");
const QString gridLinesSwitch = QStringLiteral("MM_GridLines");
const QString statusBarSwitch = QStringLiteral("MM_StatusBar");

// The page has no parent yet; the window receives it through addPage(). The layout installs itself
// on the widget when constructed, which is why its pointer is not kept.
QWidget *page(const char *name) {
    auto *widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    new QVBoxLayout(widget);
    return widget;
}

// Works only for widgets made by page(): the cast is unchecked and relies on the layout being a
// QVBoxLayout.
void add(QWidget *to, QWidget *widget) {
    static_cast<QVBoxLayout *>(to->layout())->addWidget(widget);
}

// The stretch takes the spare height, so the controls stay at the top of the page. Call it last,
// since anything added afterwards would end up below the gap.
void finish(QWidget *to) {
    static_cast<QVBoxLayout *>(to->layout())->addStretch(1);
}
} // namespace

// The window is the QObject parent, so this object is deleted with it. m_options works on the
// fields of the `Options` section, m_record on those of the settings record itself, and both get
// m_refreshing. The default for m_openFolder goes through fromLocalFile(), which keeps a folder
// name containing "#" or "%" intact as a URL.
TGeneralOptionPages::TGeneralOptionPages(TOption &window, TSettingsRecord &settings,
                                         TOrdnerVerwaltung &folders, UserValueStore &values,
                                         Prompter &prompter, StatusLine &status)
    : QObject(&window), m_settings(settings), m_folders(folders), m_values(values),
      m_prompter(prompter), m_status(status), m_options(settings.options, m_refreshing, [] {}),
      m_record(settings, m_refreshing, [] {}),
      m_dataFolder(new DataFolderChange(prompter, values, this)),
      m_openFolder(
          [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }) {
    // This page has to come first because its tree item is the parent of the five pages that
    // follow.
    QTreeWidgetItem *general = window.addPage(QStringLiteral("Zelvanore"), createGeneralPage());
    window.addPage(QStringLiteral("Ordner"), createFolderPage(), general);
    window.addPage(QStringLiteral("Ansicht"), createViewPage(), general);
    window.addPage(QStringLiteral("Dateiliste"), createFileListPage(), general);
    window.addPage(QStringLiteral("Player"), createPlayerPage(), general);
    window.addPage(QStringLiteral("Logs"), createLogsPage(), general);
    connect(&window, &TOption::pagesRefresh, this, &TGeneralOptionPages::refresh);
    // Connected once for the life of the object, so it runs for a move started from
    // chooseDataFolder() and ahead of the handler that runMove() adds later.
    connect(m_dataFolder, &DataFolderChange::moveEnded, this,
            [this](bool ok, const QString &, const QString &newFolder) {
                if (ok)
                    Q_EMIT dataFolderMoved(newFolder);
                // Needed after a failed or cancelled move as well, so that the field shows the
                // stored folder again.
                refresh();
            });
    // Has to follow the page creation: refresh() uses m_windowShow, m_updateMode, m_sysTray and
    // the line edits without checking them for null.
    refresh();
}

// refresh() walks this list to ask for the state of each switch, so a new box on the view page
// needs its name here too.
QStringList TGeneralOptionPages::viewSwitchNames() {
    return {optionViewSwitch, gridLinesSwitch, statusBarSwitch};
}

// Controls for `Options` fields come from m_options, which takes a pointer to the member. The two
// combo boxes for other sections are wired by hand and kept in members for refresh().
QWidget *TGeneralOptionPages::createGeneralPage() {
    QWidget *p = page("ZelvanorePage");
    auto *form = new QFormLayout;
    auto *language =
        m_options.choice(p, "cbx_Language", {QStringLiteral("Deutsch"), QStringLiteral("Englisch")},
                         &TSettingsRecord::Options::language);
    language->setEnabled(false); // only the German texts exist
    // activated comes only from a choice by the user, never from setCurrentIndex(), so this
    // handler needs no check of m_refreshing.
    connect(language, &QComboBox::activated, this, [this] {
        m_prompter.showInfo(
            QStringLiteral("Die Spacheinstellung wird erst nach einem Neustart wirksam!"));
    });
    form->addRow(QStringLiteral("Sprache:"), language);

    auto *window = new QComboBox(p);
    window->setObjectName(QStringLiteral("cbx_WindowShow"));
    window->addItems({QStringLiteral("Zelvanore startet mit normalem Fenster"),
                      QStringLiteral("Zelvanore startet mit maximiertem Fenster"),
                      QStringLiteral("Zelvanore startet mit gespeicherter Position")});
    // Connected after addItems() on purpose: filling an empty combo box moves its index from -1 to
    // 0, and that change would overwrite the stored value before refresh() has read it. The index
    // is stored as it is, so the order of the entries is part of the settings format: 2 means the
    // saved position.
    connect(window, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            m_settings.window.show = index;
    });
    form->addRow(QStringLiteral("Fenster:"), window);

    form->addRow(QStringLiteral("Encoder-Priorität:"),
                 m_options.choice(p, "cbx_LamePrio",
                                  {QStringLiteral("Niedrig"), QStringLiteral("Normal"),
                                   QStringLiteral("Hoch"), QStringLiteral("Höchste")},
                                  &TSettingsRecord::Options::lamePrio));

    auto *update = new QComboBox(p);
    update->setObjectName(QStringLiteral("cbx_AutoUpdateMode"));
    update->addItems({QStringLiteral("Nicht auf Updates prüfen"),
                      QStringLiteral("Bei jedem Programmstart auf Updates prüfen"),
                      QStringLiteral("Einmal in der Woche auf Updates prüfen"),
                      QStringLiteral("Einmal im Monat auf Updates prüfen"),
                      QStringLiteral("Alle 3 Monate auf Updates prüfen")});
    // Same rules as for the window choice: connect after filling, store the bare index. An entry
    // inserted in the middle would change the meaning of values already saved; index 2, for
    // example, is the weekly check.
    connect(update, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            m_settings.autoUpdate.autoUpdateMode = index;
    });
    form->addRow(QStringLiteral("Updates:"), update);
    static_cast<QVBoxLayout *>(p->layout())->addLayout(form);

    auto *tray = new QGroupBox(QStringLiteral("SysTray"), p);
    auto *trayLayout = new QVBoxLayout(tray);
    m_sysTray =
        m_options.check(tray, "cbx_SysTray", QStringLiteral("Zelvanore in die SysTray verkleinern"),
                        &TSettingsRecord::Options::sysTray);
    // The guard also covers applyShellRule(), which ticks this box under m_refreshing and emits
    // the signal itself, so listeners hear of one change once.
    connect(m_sysTray, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            Q_EMIT sysTrayChanged(on);
    });
    trayLayout->addWidget(m_sysTray);
    auto *shell =
        m_options.choice(tray, "cbx_QuitAfterRunoverShell",
                         {QStringLiteral("wird Zelvanore Normal gestartet und beenden"),
                          QStringLiteral("wird Zelvanore Normal gestartet und nicht beenden"),
                          QStringLiteral("wird Zelvanore als Symbol gestartet und beenden"),
                          QStringLiteral("wird Zelvanore als Symbol gestartet und nicht beenden")},
                         &TSettingsRecord::Options::quitAfterRunoverShell);
    // applyShellRule() reads the setting and not the new index, so the setting must be stored
    // before this runs. Qt calls slots in the order of connection; keep this connect after the
    // creation by m_options.
    connect(shell, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refreshing)
            applyShellRule();
    });
    trayLayout->addWidget(new QLabel(QStringLiteral("Beim Start aus dem Dateimanager:"), tray));
    trayLayout->addWidget(shell);
    add(p, tray);

    auto *menu = new QHBoxLayout;
    auto *alpha =
        m_options.check(p, "cbx_MenuAlphaBlending", QStringLiteral("Menütransparents aktivieren"),
                        &TSettingsRecord::Options::menuAlphaBlendingEnabled);
    m_alphaPercent = m_options.number(p, "ed_MenuAlphaBlendinginProz", 0, 100, 5,
                                      &TSettingsRecord::Options::menuAlphaBlendingPercent);
    m_alphaPercent->setSuffix(QStringLiteral(" %"));
    // Has no guard because it changes no setting. It fires only when the tick changes, though: a
    // box that starts unticked and stays so sends nothing, and refresh() therefore sets the
    // enabled state itself.
    connect(alpha, &QCheckBox::toggled, m_alphaPercent, &QWidget::setEnabled);
    menu->addWidget(alpha);
    menu->addWidget(m_alphaPercent);
    menu->addStretch(1);
    static_cast<QVBoxLayout *>(p->layout())->addLayout(menu);
    add(p, m_options.check(p, "cbx_NodeAutoExpand",
                           QStringLiteral("Alle Zweige der Optionen beim Öffnen aufklappen"),
                           &TSettingsRecord::Options::nodeAutoExpand));
    add(p,
        m_options.check(p, "cbx_ConnectHold", QStringLiteral("Internetverbindungen nicht trennen"),
                        &TSettingsRecord::Options::connectHold));
    finish(p);
    // Values outside the `Options` section, shown by refresh().
    m_windowShow = window;
    m_updateMode = update;
    return p;
}

// The three folders behave differently. The data folder goes through DataFolderChange, the music
// folder is only noted until a restart, and the playlist folder is changed in the folder record as
// the text changes.
QWidget *TGeneralOptionPages::createFolderPage() {
    QWidget *p = page("OrdnerPage");
    auto *form = new QFormLayout;
    // The form gets its place on the page only at the end of this method. The edit has the
    // stretch, so it takes the width that the buttons leave.
    const auto row = [form](const QString &caption, QLineEdit *edit,
                            const QList<QPushButton *> &buttons) {
        auto *line = new QHBoxLayout;
        line->addWidget(edit, 1);
        for (QPushButton *button : buttons)
            line->addWidget(button);
        form->addRow(caption, line);
    };
    const auto button = [p](const char *name, const QString &text) {
        auto *b = new QPushButton(text, p);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    m_dataFolderEdit = new QLineEdit(p);
    m_dataFolderEdit->setObjectName(QStringLiteral("ed_ZelvanoreDataDir"));
    // Read-only because a new data folder has to pass through m_dataFolder; typed text would
    // bypass that step.
    m_dataFolderEdit->setReadOnly(true);
    QPushButton *dataChoose = button("btn_ZelvanoreDataDir", QStringLiteral("..."));
    QPushButton *dataReset = button("btn_ZelvanoreDataDirReset", QStringLiteral("Zurücksetzen"));
    row(QStringLiteral("Zelvanore Root-Ordner:"), m_dataFolderEdit, {dataChoose, dataReset});
    connect(dataChoose, &QPushButton::clicked, this, &TGeneralOptionPages::chooseDataFolder);
    // Clearing the field makes its placeholder visible, which refresh() has set to the data folder
    // in use.
    connect(dataReset, &QPushButton::clicked, this, [this] {
        m_dataFolder->reset();
        m_dataFolderEdit->clear();
    });

    m_myMusicEdit = new QLineEdit(p);
    m_myMusicEdit->setObjectName(QStringLiteral("ed_MyMusic"));
    m_myMusicEdit->setReadOnly(true);
    QPushButton *musicChoose = button("btn_MyMusic", QStringLiteral("..."));
    row(QStringLiteral("Eigene Musik:"), m_myMusicEdit, {musicChoose});
    connect(musicChoose, &QPushButton::clicked, this, [this] {
        if (!m_chooseFolder)
            return;
        // A folder chosen earlier but not yet in use takes precedence, so a second visit to the
        // dialog starts from the pending choice.
        const QString start = m_settings.ordner.myMusicField.isEmpty()
                                  ? m_folders.myMusicFolder
                                  : m_settings.ordner.myMusicField;
        const QString chosen =
            m_chooseFolder(start, QStringLiteral("Ordner \"Eigene Musik\" wählen"));
        if (chosen.isEmpty())
            return;
        m_prompter.showInfo(DataFolderChange::restartText());
        // Written as `ToMyMusic` at close when it differs from the folder in use.
        m_settings.ordner.myMusicField = withTrailingSlash(chosen);
        refresh();
    });

    m_playlistRoot = new QLineEdit(p);
    m_playlistRoot->setObjectName(QStringLiteral("ed_PlayListRoot"));
    QPushButton *playlistChoose = button("btn_PlayListRoot", QStringLiteral("..."));
    row(QStringLiteral("Playlist-Ordner:"), m_playlistRoot, {playlistChoose});
    // Runs for each keystroke. The stored folder gets its trailing slash while the field keeps the
    // text as typed, since rewriting it here would disturb the typing; the next refresh() brings
    // the two into line.
    connect(m_playlistRoot, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_refreshing)
            m_folders.playlistFolder = withTrailingSlash(text.trimmed());
    });
    connect(playlistChoose, &QPushButton::clicked, this, [this] {
        if (!m_chooseFolder)
            return;
        const QString chosen =
            m_chooseFolder(m_folders.playlistFolder, QStringLiteral("Playlist-Ordner wählen"));
        // Setting the text is enough: textChanged then stores the folder through the handler
        // above.
        if (!chosen.isEmpty())
            m_playlistRoot->setText(withTrailingSlash(chosen));
    });
    static_cast<QVBoxLayout *>(p->layout())->addLayout(form);
    finish(p);
    return p;
}

QWidget *TGeneralOptionPages::createViewPage() {
    QWidget *p = page("AnsichtPage");
    auto *toolbar = m_options.choice(p, "cbx_ToolBarCaptionView",
                                     {QStringLiteral("Toolbar anzeigen Symboltext unter"),
                                      QStringLiteral("Toolbar anzeigen Symboltext rechts"),
                                      QStringLiteral("Toolbar anzeigen ohne Symboltext"),
                                      QStringLiteral("Toolbar anzeigen nur Text"),
                                      QStringLiteral("Toolbar ausblenden")},
                                     &TSettingsRecord::Options::toolbarViewAs);
    // The index is -1 when the combo box has no selection, which is not a view that could be
    // announced.
    connect(toolbar, &QComboBox::currentIndexChanged, this, [this](int view) {
        if (!m_refreshing && view >= 0)
            Q_EMIT toolBarViewChanged(view);
    });
    add(p, toolbar);
    // Builds one box whose state belongs to an action elsewhere. For an inverted box a tick means
    // "hidden", while the signal still carries "shown": ticking "Statuszeile ausblenden" emits
    // false for its switch. The values are captured by copy because the handler outlives this
    // call.
    const auto viewBox = [this, p](const char *name, const QString &caption, const QString &action,
                                   bool inverted) {
        auto *box = new QCheckBox(caption, p);
        box->setObjectName(QLatin1String(name));
        // Kept on the box so that showViewSwitch() can turn the state round in the other
        // direction.
        box->setProperty("inverted", inverted);
        connect(box, &QCheckBox::toggled, this, [this, action, inverted](bool on) {
            if (!m_refreshing)
                Q_EMIT viewSwitchChanged(action, inverted ? !on : on);
        });
        m_viewBoxes.append({action, box});
        add(p, box);
    };
    viewBox("cb_UebersichtView", QStringLiteral("Optionen-Übersicht anzeigen"), optionViewSwitch,
            false);
    viewBox("cbx_PSwitchGridlines", QStringLiteral("Dateiliste mit Gitternetzlinien"),
            gridLinesSwitch, false);
    viewBox("chk_Statusbar_Off", QStringLiteral("Statuszeile ausblenden"), statusBarSwitch, true);
    add(p, m_options.check(p, "cbx_ViewIconsinFilelist",
                           QStringLiteral("Dateisymbole in der Dateiliste anzeigen"),
                           &TSettingsRecord::Options::viewIconsinFilelist));
    finish(p);
    return p;
}

QWidget *TGeneralOptionPages::createFileListPage() {
    QWidget *p = page("DateilistePage");
    add(p, m_options.check(p, "cbx_FileListResort",
                           QStringLiteral("Dateiliste nach dem Hinzufügen sortieren"),
                           &TSettingsRecord::Options::fileListResort));
    add(p, m_options.check(p, "cbx_DelButtonFileListQuestionOnOff",
                           QStringLiteral("Vor dem Entfernen aus der Liste nachfragen"),
                           &TSettingsRecord::Options::delButtonFileListQuestionOnOff));
    add(p, m_options.check(p, "cbx_OpenIgnoreNoFindFiles",
                           QStringLiteral("Nicht gefundene Dateien beim Laden nicht melden"),
                           &TSettingsRecord::Options::openIgnoreNoFindFiles));
    add(p, m_options.check(p, "cbx_FileListonRunLoad",
                           QStringLiteral("Letzte Dateiliste beim Start laden"),
                           &TSettingsRecord::Options::fileListonRunLoad));
    add(p, m_options.check(p, "cbx_SearchSubOrdner", QStringLiteral("Ordnersuche mit Unterordnern"),
                           &TSettingsRecord::Options::searchSubOrdner));
    finish(p);
    return p;
}

QWidget *TGeneralOptionPages::createPlayerPage() {
    QWidget *p = page("PlayerPage");
    add(p, m_options.check(p, "cbx_PlayerMode", QStringLiteral("Beim Start in den Abspielmodus"),
                           &TSettingsRecord::Options::playerMode));
    add(p, m_options.check(p, "cbx_RandomPlay", QStringLiteral("Zufällige Wiedergabe"),
                           &TSettingsRecord::Options::randomPlay));
    add(p, m_options.check(p, "cbx_RepeatPlay", QStringLiteral("Wiedergabe wiederholen"),
                           &TSettingsRecord::Options::repeatPlay));
    add(p, m_options.check(p, "cbx_LastSongShuteDown",
                           QStringLiteral("Nach dem letzten Titel den Computer ausschalten"),
                           &TSettingsRecord::Options::shutDownAfterLastSong));
    add(p, m_options.check(p, "cbx_ShowIconPlayInfoPopUp",
                           QStringLiteral("Titelinfo am SysTray-Symbol anzeigen"),
                           &TSettingsRecord::Options::showIconPlayInfoPopUp));
    add(p, m_options.check(p, "cbx_SavePlaylistwithRelativePath",
                           QStringLiteral("Playlisten mit relativen Pfaden speichern"),
                           &TSettingsRecord::Options::savePlaylistwithRelativePath));
    auto *form = new QFormLayout;
    // This text sits directly in the settings record and not in its `Options` section, hence
    // m_record.
    form->addRow(QStringLiteral("Ordner beim Kopieren:"),
                 m_record.text(p, "ed_CopyMP3CreateDirNameSwitches",
                               &TSettingsRecord::copyMP3CreateDirNameSwitches));
    static_cast<QVBoxLayout *>(p->layout())->addLayout(form);
    finish(p);
    return p;
}

QWidget *TGeneralOptionPages::createLogsPage() {
    QWidget *p = page("LogsPage");
    // The switch that writes the logs sits on the page "Datei speichern".
    auto *erase = new QPushButton(QStringLiteral("Logdateien löschen"), p);
    erase->setObjectName(QStringLiteral("btn_DelLogs"));
    erase->setToolTip(QStringLiteral("Löscht alle Logdateien im Logs Ordner"));
    connect(erase, &QPushButton::clicked, this, [this] {
        m_status.ShowStatus(deletedLogFilesText(DeleteLogFiles(m_folders.logFolder)));
    });
    auto *open = new QPushButton(QStringLiteral("Logs-Ordner öffnen"), p);
    open->setObjectName(QStringLiteral("btn_OpenLogs"));
    open->setToolTip(QStringLiteral("Öffnet den Logs-Ordner"));
    connect(open, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a missing opener makes the button do nothing.
        if (m_openFolder)
            m_openFolder(m_folders.logFolder);
    });
    add(p, erase);
    add(p, open);
    finish(p);
    return p;
}

// Keeps the rule that starting as an icon implies the tray. Entries 2 and 3 of the combo box are
// the icon starts: choosing 2 with the tray off turns the setting on, emits sysTrayChanged(true),
// then ticks and locks the box. Going back to 0 or 1 unlocks the box but leaves the tray on.
void TGeneralOptionPages::applyShellRule() {
    // Started as an icon, the window can only wait in the tray.
    const bool asIcon = m_settings.options.quitAfterRunoverShell >= 2;
    if (asIcon && !m_settings.options.sysTray) {
        m_settings.options.sysTray = true;
        Q_EMIT sysTrayChanged(true);
    }
    // Set only for the update of the box, after the signal above has gone out. The rollback
    // restores the previous value and not simply false, so nested use inside refresh() does not
    // end the outer guard early.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_sysTray->setChecked(m_settings.options.sysTray);
    m_sysTray->setEnabled(!asIcon);
}

// Does nothing without a folder chooser or when the dialog returns an empty text. The fields are
// refreshed before the move because runMove() returns only when the job has ended.
void TGeneralOptionPages::chooseDataFolder() {
    if (!m_chooseFolder)
        return;
    const QString chosen =
        m_chooseFolder(m_folders.dataFolder, QStringLiteral("Zelvanore Root-Ordner wählen"));
    if (chosen.isEmpty())
        return;
    const bool started = m_dataFolder->choose(m_folders.dataFolder, chosen);
    refresh();
    if (started)
        runMove();
}

// Blocks the caller but not the event loop, so progress and the cancel button keep working. The
// dialog and the loop live on the stack; Qt drops their connections when they are destroyed, so
// later signals from the job cannot reach them.
void TGeneralOptionPages::runMove() {
    DataFolderMoveJob &job = m_dataFolder->job();
    QProgressDialog progress(QStringLiteral("Dateien werden verschoben"),
                             QStringLiteral("Abbrechen"), 0, 100, m_dataFolderEdit->window());
    progress.setWindowTitle(QStringLiteral("Dateien werden verschoben"));
    progress.setWindowModality(Qt::WindowModal);
    // A move expected to take less than 300 ms shows no dialog.
    progress.setMinimumDuration(300);
    QEventLoop loop;
    connect(&job, &BackgroundJob::progressChanged, &progress, [&progress](const JobProgress &p) {
        // Multiplies before dividing because the division drops the fraction: 3 of 8 gives 300 / 8
        // = 37, while 3 / 8 * 100 would give 0. A total of 0, as long as the amount is unknown or
        // empty, shows 0 and avoids the division.
        progress.setValue(p.total > 0 ? int(p.done * 100 / p.total) : 0);
        progress.setLabelText(p.text);
    });
    // Cancelling only asks the job to stop. The loop goes on until moveEnded arrives, so this
    // method does not return while the job is still working on files.
    connect(&progress, &QProgressDialog::canceled, &job, &BackgroundJob::cancel);
    connect(m_dataFolder, &DataFolderChange::moveEnded, &loop, &QEventLoop::quit);
    // A job that has already ended sends no further moveEnded, and the loop would then wait
    // forever.
    if (job.isRunning())
        loop.exec();
}

// Reports a state from outside to its box without sending viewSwitchChanged back. For an inverted
// box, on = true removes the tick. An unknown name matches no box and changes nothing.
void TGeneralOptionPages::showViewSwitch(const QString &name, bool on) {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    for (const auto &[action, box] : m_viewBoxes)
        if (action == name)
            box->setChecked(box->property("inverted").toBool() ? !on : on);
}

// Fills the controls from the records and can be called at any time, also from handlers of this
// class. Handlers without a guard still run during it.
void TGeneralOptionPages::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_options.show();
    m_record.show();
    // A stored value outside the list leaves the combo box without a selection. The guard keeps
    // that -1 out of the settings, so the stored value stays until the user picks an entry.
    m_windowShow->setCurrentIndex(m_settings.window.show);
    m_updateMode->setCurrentIndex(m_settings.autoUpdate.autoUpdateMode);
    m_alphaPercent->setEnabled(m_settings.options.menuAlphaBlendingEnabled);
    // Shows only the folder stored for the user; when there is none, the placeholder names the
    // folder in use.
    m_dataFolderEdit->setText(m_values.userDataDir());
    m_dataFolderEdit->setPlaceholderText(m_folders.dataFolder);
    m_myMusicEdit->setText(m_settings.ordner.myMusicField.isEmpty()
                               ? m_folders.myMusicFolder
                               : m_settings.ordner.myMusicField);
    // setText() moves the cursor to the end and drops the undo history even for equal text, so an
    // unchanged field is left alone.
    if (m_playlistRoot->text() != m_folders.playlistFolder)
        m_playlistRoot->setText(m_folders.playlistFolder);
    // Without a source for the states the boxes keep what they show.
    if (m_viewState)
        for (const QString &name : viewSwitchNames())
            showViewSwitch(name, m_viewState(name));
    // The handler of the shell choice is skipped during a refresh, so the lock on the tray box has
    // to be set here as well.
    const bool asIcon = m_settings.options.quitAfterRunoverShell >= 2;
    m_sysTray->setEnabled(!asIcon);
}
