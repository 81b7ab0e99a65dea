#include "core/ui/optiondialog.h"

#include "encoding/ui/lameoptions.h"
#include "encoding/ui/normalizepage.h"
#include "encoding/ui/profilefields.h"
#include "encoding/ui/savefoldergroup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int PageRole = Qt::UserRole;

QWidget *pageOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, PageRole).value<QWidget *>() : nullptr;
}

} // namespace

TOption::TOption(const TOptionContext &context, QWidget *parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TOption"));
    setWindowTitle(QStringLiteral("Optionen"));
    createFrame();
    createEncoderPages();
    showEntry(0);
}

TOption::~TOption() = default;

void TOption::createFrame() {
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *profile = menuBar->addMenu(QStringLiteral("&Profil"));
    QAction *load = profile->addAction(QStringLiteral("Profil laden"));
    load->setObjectName(QStringLiteral("Profilladen"));
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction *save = profile->addAction(QStringLiteral("Profil speichern"));
    save->setObjectName(QStringLiteral("Profilspeichern"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The menu bar of a dialog does not see shortcuts unless the dialog owns the actions.
    addAction(load);
    addAction(save);
    connect(load, &QAction::triggered, this, [this] { runProfileAction(m_loadProfile); });
    connect(save, &QAction::triggered, this, [this] { runProfileAction(m_saveProfile); });
    layout->setMenuBar(menuBar);

    auto *body = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("OptionTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(160);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { pageChosen(item); });
    body->addWidget(m_tree);

    auto *right = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pnl_Title"));
    m_title->setFrameShape(QFrame::StyledPanel);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("OptionPages"));
    right->addWidget(m_title);
    right->addWidget(m_stack, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void TOption::createEncoderPages() {
    TProfil &profil = m_context.profil;
    m_lame = new TLameOptions(profil.lame, m_context.lameVersion,
                              &m_context.settings.lameCommandLine, this);
    QTreeWidgetItem *encoder = addPage(QStringLiteral("Encoder"), m_lame->encoderPage());
    addPage(QStringLiteral("Filter"), m_lame->filterPage(), encoder);
    addPage(QStringLiteral("Schalter"), m_lame->schalterPage(), encoder);

    auto *normPage = new QWidget;
    auto *normLayout = new QVBoxLayout(normPage);
    auto *norm = new TNormalizePage(profil.norm, m_context.mp3GainInstalled, normPage);
    auto *cut = new TCutGroup(profil.cut, normPage);
    normLayout->addWidget(norm);
    normLayout->addWidget(cut);
    normLayout->addStretch(1);
    addPage(QStringLiteral("Normalisieren"), normPage);

    auto *savePage = new TSaveFolderPage(m_context.folders, m_context.settings.options,
                                         m_context.flags, &profil.eraseFilesAfterEncode);
    m_saveFolder = savePage->group();
    addPage(QStringLiteral("Datei speichern"), savePage);
    connect(m_saveFolder, &TSaveFolderGroup::encodeFolderChanged, this,
            &TOption::encodeFolderChanged);
    connect(m_saveFolder, &TSaveFolderGroup::useEAOrdnerChanged, this,
            &TOption::useEAOrdnerChanged);

    m_profileFields = new TProfileFields(m_context.folders, m_context.settings.options);
    addPage(QStringLiteral("Profile"), m_profileFields);

    connect(this, &TOption::pagesRefresh, m_lame, &TLameOptions::refresh);
    connect(this, &TOption::pagesRefresh, norm, &TNormalizePage::refresh);
    connect(this, &TOption::pagesRefresh, cut, &TCutGroup::refresh);
    connect(this, &TOption::pagesRefresh, savePage, &TSaveFolderPage::refresh);
    connect(this, &TOption::pagesRefresh, m_profileFields, &TProfileFields::refresh);
}

QTreeWidgetItem *TOption::addPage(const QString &caption, QWidget *page,
                                  QTreeWidgetItem *parentItem, int position) {
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, PageRole, QVariant::fromValue(page));
    const int siblings = parentItem ? parentItem->childCount() : m_tree->topLevelItemCount();
    const int at = position < 0 || position > siblings ? siblings : position;
    if (parentItem)
        parentItem->insertChild(at, item);
    else
        m_tree->insertTopLevelItem(at, item);
    m_stack->addWidget(page);
    return item;
}

QTreeWidgetItem *TOption::itemAt(int entry) const {
    if (entry < 0)
        return nullptr;
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++n)
        if (n == entry)
            return *it;
    return nullptr;
}

int TOption::entryCount() const {
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    return n;
}

int TOption::entryOf(const QString &caption) const {
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++n)
        if ((*it)->text(0) == caption)
            return n;
    return -1;
}

bool TOption::showEntry(int entry) {
    QTreeWidgetItem *item = itemAt(entry);
    if (!item)
        return false;
    m_tree->setCurrentItem(item);
    pageChosen(item);
    return true;
}

int TOption::execAt(int entry) {
    showEntry(entry);
    return exec();
}

QString TOption::currentCaption() const {
    return m_title->text();
}

QWidget *TOption::currentPage() const {
    return m_stack->currentWidget();
}

void TOption::pageChosen(QTreeWidgetItem *item) {
    QWidget *page = pageOf(item);
    if (!page)
        return;
    m_stack->setCurrentWidget(page);
    m_title->setText(item->text(0));
}

void TOption::showQuickSaveFolder(QWidget *center) {
    runQuickSaveFolder(*m_saveFolder, center);
}

void TOption::setProfileName(const QString &path) {
    m_lame->setProfileName(path);
}

void TOption::setLameVersion(const TLameVersion &version) {
    m_context.lameVersion = version;
    m_lame->setLameVersion(version);
}

void TOption::refreshPages() {
    Q_EMIT pagesRefresh();
}

void TOption::setFolderChooser(FolderChooser chooser) {
    m_saveFolder->setFolderChooser(std::move(chooser));
}

void TOption::setProfileFileChooser(FileChooser chooser) {
    m_profileFields->setFileChooser(std::move(chooser));
}

void TOption::setProfileActions(ProfileAction load, ProfileAction save) {
    m_loadProfile = std::move(load);
    m_saveProfile = std::move(save);
}

void TOption::runProfileAction(const ProfileAction &action) {
    if (!action)
        return;
    const QString path = action();
    if (path.isEmpty())
        return;
    setProfileName(path);
    refreshPages();
}

void TOption::showEvent(QShowEvent *event) {
    if (m_context.settings.options.nodeAutoExpand)
        m_tree->expandAll();
    refreshPages();
    QDialog::showEvent(event);
}
