/*
 * Builds the encoder's pages, adds them to the options window and ties them to the shared records.
 * The object is a child of the window and keeps pointers to the page parts that are needed later.
 * Changes made elsewhere arrive through the window's pagesRefresh, on which the pages read their
 * records again; folder changes leave through the two forwarded signals. The LAME pages must exist
 * before the encoder count is added, because its row goes into their layout.
 */
#include "encoding/ui/encoderoptionpages.h"

#include "core/ui/optiondialog.h"
#include "encoding/ui/lameoptions.h"
#include "encoding/ui/normalizepage.h"
#include "encoding/ui/profilefields.h"
#include "encoding/ui/savefoldergroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

TEncoderOptionPages::TEncoderOptionPages(TOption &window, const TOptionContext &context)
    : QObject(&window), m_context(context) {
    TProfil &profil = m_context.profil;
    m_lame = new TLameOptions(profil.lame, m_context.lameVersion,
                              &m_context.settings.lameCommandLine, &window);
    // The returned tree entry becomes the parent of the next two pages, which places them below
    // "Encoder".
    QTreeWidgetItem *encoder = window.addPage(QStringLiteral("Encoder"), m_lame->encoderPage());
    window.addPage(QStringLiteral("Filter"), m_lame->filterPage(), encoder);
    window.addPage(QStringLiteral("Schalter"), m_lame->schalterPage(), encoder);
    addEncoderCount(window);

    auto *normPage = new QWidget;
    auto *normLayout = new QVBoxLayout(normPage);
    auto *norm = new TNormalizePage(profil.norm, m_context.mp3GainInstalled, normPage);
    m_norm = norm;
    auto *cut = new TCutGroup(profil.cut, normPage);
    normLayout->addWidget(norm);
    normLayout->addWidget(cut);
    normLayout->addStretch(1);
    window.addPage(QStringLiteral("Normalisieren"), normPage);

    auto *savePage = new TSaveFolderPage(m_context.folders, m_context.settings.options,
                                         m_context.flags, &profil.eraseFilesAfterEncode);
    m_saveFolder = savePage->group();
    window.addPage(QStringLiteral("Datei speichern"), savePage);
    connect(m_saveFolder, &TSaveFolderGroup::encodeFolderChanged, this,
            &TEncoderOptionPages::encodeFolderChanged);
    connect(m_saveFolder, &TSaveFolderGroup::useEAOrdnerChanged, this,
            &TEncoderOptionPages::useEAOrdnerChanged);

    m_profileFields = new TProfileFields(m_context.folders, m_context.settings.options);
    window.addPage(QStringLiteral("Profile"), m_profileFields);

    // From here on a single signal brings all pages back in line with the records, for example
    // when a profile has replaced their values.
    connect(&window, &TOption::pagesRefresh, m_lame, &TLameOptions::refresh);
    connect(&window, &TOption::pagesRefresh, norm, &TNormalizePage::refresh);
    connect(&window, &TOption::pagesRefresh, cut, &TCutGroup::refresh);
    connect(&window, &TOption::pagesRefresh, savePage, &TSaveFolderPage::refresh);
    connect(&window, &TOption::pagesRefresh, m_profileFields, &TProfileFields::refresh);
    connect(&window, &TOption::profileChosen, this, &TEncoderOptionPages::setProfileName);
    window.showEntry(0);
}

// How many lame processes a job runs at once is a program option, not part of a profile:
// it sits on the "Encoder" page above the page's closing stretch.
void TEncoderOptionPages::addEncoderCount(TOption &window) {
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Gleichzeitige Encoder"));
    auto *count = new QSpinBox;
    count->setObjectName(QStringLiteral("EncoderCount"));
    count->setRange(1, 32);
    caption->setBuddy(count);
    row->addWidget(caption);
    row->addWidget(count);
    row->addStretch(1);
    // The encoder page has to keep a QVBoxLayout as its layout, or this cast gives null.
    auto *page = qobject_cast<QVBoxLayout *>(m_lame->encoderPage()->layout());
    // The last item is the stretch. With the page's five items (three groups, the bottom row, the
    // stretch) the row goes in at index 4, and the stretch moves to 5.
    page->insertLayout(page->count() - 1, row);

    TSettingsRecord::Options &options = m_context.settings.options;
    const auto refresh = [count, &options] {
        count->setValue(ClampEncoderCount(options.encoderCount));
    };
    // Shown before the connection below is made, so opening the window does not write to the
    // option. On a later refresh, a value the box had to limit does go back into it.
    refresh();
    connect(count, &QSpinBox::valueChanged, this,
            [&options](int value) { options.encoderCount = value; });
    // The box is the context object, so the connection ends with it and the lambda cannot reach a
    // deleted control.
    connect(&window, &TOption::pagesRefresh, count, refresh);
}

void TEncoderOptionPages::showQuickSaveFolder(QWidget *center) {
    // Lends out the group of the "Datei speichern" page itself, so both places show and edit
    // through the same controls.
    runQuickSaveFolder(*m_saveFolder, center);
}

void TEncoderOptionPages::setProfileName(const QString &path) {
    m_lame->setProfileName(path);
}

void TEncoderOptionPages::setLameVersion(const TLameVersion &version) {
    // The context holds the version by value, unlike its records, so this copy and the one in the
    // LAME pages are updated together.
    m_context.lameVersion = version;
    m_lame->setLameVersion(version);
}

void TEncoderOptionPages::setFolderChooser(FolderChooser chooser) {
    m_saveFolder->setFolderChooser(std::move(chooser));
}

void TEncoderOptionPages::setProfileFileChooser(FileChooser chooser) {
    m_profileFields->setFileChooser(std::move(chooser));
}
