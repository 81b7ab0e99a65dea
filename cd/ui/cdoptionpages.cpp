#include "cd/ui/cdoptionpages.h"

#include "cd/cddrives.h"
#include "cd/ripjob.h"
#include "cd/ripoptionrules.h"
#include "core/cleanfilename.h"
#include "core/prompter.h"
#include "core/ui/optiondialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

namespace {

QCheckBox *shownOnly(QWidget *parent, const char *name, const QString &caption) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    return box;
}

const QString trackTokens = QStringLiteral(
    "%I  - Interpret\r\n%A - Album\r\n%T - Titel\r\n%N - Track\r\n%C - Anzahl Tracks\r\n"
    "%J - Jahr\r\n%G - Genre");
const QString folderTokens = QStringLiteral(
    "%I  - Interpret\r\n%A - Album\r\n%C - Anzahl Tracks\r\n%J - Jahr\r\n%G - Genre");

} // namespace

QString TrackTemplateLegend() {
    return trackTokens;
}

namespace {

// Replaces what no file name may hold while the text is typed; the length stays.
class FileNameCharsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        input = CleanFileName(input);
        return Acceptable;
    }
};

QString asHint(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TCdOptionPages::TCdOptionPages(TOption &window, TSettingsRecord &settings,
                               TOrdnerVerwaltung &folders, TProfil &profil, Prompter &prompter)
    : QObject(&window), m_settings(settings), m_folders(folders), m_profil(profil),
      m_prompter(prompter), m_options(settings.options, m_refreshing, [this] { applyRules(); }),
      m_freeDB(settings.freeDB, m_refreshing, [] {}),
      m_accurateRip(settings.accurateRip, m_refreshing, [] {}) {
    QTreeWidgetItem *cd = window.addPage(QStringLiteral("CD-ROM"), createDrivePage());
    window.addPage(QStringLiteral("Rippen"), createRipPage(), cd);
    connect(&window, &TOption::pagesRefresh, this, &TCdOptionPages::refresh);
    refresh();
}

QWidget *TCdOptionPages::createDrivePage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CDROMPage"));
    auto *layout = new QVBoxLayout(page);

    auto *drive = new QGroupBox(QStringLiteral("Laufwerk"), page);
    auto *driveLayout = new QVBoxLayout(drive);
    m_drives = new QComboBox(drive);
    m_drives->setObjectName(QStringLiteral("CDROMComboBox"));
    connect(m_drives, &QComboBox::activated, this, [this](int index) {
        m_settings.options.cdromNum = index;
        Q_EMIT driveChosen(index);
    });
    driveLayout->addWidget(m_drives);
    m_readsAudio =
        shownOnly(drive, "CDReadAudioCDCheckBox", QStringLiteral("Unterstützt Audio-CD lesen"));
    m_canOpen =
        shownOnly(drive, "CDOpenCloseCheckBox", QStringLiteral("Kann Laufwerk öffnen/schließen"));
    m_canLock =
        shownOnly(drive, "CDLockUnlockCheckBox", QStringLiteral("Kann Laufwerk verriegeln"));
    m_accurate =
        shownOnly(drive, "CDStreamAccurateCheckBox", QStringLiteral("Audio-Stream ist genau"));
    m_cdText = shownOnly(drive, "CDkannReadCDText", QStringLiteral("Kann CD-Text lesen"));
    for (QWidget *w : {static_cast<QWidget *>(m_readsAudio), static_cast<QWidget *>(m_canOpen),
                       static_cast<QWidget *>(m_canLock), static_cast<QWidget *>(m_accurate),
                       static_cast<QWidget *>(m_cdText)})
        driveLayout->addWidget(w);
    m_speed = new QLabel(drive);
    m_speed->setObjectName(QStringLiteral("CDMaxSpeedLabel"));
    m_cache = new QLabel(drive);
    m_cache->setObjectName(QStringLiteral("CDCacheLabel"));
    driveLayout->addWidget(m_speed);
    driveLayout->addWidget(m_cache);
    layout->addWidget(drive);

    auto *list = new QGroupBox(QStringLiteral("Trackliste"), page);
    auto *listLayout = new QVBoxLayout(list);
    m_markAll = m_options.check(list, "CDMarkallCheckbox",
                                QStringLiteral("Beim Einlesen alle Tracks markieren"),
                                &TSettingsRecord::Options::cdromMarkAll);
    m_useCdText =
        m_options.check(list, "cbx_UseCDText", QStringLiteral("CD-Text Informationen verwenden"),
                        &TSettingsRecord::Options::checkforCDText);
    listLayout->addWidget(m_markAll);
    listLayout->addWidget(m_useCdText);
    layout->addWidget(list);

    auto *errors = new QGroupBox(QStringLiteral("Lesefehler"), page);
    auto *errorLayout = new QVBoxLayout(errors);
    auto *retryRow = new QHBoxLayout;
    auto *retry = m_options.check(errors, "cbx_CDReadErrorReady",
                                  QStringLiteral("Bei Lesefehlern erneut lesen, Anzahl:"),
                                  &TSettingsRecord::Options::cdErrorReady);
    auto *count = m_options.number(errors, "ed_CDAnzReadErrorReady", 0, 255, 1,
                                   &TSettingsRecord::Options::cdErrorReadCount);
    retryRow->addWidget(retry);
    retryRow->addWidget(count);
    retryRow->addStretch(1);
    errorLayout->addLayout(retryRow);
    errorLayout->addWidget(
        m_options.check(errors, "cbx_CDErrorAutoSpeed",
                        QStringLiteral("Bei Lesefehlern die Geschwindigkeit automatisch senken"),
                        &TSettingsRecord::Options::cdErrorAutoSpeed));
    layout->addWidget(errors);
    layout->addStretch(1);
    return page;
}

QWidget *TCdOptionPages::createRipPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("RipPage"));
    auto *layout = new QVBoxLayout(page);

    auto *folder = new QGroupBox(QStringLiteral("Rip-Soundfile Ordner"), page);
    auto *folderLayout = new QVBoxLayout(folder);
    auto *pathRow = new QHBoxLayout;
    m_ripFolder = new QLineEdit(folder);
    m_ripFolder->setObjectName(QStringLiteral("RipFileEdit"));
    connect(m_ripFolder, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_folders.ripFolder =
            text.isEmpty() || text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
        Q_EMIT ripFolderChanged(m_folders.ripFolder);
    });
    connect(m_ripFolder, &QLineEdit::editingFinished, this, &TCdOptionPages::namingChanged);
    auto *browse = new QPushButton(QStringLiteral("..."), folder);
    browse->setObjectName(QStringLiteral("RipFileSpeedButton"));
    m_ripFolderButton = browse;
    connect(browse, &QPushButton::clicked, this, &TCdOptionPages::chooseRipFolder);
    pathRow->addWidget(m_ripFolder, 1);
    pathRow->addWidget(browse);
    folderLayout->addLayout(pathRow);
    m_ripSync = new QCheckBox(
        QStringLiteral("Rip-Soundfile Ordner ist auch \"Datei speichern in\" Ordner"), folder);
    m_ripSync->setObjectName(QStringLiteral("chk_RipOrdnerWithEAOrdner"));
    connect(m_ripSync, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        RipOptionRules::setRipSync(m_settings.options, m_folders, on);
        refresh();
        Q_EMIT ripSyncChanged(on);
        Q_EMIT ripFolderChanged(m_folders.ripFolder);
    });
    folderLayout->addWidget(m_ripSync);
    auto *subRow = new QHBoxLayout;
    subRow->addWidget(m_options.check(
        folder, "AlbumOrdnerCheckBox",
        QStringLiteral(
            "In diesem Ordner per Schalter automatisch Subordner erzeugen und kopieren."),
        &TSettingsRecord::Options::ripSubOrdner));
    folderLayout->addLayout(subRow);
    auto *subTemplate =
        m_options.text(folder, "CreateRipOrdner", &TSettingsRecord::Options::createRipSubOrdner);
    subTemplate->setToolTip(asHint(folderTokens));
    connect(subTemplate, &QLineEdit::editingFinished, this, &TCdOptionPages::namingChanged);
    folderLayout->addWidget(subTemplate);
    layout->addWidget(folder);

    auto *names = new QGroupBox(QStringLiteral("Dateinamen der Tracks"), page);
    auto *namesLayout = new QVBoxLayout(names);
    auto *songTemplate =
        m_freeDB.text(names, "FreeDBSongString", &TSettingsRecord::FreeDB::createSongName);
    songTemplate->setToolTip(asHint(trackTokens) +
                             QStringLiteral("\n\nBeispiel: \"%I [%N] %T\" ergibt "
                                            "\"Erasure [1] Always.wav\""));
    // The template makes a file name: what no file name may hold is replaced as it is typed.
    songTemplate->setValidator(new FileNameCharsValidator(songTemplate));
    connect(songTemplate, &QLineEdit::editingFinished, this, [this, songTemplate] {
        if (!songTemplate->text().isEmpty())
            Q_EMIT namingChanged();
    });
    namesLayout->addWidget(songTemplate);
    namesLayout->addWidget(m_freeDB.check(
        names, "FreeDB_SchalterNNullen", QStringLiteral("Tracknummern unter 10 mit führender Null"),
        &TSettingsRecord::FreeDB::swichtNwithZero));
    namesLayout->addWidget(
        m_options.check(names, "cbx_FilenameWithUnderline",
                        QStringLiteral("Leerzeichen im Dateinamen durch \"_\" ersetzen"),
                        &TSettingsRecord::Options::filenameWithUnderline));
    layout->addWidget(names);

    auto *rip = new QGroupBox(QStringLiteral("Rippen"), page);
    auto *ripLayout = new QVBoxLayout(rip);
    m_direct = new QCheckBox(QStringLiteral("Direkt Rippen und Umwandeln in MP3"), rip);
    m_direct->setObjectName(QStringLiteral("DirectEncodeCheckBox"));
    connect(m_direct, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        if (RipOptionRules::setDirectRip(m_settings.options, m_profil.norm, on))
            m_prompter.showInfo(QStringLiteral("Normalisieren ist beim direktem Encodieren nicht "
                                               "möglich\rund wird deaktiviert!"));
        applyRules();
        Q_EMIT ripOptionsChanged();
    });
    m_oneFile = new QCheckBox(QStringLiteral("Rippe alle Tracks der CD in eine Datei"), rip);
    m_oneFile->setObjectName(QStringLiteral("RipCDToOneFile"));
    connect(m_oneFile, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        RipOptionRules::setOneFile(m_settings.options, on);
        applyRules();
        Q_EMIT ripOptionsChanged();
    });
    m_noGap = m_options.check(rip, "CDnoGap",
                              QStringLiteral("Bei rippen von Gapless CD's Pausen unterdrücken"),
                              &TSettingsRecord::Options::ripCDNoGap);
    ripLayout->addWidget(m_direct);
    ripLayout->addWidget(m_oneFile);
    ripLayout->addWidget(m_noGap);
    ripLayout->addWidget(m_options.check(rip, "cbx_AutoPlayList",
                                         QStringLiteral("Nach dem Rippen eine Playliste erzeugen"),
                                         &TSettingsRecord::Options::ripAutoCreatePlayList));
    ripLayout->addWidget(m_options.check(rip, "CDAuswerfenCheckBox",
                                         QStringLiteral("CD auswerfen wenn rippen beendet"),
                                         &TSettingsRecord::Options::cdromEjectAfterRip));
    layout->addWidget(rip);

    auto *verify = new QGroupBox(QStringLiteral("AccurateRip"), page);
    auto *verifyForm = new QFormLayout(verify);
    verifyForm->addRow(m_accurateRip.check(
        verify, "cbx_AccurateRip",
        QStringLiteral("Gerippte Tracks mit der AccurateRip-Datenbank vergleichen"),
        &TSettingsRecord::AccurateRip::verify));
    auto *offset = m_accurateRip.number(verify, "ed_ReadOffset", -TRipSettings::MaxReadOffset,
                                        TRipSettings::MaxReadOffset, 1,
                                        &TSettingsRecord::AccurateRip::readOffset);
    offset->setToolTip(QStringLiteral("Leseversatz des Laufwerks in Samples, wie ihn die "
                                      "AccurateRip-Liste der Laufwerke für das Modell nennt "
                                      "(0 = keiner). Gilt nicht beim Rippen in eine Datei."));
    verifyForm->addRow(QStringLiteral("Leseversatz (Samples):"), offset);
    layout->addWidget(verify);
    layout->addStretch(1);
    return page;
}

void TCdOptionPages::setDrives(const QStringList &entries, int current) {
    m_drives->clear();
    m_drives->addItems(entries);
    m_drives->setEnabled(!entries.isEmpty() && !m_driveChoiceLocked);
    if (!entries.isEmpty())
        m_drives->setCurrentIndex(qBound(0, current, int(entries.size()) - 1));
}

void TCdOptionPages::setDriveChoiceLocked(bool locked) {
    m_driveChoiceLocked = locked;
    m_drives->setEnabled(m_drives->count() > 0 && !locked);
}

void TCdOptionPages::selectDrive(int index) {
    if (index >= 0 && index < m_drives->count())
        m_drives->setCurrentIndex(index);
}

void TCdOptionPages::showDrive(const TCDROMInfo &info) {
    const TCdDriveView view = CdDriveViewFor(info);
    m_readsAudio->setChecked(view.readsAudio);
    m_canOpen->setChecked(view.canOpen);
    m_canLock->setChecked(view.canLock);
    m_accurate->setChecked(view.accurateStream);
    m_cdText->setChecked(view.canReadCdText);
    if (!view.canReadCdText)
        m_settings.options.checkforCDText = false;
    m_useCdText->setEnabled(view.canReadCdText);
    m_speed->setText(view.speedLabel);
    m_cache->setText(view.cacheLabel);
    refresh();
}

void TCdOptionPages::setRipFolder(const QString &folder) {
    m_ripFolder->setText(folder);
}

void TCdOptionPages::refresh() {
    m_refreshing = true;
    m_options.show();
    m_freeDB.show();
    m_accurateRip.show();
    m_ripFolder->setText(m_folders.ripFolder);
    m_direct->setChecked(m_settings.options.directRipandEncode);
    m_oneFile->setChecked(m_settings.options.ripCDToOneFile);
    m_ripSync->setChecked(m_settings.options.ripOrdnerSyncToEncode);
    m_refreshing = false;
    applyRules();
}

void TCdOptionPages::applyRules() {
    const TSettingsRecord::Options &o = m_settings.options;
    m_refreshing = true;
    m_direct->setChecked(o.directRipandEncode);
    m_oneFile->setChecked(o.ripCDToOneFile);
    m_markAll->setChecked(o.cdromMarkAll);
    m_noGap->setChecked(o.ripCDNoGap);
    m_refreshing = false;
    m_direct->setEnabled(RipOptionRules::directSelectable(o));
    m_markAll->setEnabled(!o.ripCDToOneFile);
    // The rip folder follows the encode folder while they are tied.
    m_ripFolder->setEnabled(!o.ripOrdnerSyncToEncode);
    m_ripFolderButton->setEnabled(!o.ripOrdnerSyncToEncode);
}

void TCdOptionPages::chooseRipFolder() {
    if (!m_chooser)
        return;
    const QString chosen = m_chooser(m_folders.ripFolder);
    if (chosen.isEmpty())
        return;
    m_ripFolder->setText(chosen);
    m_folders.ripFolder = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    Q_EMIT ripFolderChanged(m_folders.ripFolder);
    Q_EMIT namingChanged();
}
